#pragma once
// "NFNT" bitmap fonts, the layout both code bases read: a header of thirteen
// 16-bit fields, then the glyph bitmap (the strike: fRectHeight rows of
// rowWords 16-bit words, one bit per pixel, most significant bit leftmost),
// the location table and the offset/width table. Both tables hold
// lastChar - firstChar + 3 entries of 2 bytes; the offset/width table starts
// at byte 16 + 2 x owTLoc and the location table ends where it begins.
//
// This reader finds where each part lies and checks it against the bytes
// the resource holds. The byte order, the mark of a missing character, the
// character drawn in its place and the drawing are each reader's own.
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace formats {

inline constexpr size_t kNfntHeaderSize = 26;

// The header, in the order of its fields.
struct NfntHeader {
    int16_t fontType;
    int16_t firstChar;
    int16_t lastChar;
    int16_t widMax;
    int16_t kernMax;      // added to every glyph's offset
    int16_t nDescent;
    int16_t fRectWidth;
    int16_t fRectHeight;  // rows of the strike
    int16_t owTLoc;       // 16-bit words from this field to the offset/width table
    int16_t ascent;
    int16_t descent;
    int16_t leading;
    int16_t rowWords;     // width of the strike in 16-bit words
};

static_assert(sizeof(NfntHeader) == kNfntHeaderSize, "NfntHeader is the 26-byte header");

// Where the parts lie, in bytes from the resource's start.
struct NfntLayout {
    NfntHeader header{};
    size_t strikeOffset = kNfntHeaderSize;
    size_t rowBytes = 0;       // rowWords x 2
    size_t strikeRows = 0;     // fRectHeight
    size_t tableEntries = 0;   // lastChar - firstChar + 3, in each table
    size_t locationOffset = 0;
    size_t offsetWidthOffset = 0;

    size_t strikeSize() const { return rowBytes * strikeRows; }
    size_t tableSize() const { return 2 * tableEntries; }
};

// The header's fields in the given order; nothing when the resource is
// shorter than the header.
std::optional<NfntHeader> readNfntHeader(ByteView font, ByteOrder order);

// The layout, its header read in the given order. Nothing unless the
// resource holds the header, lastChar is not below firstChar, fRectHeight
// and rowWords are not negative, the strike lies within the resource, and
// both tables lie within it after the header.
std::optional<NfntLayout> parseNfnt(ByteView font, ByteOrder order);

} // namespace formats
