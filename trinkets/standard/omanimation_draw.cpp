// OMAnimation: putting pictures on canvases in every draw direction and
// depth, the pre-drawn image canvases of deep stages, the pixel hit test,
// the in-place colour changes and stamping. Every drawing is kept inside
// the target canvas, whatever the caller asks.
#include "omanimation.h"

#include <algorithm>
#include <set>

#include "aseqdraw.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omistream.h"
#include "ompalurl.h"
#include "omresource.h"
#include "omtworld.h"

namespace {

// The pixels of a memory canvas, top row first; false for other canvases
// and canvases without pixels.
bool canvasBits(OMCanvas* canvas, AseqCanvasBits& bits)
{
    // A true result leaves the canvas locked, so the caller must call unlockBits once it has
    // finished with bits.
    auto* memory = dynamic_cast<OMMemCanvas*>(canvas);
    uint8_t* first = nullptr;
    int32_t pitch = 0;
    if (!memory || !memory->lockBits(&first, &pitch) || !first)
        return false;
    bits.width = memory->getWidth();
    bits.height = memory->getHeight();
    bits.depth = memory->getDepth();
    if (memory->getPixels().isTopDown()) {
        bits.top = first;
        bits.pitch = pitch;
    } else {
        // Here the top row is the last one in memory, so the pitch turns negative: with 3 rows and
        // a pitch of 8, top is first + 16 and each row down adds -8. Adding pitch then means one
        // row down in both layouts.
        bits.top = first + std::ptrdiff_t(bits.height - 1) * pitch;
        bits.pitch = -pitch;
    }
    return true;
}

// The deep-pixel set-up of a canvas from its channel masks.
void setUpDeep(OMCanvas* canvas, AseqDeepPixels& deep)
{
    uint32_t red = 0, green = 0, blue = 0;
    canvas->getPixelMasks(red, green, blue);
    deep.setUp(canvas->getDepth(), red, green, blue);
}

// Decodes the picture whose header is image onto the canvas; the block ends
// at end. The colours convert through colors on deep canvases.
void drawPicture(OMCanvas* canvas, int32_t x, int32_t y, const uint8_t* image, const uint8_t* end, const OMRect* clip,
                 int32_t direction, const OMColor* colors)
{
    if (!canvas || !image)
        return;
    const auto picture = aseqPictureAt(image, end);
    AseqCanvasBits bits;
    if (!picture || !canvasBits(canvas, bits))
        return;
    // At 8 bits colors is ignored; at other depths the canvas's masks and colors together set up
    // the pixel values.
    if (bits.depth == 8) {
        aseqDrawPicture(bits, x, y, *picture, direction, clip, nullptr);
    } else {
        AseqDeepPixels deep;
        setUpDeep(canvas, deep);
        deep.setPalette(colors);
        aseqDrawPicture(bits, x, y, *picture, direction, clip, &deep);
    }
    // The plain cast holds because canvasBits succeeds only for an OMMemCanvas; this balances the
    // lock it took.
    static_cast<OMMemCanvas*>(canvas)->unlockBits();
}

// A colour whose pixel value on the canvas no palette entry gives: the key
// of a prepared image canvas, so that pure black stays a drawn colour.
OMColor unusedColor(OMMemCanvas* canvas, const AseqDeepPixels& deep)
{
    const std::set<uint32_t> used(deep.values(), deep.values() + 256);
    // Candidates over the 5-bit steps every deep format tells apart.
    for (uint32_t k = 1; k < 32768; ++k) {
        // The bits of k are split into 5 each for red, green and blue at the top of the 16-bit
        // channels: k = 33 gives red 0, green 2048, blue 2048. Counting from 1 leaves black out.
        const OMColor color(uint16_t(((k >> 10) & 31) << 11), uint16_t(((k >> 5) & 31) << 11),
                            uint16_t((k & 31) << 11));
        // The canvas itself tells which pixel value a colour becomes, so each try overwrites its
        // transparent colour.
        canvas->setTransparentColor(color);
        const int32_t pixel = canvas->getTransparentPixel();
        if (pixel >= 0 && !used.count(uint32_t(pixel)))
            return color;
    }
    return OMColor(0, 0, 0);
}

} // namespace

// ---- The colours of deep drawings ---------------------------------------

namespace {

// The palette a drawing of this animation converts through: its own, or
// (none in the cache at placement) the stage's.
const OMColor* deepColors(OMPalette* palette, OMTrinketWorld* world, OMCanvas* target, OMColor (&scratch)[256])
{
    // The result may point into scratch, so scratch has to live in the caller until the drawing is
    // done.
    if (palette)
        return palette->getColors();
    OMCanvas* source = world && world->getOffscreenCanvas() ? world->getOffscreenCanvas() : target;
    if (!source)
        return nullptr;
    source->getPalette(scratch);
    return scratch;
}

} // namespace

