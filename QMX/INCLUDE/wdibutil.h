#pragma once
// WDIBUTIL: the screen buffer as a packed device-independent bitmap in
// global memory: 8 bits, 640 x 960, bottom-up (row r starts at the pixels +
// biImgSize - biRowByte (r + 1)), its colour table the palette indices 0 to
// 255 (it is always shown through the palette).
#include "wresfile.h"
#include "wscreen.h"

#include "host/ui/legacy_dc.h"

#include <cstdint>

extern int16_t biBitCount;
extern int16_t biClrUsed;
// Header and colour table, in bytes (40 + 4 x biClrUsed).
extern int16_t biHdrSize;
extern int16_t biRowByte;
extern uint32_t biImgSize;
extern int16_t biHeight;

constexpr int kDibInfoSize = 40;

// Resets gColorTable to the identity, then allocates the bitmap (zeroed);
// none when it cannot be had. bits below 1 mean 8.
HGLOBAL CreateDib(int16_t bits, int16_t width, int16_t height);
void DisposeDib(HGLOBAL dib);
// Draws the DIB's block at (srcX, srcY) unstretched at (x, y) of the
// context, through its palette; without a DIB, pattern-fills the block.
// A failing draw is logged once.
void DibBlt(host::HDC context, int16_t x, int16_t y, int16_t width, int16_t height, HGLOBAL dib, int16_t srcX,
            int16_t srcY, uint32_t rop);
// Locks a DIB and gives its rows, top row first, with its size; no rows
// when it is not an uncompressed 8-bit DIB that its memory holds whole.
// Every lock is followed by xUnlockResource.
VSCREENROWS DibRows(HGLOBAL dib, int32_t& width, int32_t& height);
// Copies a block inside the DIB, top row first; the parts of either block
// outside the bitmap are left out.
void TransBlt(HGLOBAL dib, int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY);
