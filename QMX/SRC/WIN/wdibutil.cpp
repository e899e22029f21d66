// WDIBUTIL: the screen buffer as a packed device-independent bitmap.
#include "wdibutil.h"

#include "wscreen.h"

#include "formats/bytes.h"
#include "host/system/eventlog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Builds the screen buffer as one memory block, a 40-byte header, a colour table and bottom-up
// pixel rows, and copies from it. CreateDib records the layout in these globals, and DibBlt relies
// on biHeight, so they describe the bitmap created last. TransBlt goes through DibRows, which
// reads and checks the block's own header instead.
int16_t biBitCount;
int16_t biClrUsed;
int16_t biHdrSize;
int16_t biRowByte;
uint32_t biImgSize;
int16_t biHeight;

namespace {

void put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Low byte first, as the header needs on any machine: 40 becomes 28 00 00 00 in hex.
void put32(uint8_t* p, uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

} // namespace

HGLOBAL CreateDib(int16_t bits, int16_t width, int16_t height)
{
    // The identity table is written even when the arguments are refused below.
    for (int i = 0; i < 256; ++i)
        gColorTable[i] = uint8_t(i);
    if (bits < 1)
        bits = 8;
    if (width < 1 || height < 1 || bits > 8)
        return nullptr;
    biBitCount = bits;
    biClrUsed = int16_t(1 << bits);
    // Four bytes are reserved per colour, 1064 in all for 8 bits; DibRows finds the pixels by the
    // same count.
    biHdrSize = int16_t(kDibInfoSize + 4 * biClrUsed);
    // Rows are padded to four bytes: 638 pixels of 8 bits give 5135 / 32 = 160, times 4 = 640.
    biRowByte = int16_t((bits * width + 31) / 32 * 4);
    biImgSize = uint32_t(biRowByte) * uint32_t(height);
    biHeight = height;

    HGLOBAL dib = xGlobalAlloc(uint32_t(biHdrSize) + biImgSize);
    auto* p = static_cast<uint8_t*>(xLockResource(dib));
    if (!p)
        return nullptr;
    std::memset(p, 0, uint32_t(biHdrSize) + biImgSize);
    put32(p, kDibInfoSize);
    put32(p + 4, uint32_t(width));
    put32(p + 8, uint32_t(height));
    put16(p + 12, 1);
    put16(p + 14, uint32_t(bits));
    put32(p + 16, 0);
    put32(p + 20, biImgSize);
    put32(p + 32, uint32_t(biClrUsed));
    // A palette-relative bitmap: its colours are the palette's indices.
    for (int i = 0; i < biClrUsed; ++i)
        put16(p + kDibInfoSize + 2 * i, uint32_t(i));
    xUnlockResource(dib);
    return dib;
}

void DisposeDib(HGLOBAL dib)
{
    if (dib)
        xGlobalFree(dib);
}

// Gives top-down access to an 8-bit uncompressed bitmap, or empty rows and zero sizes if a check
// fails. The block stays locked because the rows point into it; TransBlt unlocks it after copying.
VSCREENROWS DibRows(HGLOBAL dib, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    auto* p = static_cast<uint8_t*>(xLockResource(dib));
    const uint32_t size = xSizeResource(dib);
    if (!p || size < kDibInfoSize)
        return VSCREENROWS();
    // The first 40 bytes are held: every field read below is there.
    const formats::ByteView info{p, kDibInfoSize};
    const uint32_t header = *formats::readU32(info, 0);
    const int32_t w = int32_t(*formats::readU32(info, 4));
    const int32_t h = int32_t(*formats::readU32(info, 8));
    const uint32_t colors = *formats::readU32(info, 32);
    if (header < kDibInfoSize || *formats::readU16(info, 14) != 8 || *formats::readU32(info, 16) != 0 || w < 1 ||
        h < 1 || colors > 256)
        return VSCREENROWS();
    // Worked out in 64 bits so that a large width or height cannot wrap round and pass the size
    // check.
    const uint64_t pitch = (uint64_t(w) * 8 + 31) / 32 * 4;
    const uint64_t pixels = uint64_t(header) + uint64_t(colors ? colors : 256) * 4;
    if (pixels + pitch * uint64_t(h) > size)
        return VSCREENROWS();
    width = w;
    height = h;
    VSCREENROWS rows;
    // The top row is stored last, hence the negative pitch: with 480 rows of 640 bytes, row 0
    // starts 306560 bytes into the pixels.
    rows.row0 = p + pixels + pitch * uint64_t(h - 1);
    rows.pitch = -std::ptrdiff_t(pitch);
    return rows;
}

void DibBlt(host::HDC context, int16_t x, int16_t y, int16_t width, int16_t height, HGLOBAL dib, int16_t srcX,
            int16_t srcY, uint32_t rop)
{
    // Without a bitmap the area is filled by rop, which is not used otherwise.
    if (!dib) {
        host::patBlt(context, x, y, width, height, rop);
        return;
    }
    const auto* p = static_cast<const uint8_t*>(xLockResource(dib));
    // The source row is counted from the bottom: height 100 at srcY 50 of 480 rows starts at 330.
    const int result = host::setDIBitsToDevice(context, x, y, width, height, srcX, biHeight - height - srcY, p,
                                               xSizeResource(dib), host::DIB_PAL_COLORS);
    xUnlockResource(dib);
    if (result != host::GDI_ERROR)
        return;
    // Reported once: a window that cannot be drawn on fails every paint.
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    host::logEvent("error", "the screen buffer could not be copied to the window");
    std::fprintf(stderr, "the screen buffer could not be copied to the window\n");
}

void TransBlt(HGLOBAL dib, int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY)
{
    int32_t w = 0;
    int32_t h = 0;
    const VSCREENROWS rows = DibRows(dib, w, h);
    if (rows.row0)
        CopyBlockRows(rows, w, h, srcX, srcY, width, height, dstX, dstY);
    xUnlockResource(dib);
}
