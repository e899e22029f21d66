// The canvas base: colours and palette, transfers between canvases, bitmaps,
// shapes and lines.
#include "omcanvs.h"

#include <cstring>
#include <optional>

#include "host/drawing/blit.h"
#include "host/drawing/shapes.h"
#include "omapp.h"
#include "omdebug.h"
#include "omutil.h"

namespace {

// Draws on a canvas and copies between canvases, with colours resolved through a 256-entry palette
// the canvas keeps. Colours pass through getDeviceColor before they reach the host's drawing
// calls. Shape and bitmap drawing is bracketed by beginDraw and endDraw, while blt brackets source
// and destination with beginBlit and endBlit and then picks either a direct memory copy or
// transfer. transfer and drawGlyphBits open nothing themselves, so the device must already be
// there when they run. Canvas kinds are told apart by comparing class names, and the static casts
// in blt depend on those names being exact.
bool isMemCanvas(OMCanvas* canvas)
{
    return std::strcmp(canvas->className(), "OMMemCanvas") == 0;
}

// Clips a rectangle pair to bounds: the first rectangle is cut to the
// bounds, the second moves by the same change of its top-left corner and
// takes the cut size. Nothing left: both become the empty rectangle.
void clipPair(OMRect& clipped, OMRect& follower, const OMRect& bounds)
{
    // A pair emptied by an earlier clip stays empty, so blt can clip several times in a row and
    // test the result once.
    if (!clipped.isSet() || !follower.isSet())
        return;
    OMRect cut = clipped & bounds;
    if (!cut.isSet()) {
        clipped = OMEmptyRect;
        follower = OMEmptyRect;
        return;
    }
    // With clipped starting at -5, 20 wide, and follower at 10, bounds from 0 leave 0 to 15;
    // follower moves by 5 to start at 15 and is 15 wide. The offset needs the old corner, so
    // clipped is overwritten last.
    const int32_t left = follower.left() + (cut.left() - clipped.left());
    const int32_t top = follower.top() + (cut.top() - clipped.top());
    follower.set(left, top, left + cut.width(), top + cut.height());
    clipped = cut;
}

uint8_t highByte(uint16_t component)
{
    return uint8_t(component >> 8);
}

} // namespace

OMCanvas::OMCanvas(int depth)
    : depth_(depth), backgroundColor_(0xFFFF, 0xFFFF, 0xFFFF), font_(nullptr), defaultFont_(nullptr)
{
    // The checks come before the font and palette set-up, which ask the application for its screen
    // and system colours.
    if (!OMApp::isInitialized())
        OMDebugFatal("OMCanvas::OMCanvas - global instances of OMCanvas are not allowed!");
    if (!OMApp::getApp())
        OMDebugFatal("OMCanvas::OMCanvas - must have an OMApp instance before creating an OMCanvas!");
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        OMDebugFatal("OMCanvas::OMCanvas - canvases can only be 8, 16, 24 or 32 bit!");
    // Kept apart from font_, so the destructor frees the font made here even when another one is
    // current.
    defaultFont_ = createDefaultFont();
    font_ = defaultFont_;
    OMColor system[256];
    getSystemColors(system);
    // The first and last ten entries are the system's fixed colours. The 236 between them carry
    // PC_RESERVED, which marks them as changeable and keeps other palettes from matching their
    // colours to them.
    for (int i = 0; i < 256; ++i) {
        palette_[i] = host::PaletteEntry{highByte(system[i].getRed()), highByte(system[i].getGreen()),
                                         highByte(system[i].getBlue()),
                                         uint8_t(i >= 10 && i < 246 ? host::PC_RESERVED : 0)};
    }
}

OMCanvas::~OMCanvas()
{
    deleteDefaultFont(defaultFont_);
}

// Fills all 256 slots of the caller's array; 10 to 245 get a default colour since the system fixes
// just the two ends.
void OMCanvas::getSystemColors(OMColor* colors)
{
    host::PaletteEntry system[256];
    host::getSystemPaletteEntries(0, 256, system);
    const OMApp* app = OMApp::getApp();
    const bool fromScreen = (!app || app->getScreen() == 0) && getColorDepth() == 8;
    for (int i = 0; i < 256; ++i) {
        // Components are 16 bits wide, so an 8-bit value moves to the high byte: 0x80 becomes
        // 0x8000.
        if (i >= 10 && i < 246)
            colors[i] = OMColor();
        else
            colors[i] = OMColor(uint16_t(system[i].red << 8), uint16_t(system[i].green << 8),
                                uint16_t(system[i].blue << 8));
    }
    // The fixed table keeps white at full strength.
    if (!fromScreen)
        colors[255] = OMColor(0xFFFF, 0xFFFF, 0xFFFF);
}

