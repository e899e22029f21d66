/*
 * Serialises a picture as two sizes and its rows, and draws a test pattern that goes out through
 * the same writer.
 */
#include "tools/lib/picture_writer.h"

#include "tools/lib/byte_fields.h"

namespace tools {

std::vector<uint8_t> writePictureFile(int32_t width, int32_t height, const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> out;
    out.reserve(8 + rows.size());
    appendLE32(out, uint32_t(width));
    appendLE32(out, uint32_t(height));
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

std::vector<uint8_t> picturePattern(int32_t width, int32_t height, const std::string& label)
{
    if (width < 1 || height < 1)
        return {};
    constexpr int32_t kBands = 24;
    constexpr int32_t kBlock = 8;
    std::vector<uint8_t> rows(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Integer division spreads the 24 bands over any height: with 48 rows, row 47 is in
            // band 23 and gets 240.
            uint8_t v = uint8_t(10 + 10 * (y * kBands / height));
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                v = 250;
            const int32_t c = (x - kBlock) / kBlock;
            // The test on x is needed besides c: division truncates toward zero, so columns 1 to 7
            // also give c = 0 and would repeat the first character.
            if (y >= kBlock && y < 2 * kBlock && x >= kBlock && c < int32_t(label.size()))
                v = uint8_t(label[size_t(c)]);
            rows[size_t(y) * size_t(width) + size_t(x)] = v;
        }
    }
    return writePictureFile(width, height, rows);
}

} // namespace tools
