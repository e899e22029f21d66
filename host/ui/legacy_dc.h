#pragma once
// Device contexts, bitmaps and logical palettes as the older library's
// screen code uses them. A context draws on a window's client area (its
// surface, window.h), stands for the whole screen (palette realisation
// only), or draws on a bitmap selected into a memory context.
//
// A context keeps its clip region and its selected palette until it is
// released. The library holds its main window's context from start-up to
// tear-down (the class context its window class asks for), so both persist
// across paints; while a paint lasts, the update area given by beginPaint
// clips the context too.
//
// Transfers of 8-bit pixels to a context convert them through a colour
// table: a palette-relative picture (DIB_PAL_COLORS) through the context's
// selected palette, a bitmap of a memory context through its own colours.
// On an 8-bit target a colour lands on the entry of the same index when that
// entry holds it (so an identity palette copies the bytes as they are), else
// on the nearest entry; deeper targets take the colour itself.
#include <cstddef>
#include <cstdint>

#include "host/drawing/color.h"
#include "host/drawing/pixels.h"
#include "host/drawing/region.h"
#include "host/ui/message.h"

namespace host {

struct LogicalPalette;
using HPALETTE = LogicalPalette*;
struct DeviceContext;
using HDC = DeviceContext*;
struct Bitmap;
using HBITMAP = Bitmap*;

// Logical palette entry flag: the entry keeps a system palette slot of its
// own (the library sets it on every entry it writes).
inline constexpr uint8_t PC_NOCOLLAPSE = 0x04;

// --- Palettes.

// A logical palette of 1 to 256 entries (flags kept); null for another count.
HPALETTE createPalette(const PaletteEntry* entries, int count);
// False for the default palette and while the palette is selected into a
// context, as the system refuses both.
bool deletePalette(HPALETTE palette);
// The palette every context starts with: the 20 static colours, the low
// ten then the high ten; a picture index past its end shows its first
// entry (black).
HPALETTE defaultPalette();
// Copies up to count entries from first; returns how many.
int getPaletteEntries(HPALETTE palette, int first, int count, PaletteEntry* out);

// --- Contexts.

// A context on the window's client area, or on the whole screen for null;
// null for a handle that is not a window.
HDC getDC(HWND hwnd);
// Releases a context of getDC (its palette and clip go with it).
bool releaseDC(HWND hwnd, HDC dc);
// A memory context; it draws on the bitmap selected into it.
HDC createCompatibleDC(HDC dc);
bool deleteDC(HDC dc);

// Selects a palette into a context; returns the one it replaces, null when
// either handle is null.
HPALETTE selectPalette(HDC dc, HPALETTE palette, bool forceBackground);
// Realises the selected palette. On a context of the screen or of a window
// while the program is in front (and not forced to the background), its
// entries 10 to 245 become the system palette's (display.h). Returns the
// number of system entries that changed.
int realizePalette(HDC dc);

// The clip region in the context's coordinates (copied); null removes it.
void selectClipRegion(HDC dc, const Region* region);
// Whether the context has a clip region; out receives it.
bool getClipRegion(HDC dc, Region& out);
// The area a paint may draw in (what beginPaint gave), or null when the
// paint is over.
void setPaintArea(HDC dc, const Region* area);

// --- Bitmaps.

// A bitmap in the screen's format: the system gives programs no pointer to
// its pixels.
HBITMAP createCompatibleBitmap(HDC dc, int32_t width, int32_t height);
// A device-independent bitmap of 8 bits per pixel, top-down or bottom-up,
// with a 256-entry colour table (null colors: black); its pixels are open to
// the program (bitmapBits).
HBITMAP createDIBitmap8(int32_t width, int32_t height, bool topDown, const RgbQuad* colors);
// False while the bitmap is selected into a context.
bool deleteBitmap(HBITMAP bitmap);
// Selects a bitmap into a memory context; returns the one it replaces (a
// context starts with a stock 1 x 1 bitmap), null for a bad handle.
HBITMAP selectBitmap(HDC dc, HBITMAP bitmap);
// The bitmap selected into a memory context (null for other contexts).
HBITMAP getSelectedBitmap(HDC dc);
// The first byte of a device-independent bitmap's pixels as stored (its
// bottom row first when bottom-up); null for a device bitmap.
uint8_t* bitmapBits(HBITMAP bitmap);
// Sets colour-table entries of a device-independent bitmap of 8 bits;
// returns how many were set.
uint32_t setBitmapColors(HBITMAP bitmap, uint32_t first, uint32_t count, const RgbQuad* colors);

// --- Drawing.

// Fills a rectangle with a solid colour, clipped.
bool fillRect(HDC dc, const RECT& rect, ColorRef color);

enum : uint32_t { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
inline constexpr int GDI_ERROR = -1;

// Draws the width x height block of a packed device-independent bitmap
// (information header, colour table, pixels) of 8 bits per pixel at (x, y)
// of the context, unstretched. (srcX, srcY) is the block's lower-left corner
// with srcY counted up from the bitmap's bottom row, as the system counts
// it. DIB_PAL_COLORS: the pixels are indices into the context's palette;
// DIB_RGB_COLORS: into the bitmap's colour table. Returns the number of rows
// of the block, or GDI_ERROR when the context has nothing to draw on or the
// bitmap cannot be read.
int setDIBitsToDevice(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
                      const uint8_t* packedDib, size_t size, uint32_t colorUse);

// Copies a block of the bitmap of a memory context to a context (SRCCOPY;
// other operations combine as host/drawing/blit.h does). False when either
// context has nothing to draw on.
bool bitBlt(HDC dst, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t srcX, int32_t srcY,
            uint32_t rop);
// A transfer of the context's brush alone (white; PatBlt).
bool patBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop);

} // namespace host