// Index -1 marks a colour given by its components; other negative indexes have no device colour
// and give CLR_INVALID. An index from 0 up is a palette slot: at 8 bits it is passed on as an
// index, while deeper canvases look up its red, green and blue, and refuse indexes above 255.
host::ColorRef OMCanvas::getDeviceColor(const OMColor& color) const
{
    const int32_t index = color.getIndex();
    if (index == -1)
        return host::PALETTERGB(highByte(color.getRed()), highByte(color.getGreen()), highByte(color.getBlue()));
    if (index < 0)
        return host::CLR_INVALID;
    if (depth_ > 8) {
        if (index > 255)
            return host::CLR_INVALID;
        const host::PaletteEntry& e = palette_[index];
        return host::PALETTERGB(e.red, e.green, e.blue);
    }
    return host::PALETTEINDEX(uint16_t(index));
}

void OMCanvas::clear(const OMColor& color)
{
    // Stored before any early return, so the background colour changes even if nothing is painted.
    // Index -2 records the colour and leaves the pixels alone.
    backgroundColor_ = color;
    if (color.getIndex() == -2)
        return;
    if (!beginDraw())
        return;
    host::fillRect(*device_, host::RegionRect{0, 0, getWidth(), getHeight()}, getDeviceColor(color), deviceClip_);
    endDraw();
}

void OMCanvas::getPalette(OMColor* colors) const
{
    for (int i = 0; i < 256; ++i)
        colors[i] = getPaletteEntry(i);
}

OMColor OMCanvas::getPaletteEntry(int index) const
{
    if (index < 0 || index > 255) {
        OMDebugError("OMCanvas::getPaletteEntry - index must be between 0 and 255!");
        return OMColor();
    }
    const host::PaletteEntry& e = palette_[index];
    return OMColor(uint16_t(e.red << 8), uint16_t(e.green << 8), uint16_t(e.blue << 8));
}

// Reads colors[10] to colors[245]; the caller's values at both ends are ignored in favour of the
// system colours. The whole table is built locally, then copied to palette_ and applied to the
// canvas.
void OMCanvas::setPalette(const OMColor* colors)
{
    OMColor system[256];
    getSystemColors(system);
    host::PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i) {
        if (i < 10 || i >= 246) {
            entries[i] = host::PaletteEntry{highByte(system[i].getRed()), highByte(system[i].getGreen()),
                                            highByte(system[i].getBlue()), 0};
            continue;
        }
        // The low byte of each component is dropped before the black and white test, so 0x00FF in
        // all three counts as black and becomes 1, 1, 1.
        uint8_t r = highByte(colors[i].getRed()), g = highByte(colors[i].getGreen()),
                b = highByte(colors[i].getBlue());
        // Never the same as the fixed black and white.
        if (r == 0 && g == 0 && b == 0)
            r = g = b = 1;
        else if (r == 255 && g == 255 && b == 255)
            r = g = b = 254;
        entries[i] = host::PaletteEntry{r, g, b, host::PC_RESERVED};
    }
    std::memcpy(palette_, entries, sizeof palette_);
    // Comes after palette_ holds the new entries and before they are applied.
    noteDrawing();
    applyPalette(palette_);
}