// ---- Drawing --------------------------------------------------------------

void OMAnimation::draw()
{
    // A prepared canvas already holds the picture converted and turned for the current direction,
    // so it is only copied, with its key left out. When none can be had, control falls through to
    // decoding the picture.
    if (imageCanvases_ && canvasImage_ >= 0) {
        if (OMMemCanvas* prepared = getImageCanvas(canvasImage_)) {
            getCanvas()->blt(prepared, 0, 0, prepared->getWidth(), prepared->getHeight(), getX(), getY(),
                             OMCanvasTransparentBlt | 0x00CC0020u, nullptr);
            return;
        }
    }
    if (!currentImage_)
        return;
    OMRect r = getClipRect();
    if (drawState() == kPartlyDamaged)
        r &= redrawRegion().boundingBox();
    if (getBounds().isInside(r))
        drawImage(getX(), getY(), currentImage_, drawDirection_);
    else
        drawImageClipped(getX(), getY(), currentImage_, r, drawDirection_);
}

// Decoding is bounded by block_ + blockSize_, so image must point into this animation's own block.
void OMAnimation::drawImageClipped(int32_t x, int32_t y, const uint8_t* image, const OMRect& clip, int32_t direction)
{
    OMColor scratch[256];
    OMCanvas* canvas = getCanvas();
    drawPicture(canvas, x, y, image, block_ + blockSize_, &clip, direction,
                deepColors(palette_, getWorld(), canvas, scratch));
}

void OMAnimation::drawImage(int32_t x, int32_t y, const uint8_t* image, int32_t direction)
{
    OMColor scratch[256];
    OMCanvas* canvas = getCanvas();
    drawPicture(canvas, x, y, image, block_ + blockSize_, nullptr, direction,
                deepColors(palette_, getWorld(), canvas, scratch));
}

