// Bitmap fonts from "NFNT" resources: the shared layout reader finds the
// header, the strike and the two tables within the bytes the stream holds;
// they are copied out, and anything that does not fit leaves the font empty.
#include "omnfnt.h"

#include <cstring>

#include "omapp.h"
#include "omdebug.h"
#include "omistream.h"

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
    const formats::ByteView bytes{data, size_t(size)};
    const auto type = formats::readU16(bytes, 0);
    if (!type)
        return false;
    // fontType has bit 15 set when read in the right order; the x86 order is
    // little-endian, so a clear bit means a big-endian (Macintosh) resource.
    const formats::ByteOrder order = (*type & 0x8000) ? formats::ByteOrder::Little : formats::ByteOrder::Big;
    const auto layout = formats::parseNfnt(bytes, order);
    if (!layout)
        return false;
    header_ = layout->header;

    locations_.resize(layout->tableEntries);
    for (size_t i = 0; i < layout->tableEntries; ++i)
        locations_[i] = *formats::readU16(bytes, layout->locationOffset + 2 * i, order);
    // The offset/width entries are byte pairs, never swapped.
    const uint8_t* offsetWidths = data + layout->offsetWidthOffset;
    offsetWidths_.assign(offsetWidths, offsetWidths + layout->tableSize());

    // The strike as a 1-bit picture, strike row 0 at the top.
    if (layout->rowBytes > 0 && layout->strikeRows > 0) {
        strike_ = host::PixelBuffer(int32_t(header_.rowWords) * 16, header_.fRectHeight, 1, false);
        const host::RgbQuad colors[2] = {host::RgbQuad{0, 0, 0, 0}, host::RgbQuad{255, 255, 255, 0}};
        strike_.setColorTable(0, 2, colors);
        for (int32_t row = 0; row < header_.fRectHeight; ++row)
            std::memcpy(strike_.row(row), data + layout->strikeOffset + size_t(row) * layout->rowBytes,
                        layout->rowBytes);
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