// Translates the colour to the raw pixel value at this depth, which keyed copies from this canvas
// compare against. The value -1 means no transparent colour, and is the result for a colour with
// no device form.
void OMCanvas::setTransparentColor(const OMColor& color)
{
    transparentColor_ = color;
    const host::ColorRef device = getDeviceColor(color);
    if (device == host::CLR_INVALID) {
        transparentPixel_ = -1;
        return;
    }
    const uint8_t r = host::colorRed(device), g = host::colorGreen(device), b = host::colorBlue(device);
    switch (depth_) {
    case 8:
        if (host::isPaletteIndex(device)) {
            // The low 16 bits of the device colour hold the index. An index such as 300 has no
            // slot in a 256-entry palette, so it turns keying off.
            transparentPixel_ = int32_t(device & 0xFFFF) < 256 ? int32_t(device & 0xFFFF) : -1;
        } else {
            // A colour given by components has no slot of its own, so the closest palette entry
            // stands for it. The search takes RgbQuad, so the entries are rearranged first.
            host::RgbQuad table[256];
            for (int i = 0; i < 256; ++i)
                table[i] = host::RgbQuad{palette_[i].blue, palette_[i].green, palette_[i].red, 0};
            transparentPixel_ = host::nearestIndex(table, 256, r, g, b);
        }
        break;
    case 16:
        // Five bits per component: pure red, 255, gives 31 << 10 = 0x7C00, the red mask
        // getPixelMasks reports for 16 bits.
        transparentPixel_ = int32_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    case 24:
    case 32:
        transparentPixel_ = int32_t((uint32_t(r) << 16) | (uint32_t(g) << 8) | b);
        break;
    default:
        transparentPixel_ = -1;
        break;
    }
}

// All three masks stay 0 for a canvas that isn't a memory canvas and for 8 bits, where pixels are
// indexes without colour fields.
void OMCanvas::getPixelMasks(uint32_t& red, uint32_t& green, uint32_t& blue)
{
    red = green = blue = 0;
    if (!isMemCanvas(this))
        return;
    if (depth_ == 16) {
        red = 0x7C00;
        green = 0x03E0;
        blue = 0x001F;
    } else if (depth_ == 24 || depth_ == 32) {
        red = 0xFF0000;
        green = 0x00FF00;
        blue = 0x0000FF;
    }
}

// Copies a rectangle after cutting it to what both canvases have, moving the two corners together
// so that pixels keep their places. The low 24 bits of mode are the raster operation and
// OMCanvasTransparentBlt asks for keying. The clip argument narrows the canvas's own clip region
// and doesn't replace it.
void OMCanvas::blt(OMCanvas* source, int32_t sx, int32_t sy, int32_t width, int32_t height, int32_t dx, int32_t dy,
                   uint32_t mode, const OMRegion* clip)
{
    if (!source)
        return;
    // An 8-bit destination takes 8-bit sources only; a deeper destination accepts an 8-bit source.
    if ((depth_ == 8 && source->depth_ != 8) || depth_ < 8) {
        OMDebugError("OMCanvas::blt - blt'ing from a 16/24/32 bit canvas\nto an 8 bit canvas is not allowed!");
        return;
    }
    if (width <= 0 || height <= 0)
        return;
    OMRect sourceRect(sx, sy, sx + width, sy + height);
    OMRect destinationRect(dx, dy, dx + width, dy + height);
    // A window canvas's bounds are its client area, which its surface is.
    clipPair(sourceRect, destinationRect, OMRect(0, 0, source->getWidth(), source->getHeight()));
    // Only what a window shows can be read from it.
    if (std::strcmp(source->className(), "OMWndCanvas") == 0)
        clipPair(sourceRect, destinationRect, static_cast<OMWndCanvas*>(source)->getVisibleRect());
    // The roles swap here: the destination is cut and the source follows. Since clipPair empties
    // both, testing the destination afterwards covers the source as well.
    clipPair(destinationRect, sourceRect, OMRect(0, 0, getWidth(), getHeight()));
    if (!destinationRect.isSet())
        return;

    // The source is opened first, so the later exits that give up must close it before returning.
    if (!source->beginBlit(nullptr, false))
        return;
    OMRegion destinationClip;
    if (clip && clip->isSet() && clipRegion_.isSet()) {
        destinationClip = *clip;
        destinationClip &= clipRegion_;
        // Nothing in common: nothing to copy (an empty region would mean
        // no clipping at all).
        if (!destinationClip.isSet()) {
            source->endBlit();
            return;
        }
    } else if (clip && clip->isSet()) {
        destinationClip = *clip;
    } else if (clipRegion_.isSet()) {
        destinationClip = clipRegion_;
    }
    // A null region means no clipping; an unset one is turned into null here.
    if (!beginBlit(destinationClip.isSet() ? &destinationClip : nullptr, true)) {
        source->endBlit();
        return;
    }
    // Two memory canvases can have their bits copied directly; other pairs go through the host's
    // blit.
    if (isMemCanvas(this) && isMemCanvas(source)) {
        OMCanvasDIBToDIB(static_cast<OMMemCanvas*>(source), sourceRect, static_cast<OMMemCanvas*>(this),
                         destinationRect, mode, destinationClip.isSet() ? &destinationClip : nullptr);
    } else {
        transfer(source, sourceRect, destinationRect, mode);
    }
    endBlit();
    source->endBlit();
}

