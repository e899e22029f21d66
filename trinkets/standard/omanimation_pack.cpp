// ASEQ blocks written from a canvas, and the first picture of a block read
// fresh for one drawing.
#include "omanimation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/aseq.h"
#include "formats/rle.h"
#include "omcanvs.h"

namespace {

constexpr int32_t kLongestRun = 250;

void put16(uint8_t* p, int32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

// One row of pixels as runs; the number of bytes written.
size_t packRow(const uint8_t* row, int32_t width, uint8_t key, uint8_t* out)
{
    uint8_t* o = out;
    uint8_t* literal = nullptr;   // the count byte of the open literal run
    int32_t i = 0;
    while (i < width) {
        const uint8_t c = row[i];
        if (c == key) {
            literal = nullptr;
            int32_t n = 1;
            while (i + n < width && row[i + n] == key && n < kLongestRun)
                ++n;
            *o++ = formats::kRleSkip;
            *o++ = uint8_t(n);
            i += n;
        } else if (width - i >= 4 && row[i + 1] == c && row[i + 2] == c) {
            literal = nullptr;
            int32_t n = 3;
            while (i + n < width && row[i + n] == c && n < kLongestRun)
                ++n;
            *o++ = formats::kRleFill;
            *o++ = c;
            *o++ = uint8_t(n);
            i += n;
        } else {
            if (!literal || *literal == kLongestRun) {
                literal = o++;
                *literal = 0;
            }
            ++*literal;
            *o++ = c;
            ++i;
        }
    }
    return size_t(o - out);
}

} // namespace

uint8_t* OMAnimation::pack(int32_t& size, OMCanvas* canvas, const OMRect& rect, uint8_t key)
{
    size = 0;
    auto* memory = dynamic_cast<OMMemCanvas*>(canvas);
    if (!memory || memory->getDepth() != 8)
        return nullptr;
    int32_t width = rect.isSet() ? rect.width() : memory->getWidth();
    int32_t height = rect.isSet() ? rect.height() : memory->getHeight();
    // Only the canvas's own pixels are read.
    width = std::clamp(width, 0, memory->getWidth());
    height = std::clamp(height, 0, memory->getHeight());
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    if (!memory->lockBits(&bits, &pitch) || !bits)
        return nullptr;
    // A literal run costs one byte per 250 pixels; transparent and repeat
    // runs are no longer than their pixels from 3 pixels on.
    std::vector<uint8_t> image(std::max<size_t>(2 * size_t(width) * size_t(height) + 6, 32));
    put16(image.data(), 0);
    put16(image.data() + 2, width);
    put16(image.data() + 4, height);
    size_t used = formats::kRleHeaderSize;
    for (int32_t y = 0; y < height; ++y)
        used += packRow(bits + std::ptrdiff_t(y) * pitch, width, key, image.data() + used);
    memory->unlockBits();

    const size_t total = 52 + used;
    auto* block = new uint8_t[total]();
    put16(block, 1);
    put16(block + 2, 1);
    block[4] = 8;
    // Offset 0 of image 0, the slot and the record count stay zero but one.
    put16(block + 18, 4);
    const int16_t codes[4] = {kPausePoint, 0, kLoop, kEnd};
    for (int r = 0; r < 4; ++r)
        put16(block + 20 + 8 * r + 4, codes[r]);
    std::memcpy(block + 52, image.data(), used);
    size = int32_t(total);
    return block;
}

uint8_t* aseqFirstPicture(uint8_t* block, size_t size)
{
    if (!block || size < formats::kAseqHeaderSize)
        return nullptr;
    const bool big = block[5] != 0;
    const auto word = [&](size_t at) -> int32_t {
        return big ? int16_t(uint16_t(block[at] << 8 | block[at + 1])) : int16_t(uint16_t(block[at] | block[at + 1] << 8));
    };
    const int32_t sequences = word(0);
    const int32_t images = word(2);
    if (sequences != 1 || images < 1)
        return nullptr;
    const size_t countAt = formats::kAseqHeaderSize + 4 * size_t(images) + formats::kAseqSlotSize;
    if (countAt + 2 > size)
        return nullptr;
    const int32_t records = word(countAt);
    const size_t imageAt = countAt + 2 + formats::kAseqStepSize * size_t(std::max(records, 0));
    if (records < 0 || imageAt + formats::kRleHeaderSize > size)
        return nullptr;
    if (big) {
        for (size_t at : {size_t(0), size_t(2), countAt, imageAt, imageAt + 2, imageAt + 4})
            std::swap(block[at], block[at + 1]);
        // Converted once: a block that is drawn again (a resource's data
        // stays loaded) must not turn back.
        block[5] = 0;
    }
    return block + imageAt;
}
