/*
 * Encodes pictures as run-length cels, or writes a list of runs as it stands. writeRleCel checks
 * the whole picture, then encodes row by row, so each row starts a new run; rleCelFromRuns shares
 * only the header with it.
 */
#include "tools/lib/rle_writer.h"

#include "tools/lib/byte_fields.h"

#include <algorithm>

namespace tools {

namespace {

constexpr int kMaxSize = 32767;
constexpr int kMaxCount = 255;
// One less than a fill's limit, because a first byte of 255 marks a fill and 0 a skip.
constexpr int kMaxLiteral = 254;
// A fill run (3 bytes) pays from three pixels on.
constexpr int kMinFill = 3;

void header(std::vector<uint8_t>& out, int width, int height, uint16_t firstWord)
{
    appendLE16(out, uint32_t(firstWord));
    appendLE16(out, uint32_t(width));
    appendLE16(out, uint32_t(height));
}

// Pixels equal to the one at i, from i, up to the row's end.
int sameFrom(const int* row, int i, int width)
{
    int n = 1;
    while (i + n < width && row[i + n] == row[i])
        ++n;
    return n;
}

// Goes greedily from left to right: the row 5 5 7 7 7 -1 becomes 2 5 5, then 255 7 3, then 0 1.
void encodeRow(const int* row, int width, std::vector<uint8_t>& out)
{
    for (int i = 0; i < width;) {
        const int same = sameFrom(row, i, width);
        if (row[i] == kRleTransparent || same >= kMinFill) {
            // A longer stretch takes several turns of the loop: 600 transparent pixels give skips
            // of 255, 255 and 90. A rest of one or two coloured pixels becomes literal.
            const int n = std::min(same, kMaxCount);
            if (row[i] == kRleTransparent)
                out.insert(out.end(), {0, uint8_t(n)});
            else
                out.insert(out.end(), {255, uint8_t(row[i]), uint8_t(n)});
            i += n;
            continue;
        }
        // Literal pixels up to the next transparent one or fill run.
        int n = 0;
        // The pixel at i passes both tests, since the branch above took the other cases, so n is
        // at least 1 and the outer loop moves on.
        while (i + n < width && n < kMaxLiteral && row[i + n] != kRleTransparent &&
               sameFrom(row, i + n, width) < kMinFill)
            ++n;
        out.push_back(uint8_t(n));
        for (int k = 0; k < n; ++k)
            out.push_back(uint8_t(row[i + k]));
        i += n;
    }
}

} // namespace

bool writeRleCel(const RlePicture& picture, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    if (picture.width < 0 || picture.height < 0 || picture.width > kMaxSize || picture.height > kMaxSize) {
        error = "cel size out of range";
        return false;
    }
    if (picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
        error = "pixel count does not match the size";
        return false;
    }
    // Checked before encoding because encodeRow narrows colours to a byte, where 256 would turn
    // into 0.
    for (int value : picture.pixels) {
        if (value < kRleTransparent || value > 255) {
            error = "pixel value out of range: " + std::to_string(value);
            return false;
        }
    }
    header(out, picture.width, picture.height, picture.firstWord);
    for (int y = 0; y < picture.height; ++y)
        encodeRow(picture.pixels.data() + size_t(y) * size_t(picture.width), picture.width, out);
    return true;
}

// Counts and literal lengths are narrowed to a byte, so the caller must keep to the ranges given
// at RleRun.
std::vector<uint8_t> rleCelFromRuns(int width, int height, const std::vector<RleRun>& runs, uint16_t firstWord)
{
    std::vector<uint8_t> out;
    header(out, width, height, firstWord);
    for (const RleRun& run : runs) {
        switch (run.kind) {
        case RleRun::Kind::Skip:
            out.insert(out.end(), {0, uint8_t(run.count)});
            break;
        case RleRun::Kind::Fill:
            out.insert(out.end(), {255, run.colour, uint8_t(run.count)});
            break;
        case RleRun::Kind::Literal:
            out.push_back(uint8_t(run.bytes.size()));
            out.insert(out.end(), run.bytes.begin(), run.bytes.end());
            break;
        }
    }
    return out;
}

} // namespace tools
