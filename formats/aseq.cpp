// ASEQ blocks: the structure walk and the byte-order conversion.
#include "formats/aseq.h"

#include "formats/rle.h"

#include <algorithm>
#include <utility>

namespace formats {

namespace {

// Needs the table offset, the image count and the image area offset already set in the layout. It
// stops at the first image that fails, leaving a partly filled list that parseAseq then throws
// away.
bool readImages(ByteView block, ByteOrder order, AseqLayout& layout)
{
    // The caller has checked that the area starts within the block, so the subtraction cannot wrap
    // and the view is present, though it may be empty.
    const auto area = block.sub(layout.imageAreaOffset, block.size - layout.imageAreaOffset);
    layout.images.reserve(layout.imageCount);
    for (uint16_t i = 0; i < layout.imageCount; ++i) {
        const auto offset = readU32(block, layout.imageTableOffset + 4 * uint64_t(i), order);
        const auto header = offset ? area->sub(*offset, kRleHeaderSize) : std::nullopt;
        if (!header)
            return false;
        AseqImage image;
        image.offset = layout.imageAreaOffset + *offset;
        // The cast keeps the sign: a stored 0xFFFF reaches rleRowsLength as -1, not 65535.
        image.width = int16_t(*readU16(*header, 2, order));
        image.height = int16_t(*readU16(*header, 4, order));
        // The header check above proved that the offset plus the header fits the area, so this
        // length cannot drop below zero.
        const auto rows = area->sub(*offset + kRleHeaderSize, area->size - *offset - kRleHeaderSize);
        const auto length = rows ? rleRowsLength(*rows, image.width, image.height) : std::nullopt;
        if (!length)
            return false;
        image.length = kRleHeaderSize + *length;
        layout.images.push_back(image);
    }
    return true;
}

} // namespace

std::optional<AseqLayout> parseAseq(ByteView block, ByteOrder order)
{
    const auto sequences = readU16(block, 0, order);
    const auto images = readU16(block, 2, order);
    if (!sequences || !images || block.size < kAseqHeaderSize)
        return std::nullopt;
    // Both counts are signed 16-bit in the programs: a negative one holds
    // nothing.
    if (int16_t(*sequences) < 1 || int16_t(*images) < 0)
        return std::nullopt;
    AseqLayout layout;
    layout.sequenceCount = *sequences;
    layout.imageCount = *images;
    // With 3 images and 2 sequences the table starts at 10, the slots at 22 and the first sequence
    // at 30.
    layout.slotsOffset = layout.imageTableOffset + 4 * size_t(layout.imageCount);
    size_t at = layout.slotsOffset + kAseqSlotSize * size_t(layout.sequenceCount);
    layout.sequences.reserve(layout.sequenceCount);
    for (uint16_t s = 0; s < layout.sequenceCount; ++s) {
        const auto count = readU16(block, at, order);
        if (!count || int16_t(*count) < 0)
            return std::nullopt;
        AseqSequence sequence{at, *count};
        // A sequence at 30 with 2 steps ends at 30 + 2 + 16 = 48, where the next count is read.
        // After the last sequence this is the start of the image area.
        at = sequence.stepOffset(sequence.stepCount);
        // Ending exactly at the block's end is allowed: a block without images has an empty area.
        if (at > block.size)
            return std::nullopt;
        layout.sequences.push_back(sequence);
    }
    layout.imageAreaOffset = at;
    if (!readImages(block, order, layout))
        return std::nullopt;
    return layout;
}

namespace {

void swap16(uint8_t* p)
{
    std::swap(p[0], p[1]);
}

void swap32(uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

} // namespace

std::vector<size_t> distinctImageOffsets(const AseqLayout& layout)
{
    std::vector<size_t> offsets;
    offsets.reserve(layout.images.size());
    for (const AseqImage& image : layout.images)
        offsets.push_back(image.offset);
    // Sorting must come first, because unique drops only neighbouring duplicates.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

// Every position comes from the layout, not from the block, so fields already turned do not
// mislead later steps. Nothing is bounds-checked here, and a second call would turn the words
// back.
void swapAseqToLittle(uint8_t* block, const AseqLayout& layout)
{
    swap16(block);
    swap16(block + 2);
    for (size_t i = 0; i < layout.imageCount; ++i)
        swap32(block + layout.imageTableOffset + 4 * i);
    for (const AseqSequence& sequence : layout.sequences) {
        swap16(block + sequence.countOffset);
        // Four words a step: 3 steps make 12 swaps over 24 bytes.
        for (size_t w = 0; w < size_t(sequence.stepCount) * 4; ++w)
            swap16(block + sequence.stepsOffset() + 2 * w);
    }
    // Images that share an offset share a header: it turns once.
    for (size_t offset : distinctImageOffsets(layout))
        for (size_t w = 0; w < 3; ++w)
            swap16(block + offset + 2 * w);
}

} // namespace formats
