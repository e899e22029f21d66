#pragma once
// Types shared by the library's modules and the programs built on it.
#include <cstdint>

// A screen rectangle: left and top inclusive, right and bottom exclusive.
struct FRAME {
    int16_t xL;
    int16_t yT;
    int16_t xR;
    int16_t yB;
};

// A handler slot of the program: a function without arguments or result.
typedef void (*QMXPROC)();
