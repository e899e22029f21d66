#pragma once
// WSCREEN: the screen buffer, one 8-bit 640 x 960 buffer: rows 0 to 479 are
// the working screen the window shows, rows 480 to 959 a clean copy of the
// background. Its kind is chosen once at start-up: a WinG bitmap, a
// device-independent bitmap (wdibutil.h), or a device bitmap, which gives no
// pointer to its pixels and so gives way to the DIB. Also the palette built
// from QVGB resources and the colour remap every picture goes through.
#include "wresfile.h"

#include "host/drawing/color.h"
#include "host/ui/legacy_dc.h"
#include "host/ui/wing.h"

#include <cstddef>
#include <cstdint>

namespace host {
class PrinterDC;
}

constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 960;
// The background half starts here.
constexpr int16_t kBackgroundTop = 480;

// Buffer kind.
extern int16_t gUseWING;
extern int16_t gUseDib;
extern int16_t gDevBmp;
extern int16_t gBitBltFlag;
// 256 on a palette display of 256 colours, else 0.
extern int16_t gNumColors;
extern int16_t gBitsPixel;
// WinG layout: -1 top-down, 0 bottom-up.
extern int16_t gOrientation;
extern uint8_t* gBitPtr;
extern host::HDC hVScreenDC;
extern host::HBITMAP hVScreen;
extern host::HBITMAP hVScreenOld;
extern host::HDC hScrnDC;
extern HGLOBAL gDib;

// The logical palette as the system's palette call takes it.
struct LOGPALETTE {
    uint16_t palVersion;
    uint16_t palNumEntries;
    host::PaletteEntry palPalEntry[256];
};
extern LOGPALETTE gPalTable;
extern host::HPALETTE gPalette;
extern host::HPALETTE gOldPal;
// Picture colour index -> buffer colour index.
extern uint8_t gColorTable[256];
// The WinG bitmap's header and colours.
struct BITMAPINFO256 {
    host::WinGBitmapHeader bmiHeader;
    host::RgbQuad bmiColors[256];
};
extern BITMAPINFO256 BitmapInfo;

// Palette numbers whose slots 10 to 15 keep their own colours.
constexpr int16_t kOpeningPalette = 30100;
constexpr int16_t kTitlePalette = 30600;

// Always 1.
int16_t InitVScreen();
void TermVScreen();
void InitPalette();
void SetupPalette(int16_t number);
void CleanUpPalette();
// The working screen in colour 255, which the remap makes black.
void EraseOffScreen();
// Shows that part of the working screen in the window now.
void Copy2Screen(int16_t x, int16_t y, int16_t width, int16_t height);
// Copies that part of the working screen to the window's stage.
void xCopy2Screen(int16_t x, int16_t y, int16_t width, int16_t height);
// Copies a block inside the buffer, top row first.
void CopyArea(int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY);
// No pointer: the library draws only into the WinG bitmap or the DIB.
uint8_t* GetBitmapPtr(host::HBITMAP bitmap);
void SetBitmapLoc();
void InitWinG();

// The buffer's rows while it is locked: row r starts at row0 + r * pitch.
struct VSCREENROWS {
    uint8_t* row0 = nullptr;
    std::ptrdiff_t pitch = 0;
    uint8_t* row(int r) const { return row0 + r * pitch; }
};
// Locks the buffer (the WinG bitmap, else the DIB's memory); no rows when
// there is no buffer. Every lock is followed by an unlock.
VSCREENROWS LockVScreen();
void UnlockVScreen();
// The WinG bitmap's rows (none without its pixel pointer).
VSCREENROWS WinGRows();
// Copies a block between rows of a buffer of the given size, top row first;
// the parts of the source or the destination outside the buffer are left
// out (the other block loses the same rows and columns).
void CopyBlockRows(const VSCREENROWS& rows, int32_t bufferWidth, int32_t bufferHeight, int32_t srcX,
                   int32_t srcY, int32_t width, int32_t height, int32_t dstX, int32_t dstY);

// Print modes of xCopy2Printer: what is printed, and the printed height's
// limit in inches.
enum : int16_t {
    kPrintStage = 0,        // the given area (10)
    kPrintLeftFigure = 2,   // the figure of objects 15 to 10, 3 and 2 left of the middle (4)
    kPrintRightFigure = 3,  // the same objects right of the middle (3)
    kPrintSmallRight = 5,   // small and middle-sized objects on the right (5)
    kPrintAroundObject = 6, // draw-list object 5 with a 44-pixel margin (10)
};
// Prints the mode's area of the given area of the working screen on the
// printer's open page: as an 8-bit picture in gPalTable's colours, fitted to
// nine tenths of the printable page, held to the mode's height and centred.
// The figure modes first fill the given area with white and redraw their
// objects into it, and leave the screen so. The area is limited to the
// stage; false, with nothing printed, when no pixel of it remains (or the
// object modes find no object) or the printer refuses the picture.
bool xCopy2Printer(host::PrinterDC* printer, int16_t mode, int16_t x, int16_t y, int16_t width, int16_t height);
