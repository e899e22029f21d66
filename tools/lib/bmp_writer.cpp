/*
 * Checks a picture and its options, then appends the headers, the colour table and the padded rows
 * to one byte vector. All sizes and offsets are worked out before the first byte is written,
 * because the headers store them ahead of the data they describe. A refused picture leaves the
 * output empty.
 */
#include "tools/lib/bmp_writer.h"

#include "tools/lib/byte_fields.h"

namespace tools {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

} // namespace

bool writeBmp(const BmpImage& image, const BmpOptions& options, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    const int bits = image.bitsPerPixel;
    if (image.width < 1 || image.height < 1) {
        error = "the picture has no pixels";
        return false;
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        error = "only 8, 16, 24 and 32 bits per pixel are written";
        return false;
    }
    if (image.pixels.size() != size_t(image.width) * size_t(image.height)) {
        error = "the pixel count does not match the size";
        return false;
    }
    // With colorsUsed 0, 8-bit pictures get a full table of 256 entries and deeper ones get none.
    const uint32_t tableEntries = bits == 8 ? (options.colorsUsed ? options.colorsUsed : 256) : options.colorsUsed;
    if (image.palette.size() > tableEntries) {
        error = "the palette is larger than the colour table";
        return false;
    }
    // Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // is 4, so 16 bytes. The product is taken in 64 bits so that a wide picture cannot overflow
    // it.
    const uint32_t pitch = uint32_t(((uint64_t(image.width) * uint32_t(bits) + 31) / 32) * 4);
    const uint32_t imageSize = pitch * uint32_t(image.height);
    const uint32_t bitsOffset = kInfoHeaderSize + tableEntries * 4 + (options.fileHeader ? kFileHeaderSize : 0);

    if (options.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        appendLE32(out, bitsOffset + imageSize);
        appendLE32(out, 0);
        appendLE32(out, bitsOffset);
    }
    appendLE32(out, kInfoHeaderSize);
    appendLE32(out, uint32_t(image.width));
    appendLE32(out, uint32_t(options.topDown ? -image.height : image.height));
    appendLE16(out, 1);
    appendLE16(out, uint32_t(bits));
    appendLE32(out, 0);  // no compression
    appendLE32(out, options.zeroImageSize ? 0 : imageSize);
    appendLE32(out, 2835);  // 72 dots per inch
    appendLE32(out, 2835);
    appendLE32(out, options.colorsUsed);
    appendLE32(out, 0);
    for (uint32_t i = 0; i < tableEntries; ++i) {
        // Entries past the end of the palette are written as black, since the table must have its
        // full length for bitsOffset to be right.
        const uint32_t rgb = i < image.palette.size() ? image.palette[i] : 0;
        appendLE32(out, rgb & 0xFFFFFF);  // blue, green, red, 0
    }
    const size_t start = out.size();
    // The zero fill supplies the padding bytes, which the loop below does not touch.
    out.resize(start + imageSize, 0);
    for (int32_t y = 0; y < image.height; ++y) {
        // Bottom-up files store the bottom row first.
        const int32_t stored = options.topDown ? y : image.height - 1 - y;
        uint8_t* row = out.data() + start + size_t(stored) * pitch;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t v = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            uint8_t* p = row + size_t(x) * size_t(bits / 8);
            // Low byte first, so 0xRRGGBB is stored as blue, green, red, and a fourth byte at 32
            // bits takes the top of the value.
            for (int b = 0; b < bits / 8; ++b)
                p[b] = uint8_t(v >> (8 * b));
        }
    }
    return true;
}

} // namespace tools
