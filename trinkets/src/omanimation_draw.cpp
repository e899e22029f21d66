// OMAnimation: putting pictures on canvases, the pixel hit test and
// stamping. The decoders here draw direction 0 on 8-bit canvases; every
// draw is kept inside the target canvas whatever the caller asks.
#include "omanimation.h"

#include <algorithm>
#include <cstring>

#include "formats/rle.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omistream.h"
#include "ompalurl.h"
#include "omresource.h"
#include "omtworld.h"

namespace {

// Reads a signed 16-bit value, low byte first, whatever the alignment: the bytes FF FF give -1.
int32_t imageWord(const uint8_t* image, int at)
{
    return int16_t(uint16_t(image[at] | (image[at + 1] << 8)));
}

// Decodes the image at (x, y) on an 8-bit memory canvas, direction 0,
// within area (already inside the canvas). The runs are read up to end.
void decode8(uint8_t* bits, int32_t pitch, const OMRect& area, int32_t x, int32_t y, const uint8_t* image,
             const uint8_t* end)
{
    // Width and height are read from the header, so it has to be complete before they are touched.
    if (end - image < std::ptrdiff_t(formats::kRleHeaderSize))
        return;
    const int32_t width = imageWord(image, 2);
    const int32_t height = imageWord(image, 4);
    const uint8_t* p = image + formats::kRleHeaderSize;
    for (int32_t row = 0; row < height; ++row) {
        // Rows above the area are still decoded, because the start of a row is found only by
        // reading the runs before it. Once a row lies below the area nothing more can show, and
        // decoding ends.
        const int32_t v = y + row;
        if (v >= area.bottom())
            return;
        const bool visible = v >= area.top();
        uint8_t* line = visible ? bits + std::ptrdiff_t(v) * pitch : nullptr;
        for (int32_t col = 0; col < width;) {
            formats::RleRun run;
            if (!formats::readRleRun(p, end, run))
                return;
            if (visible && run.kind != formats::kRleSkip) {
                // A run that overruns its row ends the row.
                const int32_t n = std::min(run.length, width - col);
                const int32_t u0 = x + col;
                // Cuts the run to the area. With x at -3, a run of 10 from column 0 and a left
                // edge of 0, a is 0 and b is 7, and a copied run starts at its fourth byte.
                const int32_t a = std::max(u0, area.left());
                const int32_t b = std::min(u0 + n, area.right());
                if (a < b) {
                    if (run.kind == formats::kRleFill)
                        std::memset(line + a, run.colour, size_t(b - a));
                    else
                        std::memcpy(line + a, run.bytes + (a - u0), size_t(b - a));
                }
            }
            // Skipped and hidden runs move the column on too, or the rest of the row would land in
            // the wrong place.
            col += run.length;
        }
    }
}

// The image on any canvas, clipped to clip and the canvas.
void drawRuns(OMCanvas* canvas, int32_t x, int32_t y, const uint8_t* image, const uint8_t* end, const OMRect& clip,
              int32_t direction)
{
    // A canvas of another type, another depth or another direction is left untouched, since
    // decode8() writes straight into 8-bit rows.
    auto* memory = dynamic_cast<OMMemCanvas*>(canvas);
    if (!memory || !image || direction != 0 || memory->getDepth() != 8)
        return;
    // The canvas size is part of the intersection, so a caller's clip may reach beyond the canvas
    // without decode8() writing outside it.
    const OMRect area = clip & OMRect(0, 0, memory->getWidth(), memory->getHeight());
    if (!area.isSet() || area.width() <= 0 || area.height() <= 0)
        return;
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    if (!memory->lockBits(&bits, &pitch) || !bits)
        return;
    decode8(bits, pitch, area, x, y, image, end);
    // decode8() simply returns when the runs end early, so a successful lock with bits is released
    // here in that case too.
    memory->unlockBits();
}

} // namespace

// Draws from the canvas prepared for this image if there is one, and otherwise decodes the runs of
// the current image.
void OMAnimation::draw()
{
    if (imageCanvases_ && canvasImage_ >= 0 && canvasImage_ < imageCount_ && imageCanvases_[canvasImage_]) {
        OMMemCanvas* prepared = imageCanvases_[canvasImage_];
        getCanvas()->blt(prepared, 0, 0, prepared->getWidth(), prepared->getHeight(), getX(), getY(),
                         OMCanvasTransparentBlt | 0x00CC0020u, nullptr);
        return;
    }
    if (!currentImage_)
        return;
    OMRect r = getClipRect();
    // When only part is damaged, the clip shrinks to the box around the redraw region. That box
    // can cover more than the region itself.
    if (drawState() == kPartlyDamaged)
        r &= redrawRegion().boundingBox();
    if (getBounds().isInside(r))
        drawImage(getX(), getY(), currentImage_, drawDirection_);
    else
        drawImageClipped(getX(), getY(), currentImage_, r, drawDirection_);
}

