#pragma once
// Canvases: drawing surfaces with a depth (8, 16, 24 or 32 bits), a palette
// of 256 entries, drawing colours, a current font and a clip region.
// OMMemCanvas is an off-screen canvas of device-independent pixels;
// OMWndCanvas is a window's canvas, drawn into the window's host surface.
// Every drawing operation pairs a begin operation, which selects the
// canvas's pixels and clip (its device context), with the matching end.
// There is no DirectDraw: canvases always take the plain bitmap path.
#include <cstdint>

#include "host/drawing/color.h"
#include "host/drawing/pixels.h"
#include "host/drawing/region.h"
#include "host/drawing/rop.h"
#include "host/drawing/surface.h"
#include "omcolor.h"
#include "omlist.h"
#include "omrect.h"
#include "omregion.h"

class OMCursor;
class OMFont;
class OMMemCanvas;
class OMWindow;

// Bit 31 of a transfer mode: leave out the source pixels of the source
// canvas's transparent colour.
inline constexpr uint32_t OMCanvasTransparentBlt = 0x80000000u;

// What OMCanvas::draw needs of a bitmap (OMBitmap provides it).
class OMCanvasBitmap {
public:
    virtual ~OMCanvasBitmap() = default;
    // The picture; null when there is none.
    virtual const host::PixelBuffer* getPixels() const = 0;
    // The 1-bit mask of the same size (entry 0 black, entry 1 white; a set
    // bit marks a pixel of the transparent colour); null until made.
    virtual const host::PixelBuffer* getMaskPixels() const = 0;
    virtual void makeMask() = 0;
};

class OMCanvas {
public:
    explicit OMCanvas(int depth);
    OMCanvas(const OMCanvas&) = delete;
    OMCanvas& operator=(const OMCanvas&) = delete;

    virtual const char* className() const = 0;
    virtual int32_t getHeight() = 0;
    virtual int32_t getWidth() = 0;
    // Stores the colour as background colour and fills the canvas with it;
    // a colour of palette index -2 is only stored.
    virtual void clear(const OMColor& color);
    virtual ~OMCanvas();
    // Select the pixels and the clip region for drawing; false when the
    // canvas cannot be drawn on now.
    virtual bool beginDraw() = 0;
    virtual void endDraw() = 0;
    // Select the pixels for a transfer; as destination with the region
    // (null: none) as clip. False on failure.
    virtual bool beginBlit(const OMRegion* region, bool destination) = 0;
    virtual void endBlit() = 0;
    // Pass new palette colours to the device.
    virtual void applyPalette(const host::PaletteEntry* entries) = 0;
    virtual void releasePalette() = 0;

    // An empty region means no clipping.
    void setClipRegion(const OMRegion& region) { clipRegion_ = region; }
    const OMRegion& getClipRegion() const { return clipRegion_; }
    void setFilled(bool filled) { filled_ = filled; }
    bool getFilled() const { return filled_; }
    void setFramed(bool framed) { framed_ = framed; }
    bool getFramed() const { return framed_; }
    // Values below 1 become 1.
    void setFrameWidth(int width) { frameWidth_ = width < 1 ? 1 : width; }
    int getFrameWidth() const { return frameWidth_; }
    // Bitmaps are drawn through their masks while set.
    void setTransparent(bool transparent) { transparent_ = transparent; }
    bool getTransparent() const { return transparent_; }
    void setFillColor(const OMColor& color) { fillColor_ = color; }
    const OMColor& getFillColor() const { return fillColor_; }
    void setFrameColor(const OMColor& color) { frameColor_ = color; }
    const OMColor& getFrameColor() const { return frameColor_; }
    void setTextColor(const OMColor& color) { textColor_ = color; }
    const OMColor& getTextColor() const { return textColor_; }
    const OMColor& getBackgroundColor() const { return backgroundColor_; }
    // Null selects the default font.
    void setFont(OMFont* font) { font_ = font ? font : defaultFont_; }
    OMFont* getFont() const { return font_; }
    int getDepth() const { return depth_; }

