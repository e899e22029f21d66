#pragma once
// WinG, the off-screen bitmap library the older library prefers, as it
// stands in here. The library counts as installed when "WING32.DLL" lies in
// the system folder (host/system/sysfolders.h), which is also how the
// programs test for it, so a machine is set up with or without it by
// putting that file there. Its bitmap is an 8-bit device-independent bitmap
// whose pixels the program draws into, top-down or bottom-up as the host
// setting "wing-layout" has it recommended ("top-down", the default, or
// "bottom-up"); its blit copies the bitmap through its colour table to a
// window (host/ui/legacy_dc.h).
#include <cstdint>

#include "host/drawing/color.h"
#include "host/ui/legacy_dc.h"

namespace host {

inline constexpr const char* kWinGLibrary = "WING32.DLL";

// Loads the library: false when it is not installed. Freeing it releases
// nothing the program still holds.
bool wingLoadLibrary();
void wingFreeLibrary();

// The information header of a WinG bitmap: a negative height is top-down.
struct WinGBitmapHeader {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
};

// The format that copies fastest to the screen: the screen's size, 8 bits,
// the recommended layout.
bool wingRecommendDIBFormat(WinGBitmapHeader& header);
// A memory context for a WinG bitmap.
HDC wingCreateDC();
// A bitmap of the header's size (8 bits, no compression) with the colours
// given; *bits receives its pixels as stored. Null for another format.
HBITMAP wingCreateBitmap(HDC dc, const WinGBitmapHeader& header, const RgbQuad* colors, uint8_t** bits);
// Sets colour-table entries of the bitmap selected into the context.
uint32_t wingSetDIBColorTable(HDC dc, uint32_t first, uint32_t count, const RgbQuad* colors);
// Copies a block of the context's bitmap to another context, unstretched.
bool wingBitBlt(HDC dst, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t srcX, int32_t srcY);

} // namespace host