// Tests the visible rectangle first, as that is cheap. With rectHit_ set this is enough; otherwise
// the point must also lie on a drawn pixel, and transparent places let it through.
bool OMAnimation::hitTest(const OMPoint& point)
{
    if (!(getBounds() & getClipRect()).contains(point))
        return false;
    if (rectHit_)
        return true;
    return hitTestPixel(point.x(), point.y());
}

// Makes the picture part of the backdrop's background and hides the animation. Does nothing if
// isFree() already holds. Without a backdrop only the state, visibility and draw state change.
void OMAnimation::stamp()
{
    if (isFree())
        return;
    if (OMPaletteURL* url = getWorld()->getBackdrop()) {
        OMTrinket::stamp();
        // The area has to be saved before drawImageAt() paints over it, because unstamp() gets the
        // old background back through restoreArea().
        url->saveArea(getBounds());
        erase();
        if (OMCanvas* background = url->getBackgroundCanvas())
            drawImageAt(getX(), getY(), background);
    }
    state_ = kIdle;
    setVisible(0);
    setDrawState(kClean);
}

// The reverse of stamp(): puts the saved background back and shows the animation again, stopped.
// It acts only while isFree() holds.
void OMAnimation::unstamp()
{
    if (!isFree())
        return;
    if (OMPaletteURL* url = getWorld()->getBackdrop()) {
        url->restoreArea();
        OMTrinket::unstamp();
    }
    state_ = kStopped;
    setVisible(1);
    erase();
}

// Tells whether the picture has a drawn pixel at the point, given in the same coordinates as
// getX() and getY(). It walks the runs from the first row, since their lengths vary and no row can
// be reached directly. Directions other than 0 and missing images give false.
bool OMAnimation::hitTestPixel(int32_t x, int32_t y)
{
    if (!currentImage_ || drawDirection_ != 0)
        return false;
    const uint8_t* end = block_ + blockSize_;
    const int32_t width = imageWord(currentImage_, 2);
    const int32_t height = imageWord(currentImage_, 4);
    const int32_t c = x - getX();
    const int32_t r = y - getY();
    if (c < 0 || r < 0 || c >= width || r >= height)
        return false;
    const uint8_t* p = currentImage_ + formats::kRleHeaderSize;
    for (int32_t row = 0; row <= r; ++row) {
        for (int32_t col = 0; col < width;) {
            formats::RleRun run;
            if (!formats::readRleRun(p, end, run))
                return false;
            // The first run that ends beyond column c contains it. For column 5, a skip of 4 ends
            // too early; a fill of 3 after it covers columns 4 to 6, so the point is hit.
            if (row == r && c < col + run.length)
                return run.kind != formats::kRleSkip;
            col += run.length;
        }
    }
    return false;
}

// The image must lie inside block_, as the end of that block is the limit for reading its runs.
void OMAnimation::drawImageClipped(int32_t x, int32_t y, const uint8_t* image, const OMRect& clip, int32_t direction)
{
    drawRuns(getCanvas(), x, y, image, block_ + blockSize_, clip, direction);
}

void OMAnimation::drawImage(int32_t x, int32_t y, const uint8_t* image, int32_t direction)
{
    OMCanvas* canvas = getCanvas();
    drawRuns(canvas, x, y, image, block_ + blockSize_, OMRect(0, 0, canvas->getWidth(), canvas->getHeight()),
             direction);
}

// Draws the current image on a canvas other than the animation's own, clipped only by that canvas;
// stamp() paints the background this way.
void OMAnimation::drawImageAt(int32_t x, int32_t y, OMCanvas* canvas)
{
    if (!currentImage_ || !canvas)
        return;
    drawRuns(canvas, x, y, currentImage_, block_ + blockSize_, OMRect(0, 0, canvas->getWidth(), canvas->getHeight()),
             drawDirection_);
}

void OMAnimation::drawCurrent()
{
    drawCurrent(OMPoint(getX(), getY()), getBounds());
}

void OMAnimation::drawCurrent(const OMPoint& point)
{
    drawCurrent(point, getBounds());
}

void OMAnimation::drawCurrent(const OMRect& clip)
{
    drawCurrent(OMPoint(getX(), getY()), clip);
}