    // Copies a rectangle of the source canvas here (see omcanvs.cpp). The
    // mode's low 24 bits are the raster operation; OMCanvasTransparentBlt
    // leaves out the source's transparent colour.
    void blt(OMCanvas* source, int32_t sx, int32_t sy, int32_t width, int32_t height, int32_t dx, int32_t dy,
             uint32_t mode, const OMRegion* clip);
    // A bitmap with its top-left corner at (x, y), through its mask when
    // the transparent flag is set.
    void draw(OMCanvasBitmap* bitmap, int32_t x, int32_t y);
    // A zero-terminated text in the text colour with its baseline at y.
    void drawText(int32_t x, int32_t y, const char* text);
    void drawRegion(const OMRegion& region);
    void drawRect(const OMRect& rect);
    // Both end points included.
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // The pixel half of a bitmap-font glyph, for drawText between beginDraw
    // and endDraw: the set bits of the width x height block of a 1-bit
    // strike at (strikeX, strikeY) drawn in the text colour with the block's
    // top-left corner at (x, y); clear bits leave the canvas alone. Nothing
    // for a zero width, or when a clip region does not touch the block.
    void drawGlyphBits(const host::PixelBuffer& strike, int32_t strikeX, int32_t strikeY, int32_t width,
                       int32_t height, int32_t x, int32_t y);

    // The palette as colours (8-bit channels shifted left by 8, index -1).
    void getPalette(OMColor* colors) const;
    // Black for an index outside 0 to 255.
    OMColor getPaletteEntry(int index) const;
    // Entries 10 to 245 from the colours (pure black and white moved off the
    // fixed ones), the rest the system colours; then applyPalette.
    void setPalette(const OMColor* colors);
    // The fixed entries 0-9 and 246-255 (10-245 black): the 8-bit screen's
    // system palette, or the fixed table on other screens.
    static void getSystemColors(OMColor* colors);

    // Stores the colour and its pixel value on this canvas (-1 when the
    // colour has none).
    void setTransparentColor(const OMColor& color);
    const OMColor& getTransparentColor() const { return transparentColor_; }
    int32_t getTransparentPixel() const { return transparentPixel_; }
    // The channel masks of a memory canvas's pixels (0 on 8 bits and for
    // other canvases).
    void getPixelMasks(uint32_t& red, uint32_t& green, uint32_t& blue);

    // The system colour that draws this colour here: a palette-relative
    // colour for index -1, a palette index (on deeper canvases the palette
    // entry's colour) for 0 to 255, the invalid colour otherwise.
    host::ColorRef getDeviceColor(const OMColor& color) const;

    // Counts every time any canvas's pixels or palette may have changed
    // (pixels selected or handed out, a palette applied). A caller that
    // finds it unmoved knows no canvas was drawn on in between.
    static uint64_t getDrawingCount() { return sDrawings_; }

protected:
    // For begin operations: the pixels to draw on and the clip in force
    // (null: none) until the end operation.
    void selectDevice(host::PixelBuffer* pixels, const host::Region* clip)
    {
        if (pixels)
            ++sDrawings_;
        device_ = pixels;
        deviceClip_ = clip;
    }
    static void noteDrawing() { ++sDrawings_; }
    host::PixelBuffer* getDevice() const { return device_; }
    const host::Region* getDeviceClip() const { return deviceClip_; }
    const host::PaletteEntry* getPaletteEntries() const { return palette_; }

private:
    friend void OMCanvasDIBToDIB(OMMemCanvas* source, const OMRect& sourceRect, OMMemCanvas* destination,
                                 const OMRect& destinationRect, uint32_t mode, const OMRegion* clipping);

    // The fonts' side of the canvas (omcanvs_text.cpp).
    static OMFont* createDefaultFont();
    static void deleteDefaultFont(OMFont* font);
    // A transfer between the selected devices of two canvases.
    void transfer(OMCanvas* source, const OMRect& sourceRect, const OMRect& destinationRect, uint32_t mode);

    OMRegion clipRegion_;
    int depth_;
    OMColor fillColor_;
    OMColor frameColor_;
    OMColor backgroundColor_;
    OMColor textColor_;
    OMFont* font_;
    OMFont* defaultFont_;
    bool filled_ = true;
    bool framed_ = true;
    int frameWidth_ = 1;
    bool transparent_ = false;
    host::PixelBuffer* device_ = nullptr;
    const host::Region* deviceClip_ = nullptr;
    host::PaletteEntry palette_[256];
    OMColor transparentColor_;
    int32_t transparentPixel_ = -1;

