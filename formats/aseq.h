#pragma once
// ASEQ blocks, the animations of both code bases: the bounds-checked parse
// of their structure and the byte-order conversion of what it found. How a
// reader decides the byte order, which header words it converts and what the
// sequences' steps mean are the reader's own.
//
// Layout (offsets from the block's start):
//   0   header, five 16-bit words: sequence count, image count, then three
//       words each code base reads its own way
//   10  image offset table: 32-bit offsets from the start of the image area
//   ..  one 4-byte slot per sequence
//   ..  the sequences, one after another: a 16-bit step count n, then n
//       steps of four 16-bit words (dx, dy, frame, pad)
//   ..  the image area: RLE pictures (formats/rle.h) up to the block's end
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace formats {

inline constexpr size_t kAseqHeaderSize = 10;
inline constexpr size_t kAseqSlotSize = 4;
inline constexpr size_t kAseqStepSize = 8;

struct AseqSequence {
    size_t countOffset = 0;   // its 16-bit step count; the steps follow
    uint16_t stepCount = 0;

    size_t stepsOffset() const { return countOffset + 2; }
    size_t stepOffset(size_t step) const { return stepsOffset() + kAseqStepSize * step; }
};

struct AseqImage {
    size_t offset = 0;   // from the block's start
    int width = 0;
    int height = 0;
    // Header and rows: the bytes up to where its last run ends.
    size_t length = 0;
};

struct AseqLayout {
    uint16_t sequenceCount = 0;
    uint16_t imageCount = 0;
    size_t imageTableOffset = kAseqHeaderSize;
    size_t slotsOffset = 0;
    std::vector<AseqSequence> sequences;
    size_t imageAreaOffset = 0;
    std::vector<AseqImage> images;
};

// The block's structure, its fields read in the given order. Nothing unless
// it holds at least one sequence, the header, the offset table, the slots,
// every sequence with all its steps, and every image's header and runs
// inside the image area. Nothing in the block is changed.
std::optional<AseqLayout> parseAseq(ByteView block, ByteOrder order);

// The images' offsets, each once, in ascending order: images may share
// their bytes, which a conversion must then touch only once.
std::vector<size_t> distinctImageOffsets(const AseqLayout& layout);

// Converts a big-endian block that parseAseq accepted to little-endian in
// place: the two counts, the offset table, every sequence's count and step
// words, and every image's three header words. The header words at 4, 6
// and 8, the slots and the run data stay as they are.
void swapAseqToLittle(uint8_t* block, const AseqLayout& layout);

} // namespace formats