// The other drawCurrent() forms end here after filling in the position or the bounds. Without a
// current image nothing is drawn.
void OMAnimation::drawCurrent(const OMPoint& point, const OMRect& clip)
{
    if (currentImage_)
        drawImageClipped(point.x(), point.y(), currentImage_, clip, drawDirection_);
}

// Draws any image of this animation by its index, not just the current one. An index without an
// image header draws nothing.
void OMAnimation::drawImageTo(int32_t index, int32_t x, int32_t y, OMCanvas* canvas, const OMRect& clip)
{
    const uint8_t* image = getImageHeader(index);
    if (image && canvas)
        drawRuns(canvas, x, y, image, block_ + blockSize_, clip, drawDirection_);
}

void OMAnimation::drawImageTo(int32_t index, int32_t x, int32_t y, OMCanvas* canvas)
{
    if (canvas)
        drawImageTo(index, x, y, canvas, OMRect(0, 0, canvas->getWidth(), canvas->getHeight()));
}

// Colour changes and the deep-stage image canvases come with the drawing of
// every direction and depth.
void OMAnimation::replaceColor(uint8_t, uint8_t, int32_t) {}
void OMAnimation::remapColors(const uint8_t*, int32_t) {}
void OMAnimation::swapColors(uint8_t, uint8_t, int32_t) {}
void OMAnimation::replaceColors(int32_t, const uint8_t*, const uint8_t*, int32_t) {}
void OMAnimation::prepareImageCanvas() {}

// Draws the first picture of a block at the top left corner, without an OMAnimation. The size must
// be that of the whole block, because it limits the reading of the runs.
void drawASEQPicture(OMCanvas* canvas, uint8_t* block, size_t size, int32_t direction)
{
    if (!canvas)
        return;
    const uint8_t* image = aseqFirstPicture(block, size);
    if (image)
        drawRuns(canvas, 0, 0, image, block + size, OMRect(0, 0, canvas->getWidth(), canvas->getHeight()), direction);
}

// Takes over the stream and deletes it even when nothing could be drawn, so the caller must not
// use it afterwards. The delete comes last, because the picture is read directly from the stream's
// data.
void drawASEQPictureFromStream(OMCanvas* canvas, OMIStream* stream, int32_t direction)
{
    if (!stream)
        return;
    stream->seek(0);
    const int32_t size = stream->deliver();
    if (size > 0)
        drawASEQPicture(canvas, const_cast<uint8_t*>(stream->getData()), size_t(size), direction);
    delete stream;
}

// Takes over the resource in the same way. The data is used only between lock and unlock, and the
// resource is deleted after that.
void drawASEQPictureFromResource(OMCanvas* canvas, OMResource* resource, int32_t direction)
{
    if (!resource)
        return;
    const uint8_t* data = nullptr;
    if (resource->lock(data) == OMResource::kOk && data) {
        drawASEQPicture(canvas, const_cast<uint8_t*>(data), size_t(resource->getSize()), direction);
        resource->unlock();
    }
    delete resource;
}

// Converts 256 entries of 6 bytes, so entries must hold 1536 bytes and table 256 colours. Bytes 0,
// 2 and 4 become the high bytes of the three components, so FF gives FF00; the odd bytes are not
// used.
void convertPaletteEntries(const uint8_t* entries, OMColor* table)
{
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = entries + 6 * i;
        table[i] = OMColor(uint16_t(e[0] << 8), uint16_t(e[2] << 8), uint16_t(e[4] << 8));
    }
}

namespace {

void loadTable(const uint8_t* data, size_t size, OMColor* table)
{
    // Data that is too short leaves the table as it was, so the caller's colours remain.
    if (!data || size < OMPalette::kDataSize || !table)
        return;
    convertPaletteEntries(data, table);
    OMTrinketWorld* world = OMTrinketWorld::getDefaultWorld();
    if (world && world->getOffscreenCanvas() && world->getOffscreenCanvas()->getDepth() > 8)
        new OMPalette(table);
}

} // namespace

// Fills the table from the start of the stream and deletes the stream in every case; an empty
// stream leaves the table unchanged.
void loadPaletteTable(OMIStream* stream, OMColor* table)
{
    if (!stream)
        return;
    stream->seek(0);
    const int32_t size = stream->deliver();
    if (size > 0)
        loadTable(stream->getData(), size_t(size), table);
    delete stream;
}

// Does the same for a resource, which is deleted even if it could not be locked.
void loadPaletteTableFromResource(OMResource* resource, OMColor* table)
{
    if (!resource)
        return;
    const uint8_t* data = nullptr;
    if (resource->lock(data) == OMResource::kOk && data) {
        loadTable(data, size_t(resource->getSize()), table);
        resource->unlock();
    }
    delete resource;
}
