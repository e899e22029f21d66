/*
 * A thin layer over the legacy device-context functions: it keeps no state of its own, so no call
 * here checks that wingLoadLibrary succeeded first.
 */
#include "host/ui/wing.h"

#include <string>

#include "host/drawing/rop.h"
#include "host/system/paths.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/system/sysfolders.h"

namespace host {

bool wingLoadLibrary()
{
    const std::string folder = getSystemDirectory();
    return !folder.empty() && fileExists(folder + "\\" + kWinGLibrary);
}

void wingFreeLibrary() {}

bool wingRecommendDIBFormat(WinGBitmapHeader& header)
{
    const ScreenFormat f = screenFormat();
    const bool bottomUp = settings().get("wing-layout", "top-down") == "bottom-up";
    header = WinGBitmapHeader();
    header.width = f.width;
    // The sign carries the layout: a 480-line screen gives -480 unless the setting is exactly
    // "bottom-up".
    header.height = bottomUp ? f.height : -f.height;
    return true;
}

HDC wingCreateDC()
{
    return createCompatibleDC(nullptr);
}

HBITMAP wingCreateBitmap(HDC dc, const WinGBitmapHeader& header, const RgbQuad* colors, uint8_t** bits)
{
    // Cleared before the checks so that a refused header leaves the caller null, not a stale
    // pointer.
    if (bits)
        *bits = nullptr;
    // INT32_MIN is refused because negating it below would overflow; dc is only tested for null.
    if (!dc || header.bitCount != 8 || header.planes != 1 || header.compression != 0 || header.width < 1 ||
        header.height == 0 || header.height == INT32_MIN)
        return nullptr;
    const bool topDown = header.height < 0;
    HBITMAP bitmap = createDIBitmap8(header.width, topDown ? -header.height : header.height, topDown, colors);
    if (bitmap && bits)
        *bits = bitmapBits(bitmap);
    return bitmap;
}

uint32_t wingSetDIBColorTable(HDC dc, uint32_t first, uint32_t count, const RgbQuad* colors)
{
    // Acts on whichever bitmap is selected at the time of the call.
    return setBitmapColors(getSelectedBitmap(dc), first, count, colors);
}

bool wingBitBlt(HDC dst, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t srcX, int32_t srcY)
{
    return bitBlt(dst, x, y, width, height, src, srcX, srcY, SRCCOPY);
}

} // namespace host
