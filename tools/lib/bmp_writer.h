#pragma once
// Writes device-independent bitmaps: a "BM" file, or the bare information
// header, colour table and bits as a BITMAP resource holds them. Rows run
// bottom-up (the usual way) or top-down (a negative height), padded to 4
// bytes; the stored image size may be left 0, as many files leave it.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct BmpImage {
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 8;  // 8, 16 (5-5-5), 24 or 32
    // width x height pixel values from the top-left, row by row: the colour
    // index for 8 bits, 0x7C00/0x03E0/0x001F channels for 16, 0xRRGGBB for
    // 24 and 32.
    std::vector<uint32_t> pixels;
    // The colour table as 0xRRGGBB values (8 bits; up to 256 entries).
    std::vector<uint32_t> palette;
};

struct BmpOptions {
    bool fileHeader = true;  // false: the bare information header first
    bool topDown = false;
    bool zeroImageSize = false;
    // The used-colour count as stored: 0 stands for 256 entries on 8 bits
    // (the table is then written with 256 entries).
    uint32_t colorsUsed = 0;
};

// False, with a message in error, for a size below 1, an unsupported depth,
// a pixel count that does not match the size or a palette larger than the
// table.
bool writeBmp(const BmpImage& image, const BmpOptions& options, std::vector<uint8_t>& out, std::string& error);

} // namespace tools
