// QMXFONT: the five font slots, the tables within each font's resource, and
// text drawn bit by bit into the screen buffer. Every read of a font stays
// within what its resource holds.
#include "qmxfont.h"

#include "qmxhooks.h"
#include "qmxtrace.h"
#include "resutil.h"
#include "wscreen.h"

#include <algorithm>
#include <string>

Font gFontRec[kMaxFonts];
int16_t gFontCount;

namespace {

constexpr const char* kFontType = "NFNT";
// The offset/width entry of a character the font lacks: offset 255, width 0.
constexpr uint16_t kMissingEntry = 255;
// Glyph rows land on buffer rows 0 to this one.
constexpr int32_t kLastGlyphRow = kScreenHeight - 2;

bool loaded(int16_t index)
{
    return index >= 0 && index < kMaxFonts && gFontRec[index].fontPtr;
}

const Font* fontAt(int16_t index)
{
    return loaded(index) ? &gFontRec[index] : nullptr;
}

uint16_t word(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// A glyph: its columns in the bitmap, its offset and its advance.
struct Glyph {
    int32_t first = 0;
    int32_t end = 0;
    int32_t offset = 0;
    int32_t width = 0;
};

// The glyph of exactly this code; false when the tables do not reach it or
// mark it missing.
bool entryOf(const Font& font, int32_t code, Glyph& glyph)
{
    if (code < 0 || size_t(code) + 1 >= font.layout.tableEntries)
        return false;
    const uint8_t* entry = font.offsetWidthTablePtr + 2 * size_t(code);
    if (word(entry) == kMissingEntry)
        return false;
    // Columns past the row's bits are cut to the row.
    const int32_t rowBits = int32_t(font.bitmap.rowBytes) * 8;
    const uint8_t* location = font.locationTablePtr + 2 * size_t(code);
    glyph.first = std::min<int32_t>(word(location), rowBits);
    glyph.end = std::min<int32_t>(word(location + 2), rowBits);
    glyph.offset = entry[0];
    glyph.width = entry[1];
    return true;
}

// The glyph a character draws and measures with: its own, or that of
// lastChar - 1; false when neither is there.
bool glyphOf(const Font& font, char character, Glyph& glyph)
{
    return entryOf(font, uint8_t(character), glyph) || entryOf(font, int32_t(font.layout.header.lastChar) - 1, glyph);
}

// Draws a character at an x that may lie anywhere; returns its width.
int32_t drawAt(const Font& font, char character, int32_t x, int32_t y, int16_t colour)
{
    Glyph glyph;
    if (!glyphOf(font, character, glyph))
        return 0;
    __fntDrawChar(&font, glyph.first, glyph.end, x + glyph.offset + font.layout.header.kernMax, y, colour);
    return glyph.width;
}

void freeSlot(int16_t index)
{
    gFontRec[index] = Font{};
    if (index == gFontCount - 1)
        --gFontCount;
}

} // namespace

const uint8_t* _fntGetLocationTablePtr(const uint8_t* fontPtr, const formats::NfntLayout& layout)
{
    return fontPtr + layout.locationOffset;
}

const uint8_t* _fntGetOffsetWidthTablePtr(const uint8_t* fontPtr, const formats::NfntLayout& layout)
{
    return fontPtr + layout.offsetWidthOffset;
}

const uint8_t* _fntGetBitmapPtr(const uint8_t* fontPtr, const formats::NfntLayout& layout)
{
    return fontPtr + layout.strikeOffset;
}

void _fntSetFontBitMap(Font* font)
{
    font->bitmap.baseAddr = _fntGetBitmapPtr(font->fontPtr, font->layout);
    font->bitmap.rowBytes = int16_t(font->layout.rowBytes);
    font->bitmap.bounds = FRAME{0, 0, int16_t(font->layout.rowBytes * 8), font->layout.header.fRectHeight};
}

int16_t fntNew(int16_t number)
{
    QMXTrace("fntNew " + std::to_string(number));
    int16_t candidate = -1;
    for (int16_t i = int16_t(gFontCount - 1); i >= 0; --i) {
        Font& font = gFontRec[i];
        if (!font.fontPtr) {
            candidate = i;
            if (i == gFontCount - 1)
                --gFontCount;
        } else if (font.resID == number) {
            ++font.loadCount;
            return i;
        }
    }
    if (candidate < 0)
        candidate = gFontCount;
    if (candidate >= kMaxFonts) {
        // The caller will dispose index 0 as its own: count the use there,
        // so that slot 0's font stays while its holder still uses it.
        ++gFontRec[0].loadCount;
        return 0;
    }
    if (candidate == gFontCount)
        ++gFontCount;

    // A font no data file holds fails quietly, as a missing animation does.
    uint32_t size = 0;
    const auto* data = QMXResourceHeld(kFontType, number)
                           ? static_cast<const uint8_t*>(QMXLoadResource(number, kFontType, &size))
                           : nullptr;
    const auto layout = data ? formats::parseNfnt({data, size}, formats::ByteOrder::Little) : std::nullopt;
    if (!layout) {
        if (data)
            QMXFreeResource(number, kFontType);
        freeSlot(candidate);
        return kNoFont;
    }
    Font& font = gFontRec[candidate];
    font.resID = number;
    font.loadCount = 1;
    font.fontPtr = data;
    font.layout = *layout;
    font.locationTablePtr = _fntGetLocationTablePtr(data, *layout);
    font.offsetWidthTablePtr = _fntGetOffsetWidthTablePtr(data, *layout);
    _fntSetFontBitMap(&font);
    return candidate;
}

void fntDispose(int16_t index)
{
    QMXTrace("fntDispose " + std::to_string(index));
    if (!loaded(index))
        return;
    Font& font = gFontRec[index];
    if (--font.loadCount >= 1)
        return;
    QMXFreeResource(font.resID, kFontType);
    freeSlot(index);
}

void __fntDrawChar(const Font* font, int32_t first, int32_t end, int32_t x, int32_t y, int16_t colour)
{
    if (y < 1 || end <= first)
        return;
    const formats::NfntHeader& h = font->layout.header;
    // ascent + descent may claim more rows than the bitmap has.
    const int32_t rows = std::min<int32_t>(int32_t(h.ascent) + h.descent, h.fRectHeight);
    const int32_t top = y - h.ascent - 1;
    // Only the columns that land within the row.
    const int32_t from = std::max(first, first - x);
    const int32_t to = std::min<int64_t>(end, int64_t(first) - x + kScreenWidth);
    if (from >= to)
        return;
    const int32_t shift = x - first;
    const uint8_t ink = gColorTable[uint8_t(colour)];
    const VSCREENROWS screen = LockVScreen();
    if (screen.row0) {
        for (int32_t r = std::max(0, -top); r < rows && top + r <= kLastGlyphRow; ++r) {
            const uint8_t* bits = font->bitmap.baseAddr + size_t(r) * size_t(font->bitmap.rowBytes);
            uint8_t* out = screen.row(top + r);
            for (int32_t c = from; c < to; ++c) {
                if (bits[c >> 3] & (0x80u >> (c & 7)))
                    out[shift + c] = ink;
            }
        }
    }
    UnlockVScreen();
}

int16_t _fntDrawChar(char character, const Font* font, int16_t x, int16_t y, int16_t colour)
{
    return font ? int16_t(drawAt(*font, character, x, y, colour)) : 0;
}

void _fntDrawString(const Font* font, const char* text, int16_t x, int16_t y, int16_t colour)
{
    if (!font || !text)
        return;
    int32_t at = x;
    for (const char* p = text; *p; ++p)
        at += drawAt(*font, *p, at, y, colour);
}

int16_t _fntStringLength(const Font* font, const char* text)
{
    if (!font || !text)
        return 0;
    int16_t width = 0;
    Glyph glyph;
    for (const char* p = text; *p; ++p) {
        if (glyphOf(*font, *p, glyph))
            width = int16_t(width + glyph.width);
    }
    return width;
}

void _fntDrawStringCentered(const Font* font, const char* text, int16_t x, int16_t y, int16_t colour)
{
    if (!font)
        return;
    const formats::NfntHeader& h = font->layout.header;
    _fntDrawString(font, text, int16_t(x - _fntStringLength(font, text) / 2), int16_t(y + (h.ascent - h.descent) / 2),
                   colour);
}

void fntDrawChar(int16_t index, char character, int16_t x, int16_t y, int16_t colour)
{
    _fntDrawChar(character, fontAt(index), x, y, colour);
}

void fntDrawString(int16_t index, const char* text, int16_t x, int16_t y, int16_t colour)
{
    _fntDrawString(fontAt(index), text, x, y, colour);
}

void fntDrawStringCentered(int16_t index, const char* text, int16_t x, int16_t y, int16_t colour)
{
    _fntDrawStringCentered(fontAt(index), text, x, y, colour);
}

int16_t fntStringLength(int16_t index, const char* text)
{
    return _fntStringLength(fontAt(index), text);
}

int16_t fntGetAscent(int16_t index)
{
    return loaded(index) ? gFontRec[index].layout.header.ascent : 0;
}

int16_t fntGetDescent(int16_t index)
{
    return loaded(index) ? gFontRec[index].layout.header.descent : 0;
}