// Expects both canvases to be open for blitting, and does nothing if either has no device.
void OMCanvas::transfer(OMCanvas* source, const OMRect& sourceRect, const OMRect& destinationRect, uint32_t mode)
{
    if (!device_ || !source->device_)
        return;
    host::BlitOptions options;
    options.clip = deviceClip_;
    // The key belongs to the source canvas, since it is the source's pixels that are compared and
    // left out.
    if ((mode & OMCanvasTransparentBlt) && source->transparentPixel_ != -1)
        options.sourceKey = uint32_t(source->transparentPixel_);
    // The mask strips flag bits above the 24-bit raster operation.
    host::bitBlt(*device_, destinationRect.left(), destinationRect.top(), destinationRect.width(),
                 destinationRect.height(), source->device_, sourceRect.left(), sourceRect.top(), mode & 0x00FFFFFF,
                 options);
}

void OMCanvasDIBToDIB(OMMemCanvas* source, const OMRect& sourceRect, OMMemCanvas* destination,
                      const OMRect& destinationRect, uint32_t mode, const OMRegion* clipping)
{
    const bool keyed = (mode & OMCanvasTransparentBlt) && source->getTransparentPixel() != -1;
    // Copying bytes is right just for a plain, unclipped, unkeyed copy at equal depth. Other cases
    // go to transfer, which clips by the destination's deviceClip_; the clipping argument serves
    // here only to choose the path.
    if (clipping || keyed || (mode & 0x00FFFFFF) != host::SRCCOPY || source->getDepth() != destination->getDepth()) {
        destination->transfer(source, sourceRect, destinationRect, mode);
        return;
    }
    uint8_t* from = nullptr;
    uint8_t* to = nullptr;
    int32_t fromPitch = 0, toPitch = 0;
    if (!source->lockBits(&from, &fromPitch) || !destination->lockBits(&to, &toPitch))
        return;
    const size_t bytes = size_t(destination->getDepth() / 8);
    const size_t rowBytes = size_t(sourceRect.width()) * bytes;
    const int32_t rows = sourceRect.height();
    // Whole rows without padding lie end to end: one copy does them all.
    if (rowBytes == size_t(fromPitch) && rowBytes == size_t(toPitch)) {
        std::memmove(to + size_t(destinationRect.top()) * size_t(toPitch),
                     from + size_t(sourceRect.top()) * size_t(fromPitch), rowBytes * size_t(rows));
        destination->unlockBits();
        source->unlockBits();
        return;
    }
    // Within one canvas, rows moving down are copied from the bottom up.
    const bool upward = destinationRect.top() > sourceRect.top();
    // With 3 rows moving from top 0 to top 1, the order is 2, 1, 0, so row 1 is read before row 0
    // lands on it. memmove handles the overlap inside a row when the shift is sideways.
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = upward ? rows - 1 - i : i;
        std::memmove(to + size_t(destinationRect.top() + row) * size_t(toPitch) + size_t(destinationRect.left()) * bytes,
                     from + size_t(sourceRect.top() + row) * size_t(fromPitch) + size_t(sourceRect.left()) * bytes,
                     rowBytes);
    }
    destination->unlockBits();
    source->unlockBits();
}

