#pragma once
// Bitmap fonts from "NFNT" resources (the Macintosh bitmap font format): a
// 26-byte header of 16-bit fields, the strike (one bit per pixel, all glyphs
// side by side), the location table (each glyph's first column in the
// strike) and the offset/width table (each glyph's offset and advance as a
// byte pair; 0xFFFF marks a character the font lacks). Both tables are
// indexed by the character code itself. Files made on the Macintosh are
// big-endian; little-endian ones are read as they are.
#include <cstdint>
#include <vector>

#include "formats/nfnt.h"
#include "host/drawing/pixels.h"
#include "omfont.h"

class OMIStream;

// The NFNT header, in the machine's byte order.
using FontRec = formats::NfntHeader;

// Where a character's glyph lies and how it is placed.
struct OMNFNTGlyph {
    int32_t strikeX = 0;  // first column in the strike
    int32_t width = 0;    // columns of its image
    int32_t offset = 0;   // kernMax + the glyph's offset: from the pen to the image
    int32_t advance = 0;
};

class OMNFNTFont : public OMFont {
public:
    static constexpr int32_t kHeaderSize = 26;
    static constexpr uint16_t kMissing = 0xFFFF;

    // A font from a whole-mode stream (the caller keeps the stream). A stream
    // in block mode, or data that does not hold what the header promises,
    // gives an empty font: no header, no strike, every measure 0.
    explicit OMNFNTFont(OMIStream* stream);

    int32_t getAscent() const override { return loaded_ ? header_.ascent : 0; }
    int32_t getDescent() const override { return loaded_ ? header_.descent : 0; }
    int32_t getLeading() const override { return loaded_ ? header_.leading : 0; }
    int32_t getTextWidth(const char* text) const override;
    OMRect getTextBounds(const char* text) const override;
    const char* className() const override { return "OMNFNTFont"; }

    bool isLoaded() const { return loaded_; }
    const FontRec& getHeader() const { return header_; }
    const std::vector<uint16_t>& getLocationTable() const { return locations_; }
    // Byte pairs: offset, then width.
    const std::vector<uint8_t>& getOffsetWidthTable() const { return offsetWidths_; }
    // The strike: width rowWords x 16, height fRectHeight, bottom-up rows,
    // entry 0 black and entry 1 white; set bits are ink.
    const host::PixelBuffer& getStrike() const { return strike_; }

    // The glyph a character draws and measures with. A character the font
    // lacks (marked missing, outside the tables, or with an image outside
    // the strike) takes the glyph of the character (low byte of lastChar)
    // - 1; false when that one is missing too.
    bool getGlyph(uint8_t character, OMNFNTGlyph& glyph) const;

private:
    bool load(const uint8_t* data, int32_t size);
    // The glyph of exactly this character; false when the font lacks it.
    bool findGlyph(uint8_t character, OMNFNTGlyph& glyph) const;

    bool loaded_ = false;
    FontRec header_ = {};
    std::vector<uint16_t> locations_;
    std::vector<uint8_t> offsetWidths_;
    host::PixelBuffer strike_;
};
