// Bitmap fonts from "NFNT" resources: the header, the strike and the two
// tables are copied out of the stream, each checked against the bytes it
// holds; anything that does not fit leaves the font empty.
#include "omnfnt.h"

#include <cstring>

#include "omapp.h"
#include "omdebug.h"
#include "omistream.h"

namespace {

uint16_t readWord(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}

} // namespace

OMNFNTFont::OMNFNTFont(OMIStream* stream)
{
    if (!OMApp::isInitialized()) {
        OMDebugError("OMNFNTFont made before the library is initialised");
        return;
    }
    setFaceName("NFNT");
    if (!stream || !stream->isWhole())
        return;
    stream->seek(0);
    const int32_t delivered = stream->deliver();
    const uint8_t* data = stream->getData();
    if (delivered <= 0 || !data)
        return;
    loaded_ = load(data, delivered);
    if (!loaded_) {
        header_ = {};
        locations_.clear();
        offsetWidths_.clear();
        strike_ = host::PixelBuffer();
        return;
    }
    size_ = header_.ascent + header_.descent + header_.leading;
    style_ = 0;
}

bool OMNFNTFont::load(const uint8_t* data, int32_t size)
{
    if (size < kHeaderSize)
        return false;
    // fontType has bit 15 set when read in the right order; the x86 order is
    // little-endian, so a clear bit means a big-endian (Macintosh) resource.
    const bool bigEndian = !(readWord(data, false) & 0x8000);
    int16_t fields[13];
    for (int i = 0; i < 13; ++i)
        fields[i] = int16_t(readWord(data + 2 * i, bigEndian));
    std::memcpy(&header_, fields, sizeof header_);

    if (header_.fRectHeight < 0 || header_.rowWords < 0)
        return false;
    // n = lastChar - firstChar as the 16-bit value it is; both tables hold
    // n + 3 entries.
    const uint16_t n = uint16_t(header_.lastChar - header_.firstChar);
    if (header_.lastChar < header_.firstChar)
        return false;
    const int64_t tableBytes = 2 * int64_t(n) + 6;
    const int64_t owTable = 16 + 2 * int64_t(uint16_t(header_.owTLoc));
    const int64_t locationTable = owTable - tableBytes;
    const int64_t strikeBytes = int64_t(header_.rowWords) * 2 * header_.fRectHeight;
    if (locationTable < kHeaderSize || owTable + tableBytes > size || kHeaderSize + strikeBytes > size)
        return false;

    const size_t entries = size_t(n) + 3;
    locations_.resize(entries);
    for (size_t i = 0; i < entries; ++i)
        locations_[i] = readWord(data + locationTable + 2 * int64_t(i), bigEndian);
    // The offset/width entries are byte pairs, never swapped.
    offsetWidths_.assign(data + owTable, data + owTable + tableBytes);

    // The strike as a 1-bit picture, strike row 0 at the top.
    if (header_.rowWords > 0 && header_.fRectHeight > 0) {
        strike_ = host::PixelBuffer(int32_t(header_.rowWords) * 16, header_.fRectHeight, 1, false);
        const host::RgbQuad colors[2] = {host::RgbQuad{0, 0, 0, 0}, host::RgbQuad{255, 255, 255, 0}};
        strike_.setColorTable(0, 2, colors);
        const size_t rowBytes = size_t(header_.rowWords) * 2;
        for (int32_t row = 0; row < header_.fRectHeight; ++row)
            std::memcpy(strike_.row(row), data + kHeaderSize + size_t(row) * rowBytes, rowBytes);
    }
    return true;
}

bool OMNFNTFont::findGlyph(uint8_t character, OMNFNTGlyph& glyph) const
{
    const size_t c = character;
    if (c + 1 >= locations_.size())
        return false;
    const uint8_t offset = offsetWidths_[2 * c];
    const uint8_t width = offsetWidths_[2 * c + 1];
    if (((uint16_t(offset) << 8) | width) == kMissing)
        return false;
    const int32_t start = locations_[c];
    const int32_t end = locations_[c + 1];
    if (end < start || end > int32_t(header_.rowWords) * 16)
        return false;
    glyph.strikeX = start;
    glyph.width = end - start;
    glyph.offset = header_.kernMax + offset;
    glyph.advance = width;
    return true;
}

bool OMNFNTFont::getGlyph(uint8_t character, OMNFNTGlyph& glyph) const
{
    glyph = OMNFNTGlyph();
    if (!loaded_)
        return false;
    if (findGlyph(character, glyph))
        return true;
    return findGlyph(uint8_t(uint8_t(header_.lastChar) - 1), glyph);
}

int32_t OMNFNTFont::getTextWidth(const char* text) const
{
    if (!text)
        return 0;
    int32_t width = 0;
    OMNFNTGlyph glyph;
    for (const char* p = text; *p; ++p) {
        getGlyph(uint8_t(*p), glyph);
        width += glyph.advance;
    }
    return width;
}

OMRect OMNFNTFont::getTextBounds(const char* text) const
{
    OMRect bounds(0, -getAscent(), 0, getDescent());
    if (!text || !*text)
        return bounds;
    OMNFNTGlyph first;
    OMNFNTGlyph last;
    getGlyph(uint8_t(text[0]), first);
    getGlyph(uint8_t(text[std::strlen(text) - 1]), last);
    bounds.setLeft(first.offset);
    bounds.setRight(getTextWidth(text) - last.advance + last.offset + last.width);
    return bounds;
}
