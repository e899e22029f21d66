#pragma once
// qvaseq draw and hit: one image of a block drawn through OMAnimation's own
// drawing into a PNG, or its hit test at a point of the drawn area.
//
//   qvaseq draw FILE --image N [--direction D] [--depth 8|16|24|32]
//               [--palette QVGB] [--background INDEX] [--size WxH]
//               [--at X,Y] OUT.png
//   qvaseq hit FILE --image N [--direction D] X Y
#include <cstdint>
#include <string>
#include <vector>

struct QvaseqDrawRequest {
    bool active = false;
    bool hit = false;
    std::string file;
    std::vector<uint8_t> block;
    int32_t image = -1;
    int32_t direction = 0;
    int32_t depth = 8;
    std::vector<uint8_t> palette;   // QVGB data; empty: the system palette
    int32_t background = 0;
    int32_t width = -1, height = -1;   // -1: the drawn size
    int32_t x = 0, y = 0;
    std::string out;
};

QvaseqDrawRequest& qvaseqDrawRequest();
// Reads the arguments after "draw" or "hit" and the files they name into
// the request: 0 when the engine is to run, 2 for a usage error, 1 for a
// file that cannot be read (reported).
int qvaseqDrawParse(int argc, char** argv);
// The engine half; the exit status goes to the status out parameter.
void qvaseqDrawEntry(int& status);