    inline static uint64_t sDrawings_ = 0;
};

// Memory canvas to memory canvas: rows copied directly for a plain copy of
// the same depth without a key or clip; every other case is a transfer.
void OMCanvasDIBToDIB(OMMemCanvas* source, const OMRect& sourceRect, OMMemCanvas* destination,
                      const OMRect& destinationRect, uint32_t mode, const OMRegion* clipping);

class OMMemCanvas : public OMCanvas {
public:
    // Placement flags: 1 system memory allowed, 2 video memory wanted (kept;
    // every canvas is in system memory here).
    OMMemCanvas(int32_t width, int32_t height, int depth, int flags = 1);
    ~OMMemCanvas() override = default;

    const char* className() const override { return "OMMemCanvas"; }
    int32_t getHeight() override { return height_; }
    int32_t getWidth() override { return width_; }
    bool beginDraw() override;
    void endDraw() override;
    bool beginBlit(const OMRegion* region, bool destination) override;
    void endBlit() override;
    // 8 bits: the entries become the pixels' colour table.
    void applyPalette(const host::PaletteEntry* entries) override;
    void releasePalette() override {}

    // The pixels and the row pitch; false when the canvas has no pixels.
    bool lockBits(uint8_t** bits, int32_t* pitch);
    void unlockBits() {}
    // Whether memory canvases' rows run top-down (set by the first memory
    // canvas; all of them are).
    static bool isTopDown() { return sTopDown_; }

    host::PixelBuffer& getPixels()
    {
        noteDrawing();
        return pixels_;
    }
    int getPlacement() const { return placement_; }

private:
    int32_t height_;
    int32_t width_;
    host::PixelBuffer pixels_;
    host::Region blitClip_;
    int placement_;

    inline static bool sTopDown_ = false;
};

class OMWndCanvas : public OMCanvas {
public:
    // Of the screen's depth; it draws into its window's host surface.
    explicit OMWndCanvas(OMWindow* window);
    ~OMWndCanvas() override;

    const char* className() const override { return "OMWndCanvas"; }
    // The client area's size.
    int32_t getHeight() override;
    int32_t getWidth() override;
    // Fills the client area, then has the window painted anew.
    void clear(const OMColor& color) override;
    bool beginDraw() override;
    void endDraw() override;
    bool beginBlit(const OMRegion* region, bool destination) override;
    void endBlit() override;
    // A window's canvas realises the palette as the system palette (every
    // window shows it); a canvas without a window, on its own surface.
    void applyPalette(const host::PaletteEntry* entries) override;
    // A window's canvas leaves the system palette as it is: its colours stay
    // until another palette is realised, as on 8-bit hardware.
    void releasePalette() override;
    // Realises the canvas's own palette.
    void realizePalette() { applyPalette(getPaletteEntries()); }

    // A new cursor is stored and installed; null clears it and, on the
    // active window's canvas, makes the default cursor current.
    void setCursor(OMCursor* cursor);
    OMCursor* getCursor() const { return cursor_; }
    // Forgets the cursor without installing anything (the cursor is going).
    void dropCursor() { cursor_ = nullptr; }
    void setNoCursor(bool noCursor) { noCursor_ = noCursor; }
    bool getNoCursor() const { return noCursor_; }
    // DirectDraw page flipping: without DirectDraw these do nothing.
    void attachBackBuffer(OMMemCanvas* canvas) {}
    void detachBackBuffer(OMMemCanvas* canvas) {}
    void flip() {}

    OMWindow* getWindow() const { return window_; }
    // The part of the client area inside the frame window's client area and
    // the screen, in client coordinates (the whole client area without a
    // window or frame).
    OMRect getVisibleRect();
    // The surface drawn into: the window's (none without a window).
    host::Surface* getSurface() const;
    // While the window is minimised nothing is drawn.
    bool isMinimized() const;

protected:
    // Without a window, a subclass may give the surface and the minimised
    // state itself.
    host::Surface* surface_ = nullptr;
    bool minimized_ = false;

private:
    OMWindow* window_;
    OMCursor* cursor_ = nullptr;
    bool noCursor_ = false;
    OMList<OMMemCanvas> backBuffers_;
    bool asDestination_ = false;
    host::Region blitClip_;
    host::Region nothing_;
};
