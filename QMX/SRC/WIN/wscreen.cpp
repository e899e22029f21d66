// WSCREEN: the screen buffer's set-up and release, and its copies to the
// window and within itself.
#include "wscreen.h"

#include "qmxtypes.h"
#include "wapplic.h"
#include "wdibutil.h"
#include "wdrawrle.h"

#include "host/drawing/rop.h"
#include "host/system/ini.h"
#include "host/system/screen.h"
#include "host/ui/window.h"

#include <algorithm>
#include <cstring>

// Holds the off-screen picture and moves parts of it to the window. InitVScreen settles on a
// backing, WinG first, then a device bitmap, with the DIB to fall back on, and records the choice
// in gUseWING and gUseDib. The copying and row functions branch on these flags, so InitVScreen has
// to run before them. WinG rows are reached through gBitPtr and gOrientation, DIB rows through
// gDib.
int16_t gUseWING;
int16_t gUseDib;
int16_t gDevBmp;
int16_t gBitBltFlag;
int16_t gNumColors;
int16_t gBitsPixel;
int16_t gOrientation;
uint8_t* gBitPtr;
host::HDC hVScreenDC;
host::HBITMAP hVScreen;
host::HBITMAP hVScreenOld;
host::HDC hScrnDC;
HGLOBAL gDib;
BITMAPINFO256 BitmapInfo;

namespace {

constexpr int16_t kTopDown = -1;
constexpr int16_t kBottomUp = 0;

// WinG's library was loaded by InitWinG.
bool wingLoaded;

// The profile switches that ask for the DIB in place of a device bitmap.
bool profileAsksForDib()
{
    if (host::getPrivateProfileInt("display", "devbmp", 0, "system.ini") != 0)
        return true;
    char value[4] = {};
    host::getProfileString("mach", "devicebitmap", "off", value, sizeof value);
    // The second letter tells "on" from "off", in either case; the four bytes of value just hold
    // "off" and its terminator.
    return value[1] == 'n' || value[1] == 'N';
}

// The WinG bitmap in the recommended layout, forced to 8 bits and 640
// pixels wide, with the palette's colours; false when it cannot be made.
bool createWinGBuffer()
{
    host::WinGBitmapHeader header;
    host::wingRecommendDIBFormat(header);
    header.bitCount = 8;
    header.compression = 0;
    header.width = kScreenWidth;
    // A negative height means rows stored from the top down. The recommended sign is kept, and
    // WinGRows later works out row addresses from gOrientation.
    if (header.height < 0) {
        gOrientation = kTopDown;
        header.height = -kScreenHeight;
    } else {
        gOrientation = kBottomUp;
        header.height = kScreenHeight;
    }
    BitmapInfo.bmiHeader = header;
    for (int i = 0; i < 256; ++i) {
        const host::PaletteEntry& e = gPalTable.palPalEntry[i];
        BitmapInfo.bmiColors[i] = host::RgbQuad{e.blue, e.green, e.red, 0};
    }
    hVScreenDC = host::wingCreateDC();
    uint8_t* bits = nullptr;
    hVScreen = host::wingCreateBitmap(hVScreenDC, header, BitmapInfo.bmiColors, &bits);
    if (!hVScreen) {
        host::deleteDC(hVScreenDC);
        hVScreenDC = nullptr;
        return false;
    }
    hVScreenOld = host::selectBitmap(hVScreenDC, hVScreen);
    gBitPtr = bits;
    return true;
}

// A bitmap in the screen's format gives no pointer to its pixels: it is
// made, found wanting and released again.
void tryDeviceBitmap()
{
    hVScreenDC = host::createCompatibleDC(hScrnDC);
    hVScreen = host::createCompatibleBitmap(hScrnDC, kScreenWidth, kScreenHeight);
    if (hVScreen) {
        hVScreenOld = host::selectBitmap(hVScreenDC, hVScreen);
        gBitPtr = GetBitmapPtr(hVScreen);
    }
    // GetBitmapPtr returns null, so this branch runs and the DIB takes over. The old bitmap is
    // selected back first because GDI does not delete a bitmap that a DC still holds.
    if (!gBitPtr) {
        if (hVScreen) {
            host::selectBitmap(hVScreenDC, hVScreenOld);
            host::deleteBitmap(hVScreen);
        }
        host::deleteDC(hVScreenDC);
        hVScreen = nullptr;
        hVScreenOld = nullptr;
        hVScreenDC = nullptr;
        gUseDib = 1;
    }
}

} // namespace

void InitWinG()
{
    if (!CheckWINGDLL() || !host::wingLoadLibrary()) {
        gUseWING = 0;
        return;
    }
    wingLoaded = true;
}

int16_t InitVScreen()
{
    const host::ScreenFormat screen = host::screenFormat();
    gBitsPixel = int16_t(screen.bitsPerPixel);
    // Has to come before createWinGBuffer, which copies gPalTable's entries into the bitmap's
    // colour table.
    InitPalette();

    gBitPtr = nullptr;
    gDib = nullptr;
    hVScreenDC = nullptr;
    hVScreen = nullptr;
    hVScreenOld = nullptr;
    if (gUseWING)
        InitWinG();
    hScrnDC = host::getDC(gWnd);

    if (gUseWING && !createWinGBuffer()) {
        host::wingFreeLibrary();
        wingLoaded = false;
        gUseWING = 0;
    }
    if (gDevBmp && !gUseWING)
        gUseDib = 1;
    // A device bitmap is tried only on a single-plane 8-bit screen with neither profile switch
    // set; a 16-bit screen, for instance, goes straight to the DIB.
    if (!gUseDib && !gUseWING &&
        (profileAsksForDib() || screen.planes != 1 || screen.bitsPerPixel != 8))
        gUseDib = 1;
    if (!gUseDib && !gUseWING)
        tryDeviceBitmap();
    if (gUseDib)
        gDib = CreateDib(8, kScreenWidth, kScreenHeight);

    const host::RECT client = host::getClientRect(gWnd);
    // Centres the stage in the client area. A window smaller than the stage makes the offsets
    // negative: a client 40 pixels narrower gives gXOffset -20.
    gXOffset = int16_t((client.right - kStageWidth) / 2);
    gYOffset = int16_t((client.bottom - kStageHeight) / 2);
    EraseOffScreen();
    return 1;
}

