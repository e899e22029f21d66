#pragma once
// WDRAWRLE: RLE cels (rlecel.h) drawn into the screen buffer (wscreen.h)
// within the clip rectangle, their colours remapped at load, and the raw
// pixel functions: a saved and restored rectangle, single pixels, solid
// boxes and block copies inside the WinG buffer. None but the cel draw
// clips to the clip rectangle, but every one stays inside the 640 x 960
// buffer: what lies outside it is left out.
#include "qmxtypes.h"

#include <cstdint>

// Draws the cel (size bytes) with its top-left corner at (x, y) of the
// buffer: the working half for y < 480, the background half below.
void DrawRLEPic(int16_t x, int16_t y, const uint8_t* picture, uint32_t size);
void DibDrawRLEPic(int16_t x, int16_t y, const uint8_t* picture, uint32_t size);
// Remaps the cel's colours through gColorTable, once, at load.
void RecolorRLEPic(uint8_t* picture, uint32_t size);

// A save area is the FRAME (8 bytes) and then the rectangle's pixels,
// xR - xL bytes per row from yT to yB - 1; the caller makes it large enough.
void xSaveArea(const FRAME& frame, uint8_t* area);
// Writes the saved pixels back and empties the stored FRAME, so that a
// second restore does nothing; nothing for a width below 1.
void xRestoreArea(uint8_t* area);
// Writes one pixel as it is (no remap).
void xPutPixel(int16_t x, int16_t y, uint8_t colour);
// The pixel; 0 when there is none.
uint8_t xGetPixel(int16_t x, int16_t y);
// Fills the rectangle with gColorTable[colour].
void xSolidBox(const FRAME& frame, int16_t colour);
// Copies a block inside the WinG buffer row by row, top row first; nothing
// without the WinG buffer or for a width or height below 1.
void WINGTransBlt(int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY);
