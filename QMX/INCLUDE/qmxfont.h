#pragma once
// QMXFONT: bitmap fonts, loaded by number and shared by index.
#include <cstdint>

int16_t fntNew(int16_t number);
void fntDispose(int16_t index);