void OMAnimation::drawImageAt(int32_t x, int32_t y, OMCanvas* canvas)
{
    if (!currentImage_ || !canvas)
        return;
    OMColor scratch[256];
    drawPicture(canvas, x, y, currentImage_, block_ + blockSize_, nullptr, drawDirection_,
                deepColors(palette_, getWorld(), canvas, scratch));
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

// The other drawCurrent overloads end here, with the animation's own position and bounds filled in
// for what the caller leaves out.
void OMAnimation::drawCurrent(const OMPoint& point, const OMRect& clip)
{
    if (currentImage_)
        drawImageClipped(point.x(), point.y(), currentImage_, clip, drawDirection_);
}

void OMAnimation::drawImageTo(int32_t index, int32_t x, int32_t y, OMCanvas* canvas, const OMRect& clip)
{
    const uint8_t* image = getImageHeader(index);
    if (!image || !canvas)
        return;
    OMColor scratch[256];
    drawPicture(canvas, x, y, image, block_ + blockSize_, &clip, drawDirection_,
                deepColors(palette_, getWorld(), canvas, scratch));
}

void OMAnimation::drawImageTo(int32_t index, int32_t x, int32_t y, OMCanvas* canvas)
{
    const uint8_t* image = getImageHeader(index);
    if (!image || !canvas)
        return;
    OMColor scratch[256];
    drawPicture(canvas, x, y, image, block_ + blockSize_, nullptr, drawDirection_,
                deepColors(palette_, getWorld(), canvas, scratch));
}

// ---- Deep stages: the pre-drawn image canvases ----------------------------

OMMemCanvas* OMAnimation::getImageCanvas(int32_t index)
{
    // Directions without a slot get null, which sends draw to the decoding path; the check also
    // keeps the slot index inside its image's own group.
    if (!imageCanvases_ || index < 0 || index >= imageCount_ || drawDirection_ >= kImageCanvasSlots)
        return nullptr;
    // Each image has kImageCanvasSlots neighbouring slots, one for each direction, filled on the
    // first request and reused, with the colours of that moment. On an early return below the slot
    // stays null, so a later call tries again.
    OMMemCanvas*& slot = imageCanvases_[index * kImageCanvasSlots + drawDirection_];
    if (slot)
        return slot;
    const auto picture = aseqPictureAt(getImageHeader(index), block_ + blockSize_);
    OMCanvas* stage = getCanvas();
    if (!picture || !stage)
        return nullptr;
    const int32_t width = aseqDrawnWidth(*picture, drawDirection_);
    const int32_t height = aseqDrawnHeight(*picture, drawDirection_);
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* canvas = new OMMemCanvas(width, height, stage->getDepth(), 1);
    OMColor scratch[256];
    AseqDeepPixels deep;
    setUpDeep(canvas, deep);
    deep.setPalette(deepColors(palette_, getWorld(), stage, scratch));
    // Only the transparent runs keep the key.
    const OMColor key = unusedColor(canvas, deep);
    // The whole canvas starts as key and the picture is drawn over it, so what the picture skips
    // stays key and the blt in draw leaves it out.
    canvas->clear(key);
    canvas->setTransparentColor(key);
    AseqCanvasBits bits;
    if (canvasBits(canvas, bits)) {
        aseqDrawPicture(bits, 0, 0, *picture, drawDirection_, nullptr, &deep);
        canvas->unlockBits();
    }
    slot = canvas;
    return canvas;
}

void OMAnimation::prepareImageCanvas()
{
    getImageCanvas(canvasImage_);
}

// ---- Hit testing ----------------------------------------------------------

bool OMAnimation::hitTest(const OMPoint& point)
{
    // A point must lie in the unclipped part of the bounds before rectHit_ can accept it; without
    // rectHit_ the picture's own pixel decides.
    if (!(getBounds() & getClipRect()).contains(point))
        return false;
    if (rectHit_)
        return true;
    return hitTestPixel(point.x(), point.y());
}

bool OMAnimation::hitTestPixel(int32_t x, int32_t y)
{
    if (!currentImage_)
        return false;
    const auto picture = aseqPictureAt(currentImage_, block_ + blockSize_);
    // The point is made relative to the animation's position and mapped back through the draw
    // direction to a column and row of the stored picture, so a turned picture is tested as it
    // appears.
    int32_t column = 0, row = 0;
    // A direction above 7 draws nothing, so nothing is hit.
    return picture && aseqImagePoint(*picture, drawDirection_, x - getX(), y - getY(), column, row) &&
           aseqPicturePixel(*picture, column, row);
}

// ---- Colour changes ---------------------------------------------------------

namespace {

struct Identity {
    uint8_t table[256];
    Identity()
    {
        for (int i = 0; i < 256; ++i)
            table[i] = uint8_t(i);
    }
};

} // namespace

void OMAnimation::recolor(const uint8_t* table, int32_t selector)
{
    OMCanvas* canvas = getCanvas();
    if (!canvas || canvas->getDepth() != 8 || !table)
        return;
    std::vector<int32_t> chosen;
    // Selector -2 picks every image, -1 the image of the record at position_, and 0 or more that
    // image by number. A record whose Frame is outside the image range picks nothing.
    if (selector == -2) {
        for (int32_t i = 0; i < imageCount_; ++i)
            chosen.push_back(i);
    } else if (selector == -1) {
        const int32_t image = records_ ? records_[position_].Frame : -1;
        if (image >= 0 && image < imageCount_)
            chosen.push_back(image);
    } else if (selector >= 0 && selector < imageCount_) {
        chosen.push_back(selector);
    }
    // Images may share their bytes: each is changed once.
    std::set<uint8_t*> done;
    const uint8_t* end = block_ + blockSize_;
    for (int32_t i : chosen) {
        // Without this guard a shared picture would go through the table twice: a swap of 3 and 7
        // would turn 3 into 7 and back into 3.
        uint8_t* header = images_[size_t(i)];
        if (!header || !done.insert(header).second)
            continue;
        // The sum gives a writable pointer to the same place as picture->rows. The pixels change
        // inside the block itself, so whatever else draws from that block shows the new colours.
        if (const auto picture = aseqPictureAt(header, end))
            aseqRecolorPicture(header + (picture->rows - header), end, picture->width, picture->height, table);
    }
}

void OMAnimation::replaceColor(uint8_t from, uint8_t to, int32_t selector)
{
    Identity map;
    map.table[from] = to;
    recolor(map.table, selector);
}

void OMAnimation::remapColors(const uint8_t* table, int32_t selector)
{
    recolor(table, selector);
}

void OMAnimation::swapColors(uint8_t a, uint8_t b, int32_t selector)
{
    Identity map;
    map.table[a] = b;
    map.table[b] = a;
    recolor(map.table, selector);
}

void OMAnimation::replaceColors(int32_t count, const uint8_t* fromList, const uint8_t* toList, int32_t selector)
{
    if (count <= 0 || !fromList || !toList)
        return;
    Identity map;
    // The first pair that names a colour wins.
    bool taken[256] = {};
    for (int32_t i = 0; i < count; ++i) {
        if (taken[fromList[i]])
            continue;
        // A separate array is needed because a pair may map a colour to itself: with 3 to 3 and
        // then 3 to 9, colour 3 stays 3. Pairs do not chain either: 3 to 7 and 7 to 9 turn 3 into
        // 7, not 9.
        taken[fromList[i]] = true;
        map.table[fromList[i]] = toList[i];
    }
    recolor(map.table, selector);
}

// ---- Stamping -------------------------------------------------------------

void OMAnimation::stamp()
{
    if (isFree())
        return;
    if (OMPaletteURL* url = getWorld()->getBackdrop()) {
        OMTrinket::stamp();
        // The area is saved before the picture is drawn on the background, so that unstamp can put
        // back what lay beneath.
        url->saveArea(getBounds());
        erase();
        if (OMCanvas* background = url->getBackgroundCanvas())
            drawImageAt(getX(), getY(), background);
    }
    state_ = kIdle;
    setVisible(0);
    setDrawState(kClean);
}

void OMAnimation::unstamp()
{
    if (!isFree())
        return;
    if (OMPaletteURL* url = getWorld()->getBackdrop()) {
        url->restoreArea();
        OMTrinket::unstamp();
    }
    // The animation comes back visible but stopped, whatever it was doing before stamp.
    state_ = kStopped;
    setVisible(1);
    erase();
}

// ---- Backgrounds and palette tables ---------------------------------------

void drawASEQPicture(OMCanvas* canvas, uint8_t* block, size_t size, int32_t direction)
{
    if (!canvas || !block)
        return;
    // The block must be writable: aseqFirstPicture swaps the header words of a big-endian block in
    // place and clears its flag, byte 5, so a second drawing of the same block reads them
    // correctly.
    const uint8_t* image = aseqFirstPicture(block, size);
    if (!image)
        return;
    // Deep canvases convert through the palette put in the cache last.
    OMColor scratch[256];
    const OMColor* colors = nullptr;
    if (canvas->getDepth() > 8) {
        if (OMPalette* latest = OMPalette::latest()) {
            colors = latest->getColors();
        } else {
            canvas->getPalette(scratch);
            colors = scratch;
        }
    }
    const OMRect whole(0, 0, canvas->getWidth(), canvas->getHeight());
    drawPicture(canvas, 0, 0, image, block + size, &whole, direction, colors);
}

void drawASEQPictureFromStream(OMCanvas* canvas, OMIStream* stream, int32_t direction)
{
    // Takes over the stream: it is deleted even when it delivers nothing, so the caller must not
    // use it afterwards.
    if (!stream)
        return;
    stream->seek(0);
    const int32_t size = stream->deliver();
    if (size > 0)
        drawASEQPicture(canvas, const_cast<uint8_t*>(stream->getData()), size_t(size), direction);
    delete stream;
}

void drawASEQPictureFromResource(OMCanvas* canvas, OMResource* resource, int32_t direction)
{
    // Takes over the resource in the same way. The lock is held through the drawing, which reads
    // the data and may convert its header.
    if (!resource)
        return;
    const uint8_t* data = nullptr;
    if (resource->lock(data) == OMResource::kOk && data) {
        drawASEQPicture(canvas, const_cast<uint8_t*>(data), size_t(resource->getSize()), direction);
        resource->unlock();
    }
    delete resource;
}

void convertPaletteEntries(const uint8_t* entries, OMColor* table)
{
    for (int i = 0; i < 256; ++i) {
        // An entry has 6 bytes, of which 0, 2 and 4 become the high bytes of red, green and blue:
        // 0x80 gives 0x8000. The last entry starts at 1530, so entries must hold at least 1535
        // bytes.
        const uint8_t* e = entries + 6 * i;
        table[i] = OMColor(uint16_t(e[0] << 8), uint16_t(e[2] << 8), uint16_t(e[4] << 8));
    }
}

namespace {

void loadTable(const uint8_t* data, size_t size, OMColor* table)
{
    if (!data || size < OMPalette::kDataSize || !table)
        return;
    convertPaletteEntries(data, table);
    // On deep stages drawASEQPicture takes its colours from the latest palette, so a table has to
    // be loaded before the picture meant to use it.
    OMTrinketWorld* world = OMTrinketWorld::getDefaultWorld();
    // Joins the palette cache, where deep drawings find it.
    if (world && world->getOffscreenCanvas() && world->getOffscreenCanvas()->getDepth() > 8)
        new OMPalette(table);
}

} // namespace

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
