#pragma once
// Writes RLE cels as the older library draws them: three little-endian
// 16-bit words (the first not read by the drawing code, then width and
// height) and the rows, top first, as runs that cover each row exactly:
//   0 n          n transparent pixels (0..255)
//   255 c n      n pixels of colour c (0..255)
//   b (1..254)   b literal pixels, the b colour bytes following
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline constexpr int kRleTransparent = -1;

struct RlePicture {
    int width = 0;
    int height = 0;
    // width x height values from the top-left, row by row: a colour 0..255
    // or kRleTransparent.
    std::vector<int> pixels;
    uint16_t firstWord = 0;
};

// Transparent stretches become skip runs, three or more pixels of one
// colour a fill run, everything else literal runs; no run crosses a row's
// end. False, with a message in error, for a size outside 0..32767, a pixel
// count that does not match it or a value outside -1..255.
bool writeRleCel(const RlePicture& picture, std::vector<uint8_t>& out, std::string& error);

// One run as written, for cels a picture would not give (empty or
// overrunning runs, runs across rows, a cel cut short).
struct RleRun {
    enum class Kind { Skip, Fill, Literal };
    Kind kind = Kind::Skip;
    // Skip and fill: the pixel count, 0..255.
    int count = 0;
    uint8_t colour = 0;
    // Literal: 1..254 colour bytes.
    std::vector<uint8_t> bytes;
};

// The header and the runs as given, with no check that they cover the rows.
std::vector<uint8_t> rleCelFromRuns(int width, int height, const std::vector<RleRun>& runs,
                                    uint16_t firstWord = 0);

} // namespace tools
