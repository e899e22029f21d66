// WSCREEN: printing an area of the working screen: the area the print mode
// chooses, the 8-bit picture of it in the palette's colours, and its size
// and place on the page.
#include "wscreen.h"

#include "animlist.h"
#include "qmxtrace.h"
#include "wapplic.h"
#include "wdibutil.h"
#include "wdrawrle.h"

#include "host/drawing/rop.h"
#include "host/print/dib_header.h"
#include "host/print/printer_dc.h"
#include "host/system/eventlog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The picture colour the remap makes the palette's white.
constexpr int16_t kWhite = 0;
constexpr int kColorTableSize = 256 * 4;
// The mode-6 object's place in the draw list, and the margin around it.
constexpr int kAroundObject = 5;
constexpr int32_t kObjectMargin = 44;
// Mode 5 leaves out objects with both sides below this, and indices from
// kSmallRightEnd on.
constexpr int32_t kSmallestSide = 14;
constexpr int kSmallRightEnd = 13;
constexpr int32_t kSmallRightMargin = 100;
constexpr int16_t kFigureObjects[] = {15, 14, 3, 13, 12, 11, 2, 10};

struct Area {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

int32_t heightLimitInches(int16_t mode)
{
    switch (mode) {
    case kPrintLeftFigure:
        return 4;
    case kPrintRightFigure:
        return 3;
    case kPrintSmallRight:
        return 5;
    default:
        return 10;
    }
}

// An object showing a cel, with its image's size.
bool drawable(const ACT& object)
{
    return object.anim && object.curr && object.curr->cel >= 0;
}

int32_t imageWidth(const ACT& object)
{
    return std::abs(object.curr->f.xR - object.curr->f.xL);
}

int32_t imageHeight(const ACT& object)
{
    return std::abs(object.curr->f.yB - object.curr->f.yT);
}

// The box around the objects redrawn so far.
struct Bounds {
    bool any = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    void redraw(const ACT& object)
    {
        AODrawCel(object.anim, object.curr->cel, object.curr->f.xL, object.curr->f.yT);
        const int32_t l = object.curr->f.xL;
        const int32_t t = object.curr->f.yT;
        const int32_t r = l + imageWidth(object);
        const int32_t b = t + imageHeight(object);
        left = any ? std::min(left, l) : l;
        top = any ? std::min(top, t) : t;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }

    Area area() const { return Area{left, top, right - left, bottom - top}; }
};

bool smallOnTheRight(int index, const Area& given)
{
    const ACT& object = gObject[index];
    if (index >= kSmallRightEnd || !drawable(object))
        return false;
    const int32_t w = imageWidth(object);
    const int32_t h = imageHeight(object);
    if (w < kSmallestSide && h < kSmallestSide)
        return false;
    return w <= given.width / 2 && h <= given.height / 2 &&
           object.curr->f.xL > given.width / 2 + kSmallRightMargin;
}

// Modes 2, 3 and 5: the given area goes white, the mode's objects are
// redrawn into it in order, and the area is their bounding box.
bool redrawFigure(int16_t mode, const Area& given, Area& area)
{
    xSolidBox(FRAME{int16_t(given.x), int16_t(given.y), int16_t(given.x + given.width),
                    int16_t(given.y + given.height)},
              kWhite);
    Bounds bounds;
    if (mode == kPrintSmallRight) {
        const int count = std::clamp<int>(aoCount, 0, kMaxObjects);
        for (int i = 0; i < count; ++i)
            if (i != 2 && i != 3 && smallOnTheRight(i, given))
                bounds.redraw(gObject[i]);
        for (int i : {2, 3})
            if (smallOnTheRight(i, given))
                bounds.redraw(gObject[i]);
    } else {
        const int32_t middle = given.width / 2;
        for (int16_t i : kFigureObjects) {
            const ACT& object = gObject[i];
            if (!drawable(object))
                continue;
            const int32_t left = object.curr->f.xL;
            if (mode == kPrintLeftFigure ? left < middle : left > middle)
                bounds.redraw(object);
        }
    }
    area = bounds.area();
    return bounds.any;
}

// Mode 6: the draw list's object 5 and a margin around its cel.
bool aroundObject(Area& area)
{
    if (gAnimCount <= kAroundObject || !gAnimList[kAroundObject])
        return false;
    const ACT& object = *gAnimList[kAroundObject];
    if (!object.anim || !object.curr)
        return false;
    area.x = object.curr->f.xL - kObjectMargin;
    area.y = object.curr->f.yT - kObjectMargin;
    area.width = GetFrameWidth(object.anim, object.curr->cel) + 2 * kObjectMargin;
    area.height = GetFrameHeight(object.anim, object.curr->cel) + 2 * kObjectMargin;
    return true;
}

bool chooseArea(int16_t mode, const Area& given, Area& area)
{
    switch (mode) {
    case kPrintLeftFigure:
    case kPrintRightFigure:
    case kPrintSmallRight:
        return redrawFigure(mode, given, area);
    case kPrintAroundObject:
        return aroundObject(area);
    default:
        area = given;
        return true;
    }
}

// The area limited to the stage; false when no pixel is left.
bool clipToStage(Area& area)
{
    const int32_t left = std::max(area.x, int32_t(0));
    const int32_t top = std::max(area.y, int32_t(0));
    const int32_t right = std::min(area.x + area.width, int32_t(kStageWidth));
    const int32_t bottom = std::min(area.y + area.height, int32_t(kStageHeight));
    if (right <= left || bottom <= top)
        return false;
    area = Area{left, top, right - left, bottom - top};
    return true;
}

// The packed picture handed to the printer and the part of it to print.
struct Picture {
    std::vector<uint8_t> block;
    int32_t sourceX = 0;
    int32_t sourceY = 0;   // from the bottom row, as the transfer counts it
    int32_t width = 0;
    int32_t height = 0;
};

void writeColors(uint8_t* out)
{
    for (const host::PaletteEntry& e : gPalTable.palPalEntry) {
        *out++ = e.blue;
        *out++ = e.green;
        *out++ = e.red;
        *out++ = 0;
    }
}

// The WinG buffer: a new bottom-up picture of the area, its width rounded
// up to a multiple of 4. Columns past the stage's right edge are white.
bool winGPicture(const Area& area, Picture& picture)
{
    const VSCREENROWS rows = WinGRows();
    if (!rows.row0)
        return false;
    const int32_t width = (area.width + 3) / 4 * 4;
    const int32_t onStage = std::min(width, int32_t(kStageWidth) - area.x);
    const size_t bits = kDibInfoSize + kColorTableSize;
    picture.block.assign(bits + size_t(width) * size_t(area.height), gColorTable[kWhite]);
    host::DibHeader header;
    header.width = width;
    header.height = area.height;
    header.bitCount = 8;
    header.sizeImage = uint32_t(width * area.height);
    header.clrUsed = header.clrImportant = 256;
    header.write(picture.block.data());
    writeColors(picture.block.data() + kDibInfoSize);
    for (int32_t r = 0; r < area.height; ++r)
        std::memcpy(picture.block.data() + bits + size_t(area.height - 1 - r) * size_t(width),
                    rows.row(area.y + r) + area.x, size_t(onStage));
    picture.sourceX = 0;
    picture.sourceY = 0;
    picture.width = width;
    picture.height = area.height;
    return true;
}

// The DIB buffer: its own header, the palette's colours and its pixels; the
// area is the part printed.
bool dibPicture(const Area& area, Picture& picture)
{
    int32_t width = 0;
    int32_t height = 0;
    const VSCREENROWS rows = DibRows(gDib, width, height);
    bool made = false;
    if (rows.row0) {
        const size_t pitch = size_t(host::PixelBuffer::rowPitch(width, 8));
        const size_t bits = kDibInfoSize + kColorTableSize;
        picture.block.assign(bits + pitch * size_t(height), 0);
        std::memcpy(picture.block.data(), xLockResource(gDib), kDibInfoSize);
        xUnlockResource(gDib);
        writeColors(picture.block.data() + kDibInfoSize);
        for (int32_t r = 0; r < height; ++r)
            std::memcpy(picture.block.data() + bits + size_t(height - 1 - r) * pitch, rows.row(r), size_t(width));
        picture.sourceX = area.x;
        picture.sourceY = height - area.y - area.height;
        picture.width = area.width;
        picture.height = area.height;
        made = true;
    }
    xUnlockResource(gDib);
    return made;
}

} // namespace

bool xCopy2Printer(host::PrinterDC* printer, int16_t mode, int16_t x, int16_t y, int16_t width, int16_t height)
{
    if (!printer)
        return false;
    Area area;
    // The event log shows which part of the stage a print took.
    const std::string part = "part " + std::to_string(mode);
    if (!chooseArea(mode, Area{x, y, width, height}, area) || !clipToStage(area)) {
        host::logEvent("print", part + " nothing");
        return false;
    }
    const std::string chosen = std::to_string(area.x) + " " + std::to_string(area.y) + " " +
                               std::to_string(area.width) + " " + std::to_string(area.height);
    host::logEvent("print", part + " area " + chosen);
    if (QMXTracing())
        QMXTrace("xCopy2Printer area " + chosen);

    Picture picture;
    const bool made = gUseWING && gBitPtr ? winGPicture(area, picture) : gUseDib && gDib && dibPicture(area, picture);
    if (!made)
        return false;

    const int32_t pageWidth = printer->getDeviceCaps(host::HORZRES);
    const int32_t pageHeight = printer->getDeviceCaps(host::VERTRES);
    const double scale = std::min(double(pageWidth) / picture.width, double(pageHeight) / picture.height) * 0.9;
    int32_t printedWidth = int32_t(picture.width * scale);
    int32_t printedHeight = int32_t(picture.height * scale);
    const int32_t dpi = printer->getDeviceCaps(host::LOGPIXELSY);
    const int32_t limit = heightLimitInches(mode);
    if (dpi > 0 && printedHeight / dpi > limit) {
        printedWidth = int32_t(int64_t(printedWidth) * (dpi * limit) / printedHeight);
        printedHeight = dpi * limit;
    }
    const int32_t left = int32_t((pageWidth - printedWidth) * 0.5);
    const int32_t top = int32_t((pageHeight - printedHeight) * 0.5);

    host::HPALETTE previous = printer->selectPalette(gPalette);
    const int rows = printer->stretchDIBits(left, top, printedWidth, printedHeight, picture.sourceX,
                                            picture.sourceY, picture.width, picture.height, picture.block.data(),
                                            picture.block.size(), host::DIB_RGB_COLORS, host::SRCCOPY);
    printer->selectPalette(previous);
    return rows != host::GDI_ERROR;
}