void TermVScreen()
{
    // Runs while hScrnDC is still held, since it selects the old palette back into that DC.
    CleanUpPalette();
    gBitPtr = nullptr;
    DisposeDib(gDib);
    gDib = nullptr;
    if (hVScreenDC) {
        if (hVScreenOld)
            host::selectBitmap(hVScreenDC, hVScreenOld);
        host::deleteBitmap(hVScreen);
        host::deleteDC(hVScreenDC);
    }
    hVScreen = nullptr;
    hVScreenOld = nullptr;
    hVScreenDC = nullptr;
    if (hScrnDC)
        host::releaseDC(gWnd, hScrnDC);
    hScrnDC = nullptr;
    if (wingLoaded) {
        host::wingFreeLibrary();
        wingLoaded = false;
    }
}

void EraseOffScreen()
{
    xSolidBox(FRAME{0, 0, kStageWidth, kStageHeight}, 255);
}

// Draws nothing itself: it marks the rectangle invalid, without erasing the background, and
// updateWindow has the window paint it at once. xCopy2Screen is the direct way.
void Copy2Screen(int16_t x, int16_t y, int16_t width, int16_t height)
{
    if (width <= 0 || height <= 0 || !gWnd)
        return;
    host::RECT r{x + gXOffset, y + gYOffset, x + gXOffset + width, y + gYOffset + height};
    if (r.top < 0)
        r.top = 0;
    host::invalidateRect(gWnd, &r, false);
    host::updateWindow(gWnd);
}

void xCopy2Screen(int16_t x, int16_t y, int16_t width, int16_t height)
{
    if (!hScrnDC)
        return;
    const int16_t atX = int16_t(x + gXOffset);
    const int16_t atY = int16_t(y + gYOffset);
    if (gUseWING && gBitPtr)
        host::wingBitBlt(hScrnDC, atX, atY, width, height, hVScreenDC, x, y);
    else if (gUseDib)
        DibBlt(hScrnDC, atX, atY, width, height, gDib, x, y, host::SRCCOPY);
    else if (hVScreenDC)
        host::bitBlt(hScrnDC, atX, atY, width, height, hVScreenDC, x, y, host::SRCCOPY);
}

void CopyArea(int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY)
{
    if (gUseWING)
        WINGTransBlt(srcX, srcY, width, height, dstX, dstY);
    else if (gUseDib)
        TransBlt(gDib, srcX, srcY, width, height, dstX, dstY);
    else if (hVScreenDC)
        host::bitBlt(hVScreenDC, dstX, dstY, width, height, hVScreenDC, srcX, srcY, host::SRCCOPY);
}

uint8_t* GetBitmapPtr(host::HBITMAP)
{
    return nullptr;
}

void SetBitmapLoc() {}

VSCREENROWS WinGRows()
{
    VSCREENROWS rows;
    if (!gBitPtr)
        return rows;
    const bool topDown = gOrientation == kTopDown;
    rows.row0 = topDown ? gBitPtr : gBitPtr + std::ptrdiff_t(kScreenWidth) * (kScreenHeight - 1);
    rows.pitch = topDown ? kScreenWidth : -kScreenWidth;
    return rows;
}

VSCREENROWS LockVScreen()
{
    if (gUseWING && gBitPtr)
        return WinGRows();
    if (!gUseDib || !gDib)
        return VSCREENROWS();
    int32_t width = 0;
    int32_t height = 0;
    const VSCREENROWS rows = DibRows(gDib, width, height);
    // A DIB of another size yields empty rows, so a caller that finds row0 set can count on the
    // full screen size.
    return width == kScreenWidth && height == kScreenHeight ? rows : VSCREENROWS();
}

// Repeats LockVScreen's conditions, so that the WinG buffer, which was not locked, is left alone.
// gUseWING, gUseDib and gDib must not change between the two calls.
void UnlockVScreen()
{
    if (!(gUseWING && gBitPtr) && gUseDib && gDib)
        xUnlockResource(gDib);
}

void CopyBlockRows(const VSCREENROWS& rows, int32_t bufferWidth, int32_t bufferHeight, int32_t srcX,
                   int32_t srcY, int32_t width, int32_t height, int32_t dstX, int32_t dstY)
{
    if (!rows.row0)
        return;
    // Source and destination lose the same strip, so that they stay matched. With srcX -3, dstX 2
    // and width 10, skipX is 3: 7 columns are copied from column 0 to column 5.
    const int32_t skipX = std::max({0, -srcX, -dstX});
    const int32_t skipY = std::max({0, -srcY, -dstY});
    srcX += skipX;
    dstX += skipX;
    width -= skipX;
    srcY += skipY;
    dstY += skipY;
    height -= skipY;
    width = std::min({width, bufferWidth - srcX, bufferWidth - dstX});
    height = std::min({height, bufferHeight - srcY, bufferHeight - dstY});
    if (width < 1 || height < 1)
        return;
    for (int32_t r = 0; r < height; ++r)
        std::memmove(rows.row(dstY + r) + dstX, rows.row(srcY + r) + srcX, size_t(width));
}
