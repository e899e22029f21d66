// The device-independent block a printed canvas becomes.
#include <cstring>

#include "host/print/dib_header.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omprint.h"

namespace {

// A 5-bit channel at the top of a byte; a channel that is not 0 gets its
// three low bits set, so 31 prints as 255.
inline uint8_t widen5(uint32_t channel)
{
    return channel ? uint8_t((channel << 3) | 7) : 0;
}

// Each pixel is read low byte first as three 5-bit channels, the lowest one written first and the
// top bit ignored. The value 0x7C00 gives the bytes 0, 0, 255, red in the blue, green, red order
// of a 24-bit block.
void copyRow16(uint8_t* out, const uint8_t* in, int32_t width)
{
    for (int32_t x = 0; x < width; ++x, in += 2, out += 3) {
        const uint32_t v = uint32_t(in[0]) | (uint32_t(in[1]) << 8);
        out[0] = widen5(v & 31);
        out[1] = widen5((v >> 5) & 31);
        out[2] = widen5((v >> 10) & 31);
    }
}

// The first three bytes keep their order; the fourth byte of each pixel is dropped, as the block
// has only 24 bits per pixel.
void copyRow32(uint8_t* out, const uint8_t* in, int32_t width)
{
    for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
}

} // namespace

// Builds header, colour table and rows in one buffer. The bits are read directly, so the canvas
// must stay locked until this returns, as it does around printBand.
std::vector<uint8_t> OMPrint::makeBlock(OMMemCanvas* canvas, const uint8_t* bits, int32_t pitch)
{
    const int32_t width = canvas->getWidth();
    const int32_t height = canvas->getHeight();
    const int depth = canvas->getDepth();
    const int printedDepth = depth == 8 ? 8 : 24;
    // Rows of a block end on a 4-byte boundary: 5 pixels at 24 bits take 15 bytes and are stored
    // in 16.
    const size_t rowSize = (size_t(width) * size_t(printedDepth / 8) + 3) & ~size_t(3);
    const size_t colors = printedDepth == 8 ? 256 : 0;
    const size_t bitsOffset = host::DibHeader::kSize + colors * 4;

    std::vector<uint8_t> block(bitsOffset + rowSize * size_t(height));
    host::DibHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = uint16_t(printedDepth);
    header.sizeImage = uint32_t(rowSize * size_t(height));
    header.clrUsed = header.clrImportant = uint32_t(colors);
    header.write(block.data());

    if (colors) {
        OMColor palette[256];
        canvas->getPalette(palette);
        uint8_t* entry = block.data() + host::DibHeader::kSize;
        for (const OMColor& c : palette) {
            // Only the high byte of each channel fits the table, whose entries run blue, green,
            // red and a reserved zero.
            entry[0] = uint8_t(c.getBlue() >> 8);
            entry[1] = uint8_t(c.getGreen() >> 8);
            entry[2] = uint8_t(c.getRed() >> 8);
            entry[3] = 0;
            entry += 4;
        }
    }

    // The block runs bottom-up: its first row is the canvas's last.
    const bool topDown = OMMemCanvas::isTopDown();
    for (int32_t i = 0; i < height; ++i) {
        // With a height of 3, a top-down canvas is read as rows 2, 1, 0, while a bottom-up one is
        // already in the block's order.
        const int32_t y = topDown ? height - 1 - i : i;
        const uint8_t* in = bits + size_t(y) * size_t(pitch);
        uint8_t* out = block.data() + bitsOffset + size_t(i) * rowSize;
        switch (depth) {
        case 16:
            copyRow16(out, in, width);
            break;
        case 32:
            copyRow32(out, in, width);
            break;
        default:
            // The length comes from the width and not the pitch, so any padding of the canvas row
            // stays out of the block.
            std::memcpy(out, in, size_t(width) * size_t(depth / 8));
            break;
        }
    }
    return block;
}
