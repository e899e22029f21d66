#pragma once
// QMXFONT: bitmap fonts from "NFNT" resources, read little-endian as they
// lie, drawn in one colour straight into the screen buffer. Up to five fonts
// are loaded at once, shared by use count and named by their slot index.
// An index that names no loaded font (-1 included) draws nothing and
// measures 0.
#include "qmxtypes.h"

#include "formats/nfnt.h"

#include <cstdint>

constexpr int kMaxFonts = 5;
// A font that could not be loaded.
constexpr int16_t kNoFont = -1;

// The glyph bitmap of a loaded font.
struct BitMap {
    const uint8_t* baseAddr;
    int16_t rowBytes;
    FRAME bounds;  // (0, 0, rowBytes x 8, fRectHeight)
};

struct Font {
    int16_t resID;
    int16_t loadCount;
    // The resource's data, held through the resource cache; null: the slot
    // is free.
    const uint8_t* fontPtr;
    // Where the parts lie and how far each reaches.
    formats::NfntLayout layout;
    const uint8_t* locationTablePtr;
    const uint8_t* offsetWidthTablePtr;
    BitMap bitmap;
};

extern Font gFontRec[kMaxFonts];
// One past the highest slot in use.
extern int16_t gFontCount;

// The font's slot: the slot that holds it already, with one more use, or a
// free one it is loaded into. With all five slots in use: 0, with one more
// use of slot 0, and nothing loaded. A font no data file holds, or whose
// data does not hold what its header says: kNoFont.
int16_t fntNew(int16_t number);
// One use less; the last frees the slot and gives the data back to the cache.
void fntDispose(int16_t index);
// Draw in buffer colour gColorTable[colour] with the baseline at y: nothing
// when y < 1, and only within the buffer's rows 0 to 958 and 640 columns.
// A character the font lacks, or outside its tables, is drawn and measured
// as character lastChar - 1.
void fntDrawChar(int16_t index, char character, int16_t x, int16_t y, int16_t colour);
void fntDrawString(int16_t index, const char* text, int16_t x, int16_t y, int16_t colour);
// Centred on (x, y): the text's half width left of x, (ascent - descent) / 2
// below y, both divisions truncating.
void fntDrawStringCentered(int16_t index, const char* text, int16_t x, int16_t y, int16_t colour);
int16_t fntStringLength(int16_t index, const char* text);
int16_t fntGetAscent(int16_t index);
int16_t fntGetDescent(int16_t index);

// The same on a loaded font record; _fntDrawChar returns the width.
int16_t _fntDrawChar(char character, const Font* font, int16_t x, int16_t y, int16_t colour);
void _fntDrawString(const Font* font, const char* text, int16_t x, int16_t y, int16_t colour);
void _fntDrawStringCentered(const Font* font, const char* text, int16_t x, int16_t y, int16_t colour);
int16_t _fntStringLength(const Font* font, const char* text);
// The tables and the glyph bitmap within the resource.
const uint8_t* _fntGetLocationTablePtr(const uint8_t* fontPtr, const formats::NfntLayout& layout);
const uint8_t* _fntGetOffsetWidthTablePtr(const uint8_t* fontPtr, const formats::NfntLayout& layout);
const uint8_t* _fntGetBitmapPtr(const uint8_t* fontPtr, const formats::NfntLayout& layout);
void _fntSetFontBitMap(Font* font);
// Draws the glyph whose bits are columns [first, end) of the bitmap's rows,
// its left edge at x and its baseline at y.
void __fntDrawChar(const Font* font, int32_t first, int32_t end, int32_t x, int32_t y, int16_t colour);