// Draws the bitmap at its own size with its top-left corner at x, y. In transparent mode the mask
// is made on first use and then reused; if none can be had, nothing is drawn.
void OMCanvas::draw(OMCanvasBitmap* bitmap, int32_t x, int32_t y)
{
    const host::PixelBuffer* pixels = bitmap ? bitmap->getPixels() : nullptr;
    if (!pixels || pixels->isEmpty())
        return;
    if (depth_ == 8 && pixels->bitsPerPixel() != 8) {
        OMDebugError("OMCanvas::draw - 16/24/32 bit bitmaps cannot be drawn on 8 bit canvases!");
        return;
    }
    if (!beginDraw())
        return;
    const int32_t w = pixels->width(), h = pixels->height();
    host::BlitOptions options;
    options.clip = deviceClip_;
    if (!transparent_) {
        host::stretchBlt(*device_, x, y, w, h, *pixels, 0, 0, w, h, host::SRCCOPY, options);
    } else {
        if (!bitmap->getMaskPixels())
            bitmap->makeMask();
        const host::PixelBuffer* mask = bitmap->getMaskPixels();
        if (mask && !mask->isEmpty()) {
            // Three passes leave the destination where the mask is white and the picture where it
            // is black. With destination 0x3C and picture 0xA5, the first gives 0x99; a white mask
            // keeps 0x99 and the last pass restores 0x3C, while a black mask gives 0 and the last
            // pass yields 0xA5.
            host::stretchBlt(*device_, x, y, w, h, *pixels, 0, 0, w, h, host::SRCINVERT, options);
            host::stretchBlt(*device_, x, y, w, h, *mask, 0, 0, w, h, host::SRCAND, options);
            host::stretchBlt(*device_, x, y, w, h, *pixels, 0, 0, w, h, host::SRCINVERT, options);
        }
    }
    endDraw();
}

// Paints a one-bit glyph from the strike in the text colour, leaving its background untouched. The
// caller must have opened the device, since there is no beginDraw here.
void OMCanvas::drawGlyphBits(const host::PixelBuffer& strike, int32_t strikeX, int32_t strikeY, int32_t width,
                             int32_t height, int32_t x, int32_t y)
{
    const host::ColorRef text = getDeviceColor(textColor_);
    if (!device_ || width <= 0 || height <= 0 || text == host::CLR_INVALID)
        return;
    // Skips both blits for a glyph wholly outside the clip.
    if (deviceClip_ && !deviceClip_->intersectsRect(host::RegionRect{x, y, x + width, y + height}))
        return;
    // Set bits black over white, then the text colour over black: the set
    // bits take the text colour and the rest stays.
    host::BlitOptions options;
    options.clip = deviceClip_;
    options.monoColors[0] = host::RGB(255, 255, 255);
    options.monoColors[1] = host::RGB(0, 0, 0);
    // The order is fixed: set bits must be black before the text colour is ORed in, or the old
    // pixels would mix with it. Clear bits are ANDed with white and then ORed with black, which
    // changes nothing.
    host::bitBlt(*device_, x, y, width, height, &strike, strikeX, strikeY, host::SRCAND, options);
    options.monoColors[0] = host::RGB(0, 0, 0);
    options.monoColors[1] = text;
    host::bitBlt(*device_, x, y, width, height, &strike, strikeX, strikeY, host::SRCPAINT, options);
}

void OMCanvas::drawRegion(const OMRegion& region)
{
    if (!region.isSet() || !beginDraw())
        return;
    // The fill goes first so that the frame lies on top of it.
    if (filled_)
        host::fillRegion(*device_, *region.handle(), getDeviceColor(fillColor_), deviceClip_);
    if (framed_)
        host::frameRegion(*device_, *region.handle(), getDeviceColor(frameColor_), frameWidth_, frameWidth_,
                          deviceClip_);
    endDraw();
}

// An empty pen or brush tells the host to leave out the outline or the inside.
void OMCanvas::drawRect(const OMRect& rect)
{
    if (!beginDraw())
        return;
    std::optional<host::ColorRef> brush;
    if (filled_)
        brush = getDeviceColor(fillColor_);
    std::optional<host::Pen> pen;
    if (framed_)
        pen = host::Pen{getDeviceColor(frameColor_), frameWidth_};
    else if (filled_)
        pen = host::Pen{getDeviceColor(fillColor_), 1};
    host::drawRectangle(*device_, host::RegionRect{rect.left(), rect.top(), rect.right(), rect.bottom()}, pen, brush,
                        deviceClip_);
    endDraw();
}

// Uses the frame colour and width whether or not framing is switched on, as that switch governs
// regions and rectangles.
void OMCanvas::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!beginDraw())
        return;
    // On to one past the end, so that the end point is drawn.
    const host::Point points[3] = {{x1, y1}, {x2, y2}, {x2 + 1, y2}};
    host::polyline(*device_, points, 3, host::Pen{getDeviceColor(frameColor_), frameWidth_}, deviceClip_);
    endDraw();
}
