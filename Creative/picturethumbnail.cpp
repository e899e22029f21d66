/*
 * Gives each thumbnail a canvas of its own, filled once at construction and copied to the stage at
 * each draw. All constructors go through makeCanvas first, because the picture or animation image
 * is drawn into that canvas. Later changes to the picture file do not reach an existing thumbnail.
 */
#include "Creative/picturethumbnail.h"

#include "Creative/picturefiles.h"
#include "host/drawing/rop.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omtworld.h"

PictureThumbnail::PictureThumbnail(const OMRect& bounds, int32_t n, OMTrinketWorld* world) : OMTrinket(world, 0)
{
    makeCanvas(bounds);
    // The identity table keeps the file's colour indices as they are when the picture is reduced.
    uint8_t identity[256];
    for (int i = 0; i < 256; ++i)
        identity[i] = uint8_t(i);
    readPicture(picturePath(n), canvas_, identity);
    pictureNumber_ = n;
    setBounds(bounds);
}

PictureThumbnail::PictureThumbnail(const OMRect& bounds, OMAnimation* animation, int32_t x, int32_t y,
                                   OMTrinketWorld* world)
    : OMTrinket(world, 0)
{
    makeCanvas(bounds);
    canvas_->setFilled(true);
    canvas_->setFramed(true);
    canvas_->setFillColor(OMColor(int32_t(255)));
    canvas_->setFrameColor(OMColor(int32_t(255)));
    canvas_->drawRect(OMRect(0, 0, canvas_->getWidth(), canvas_->getHeight()));
    if (animation)
        animation->drawImageTo(0, x, y, canvas_, OMRect(0, 0, canvas_->getWidth(), canvas_->getHeight()));
    setBounds(bounds);
}

PictureThumbnail::PictureThumbnail(const OMRect& bounds, OMTrinketWorld* world) : OMTrinket(world, 0)
{
    makeCanvas(bounds);
    setBounds(bounds);
}

PictureThumbnail::~PictureThumbnail()
{
    delete canvas_;
}

void PictureThumbnail::makeCanvas(const OMRect& bounds)
{
    setKind(kKind);
    // An empty or inverted rectangle still gets a canvas of at least one pixel each way.
    canvas_ = new OMMemCanvas(bounds.width() > 0 ? bounds.width() : 1, bounds.height() > 0 ? bounds.height() : 1, 8);
    OMTrinketWorld* stage = getWorld();
    // Without a world or an offscreen canvas the new canvas keeps the palette it was created with.
    if (OMCanvas* source = stage ? stage->getOffscreenCanvas() : nullptr) {
        OMColor colors[256];
        source->getPalette(colors);
        canvas_->setPalette(colors);
    }
}

OMScriptableObject* PictureThumbnail::clone()
{
    auto* copy = new PictureThumbnail(getBounds(), getWorld());
    // The copy has equal bounds, so the pixels go over one to one without reading the file again.
    // Each object keeps its own canvas, which its destructor deletes.
    copy->canvas_->blt(canvas_, 0, 0, canvas_->getWidth(), canvas_->getHeight(), 0, 0, host::SRCCOPY, nullptr);
    copy->pictureNumber_ = pictureNumber_;
    return copy;
}

void PictureThumbnail::draw()
{
    OMCanvas* stage = getCanvas();
    const OMRect& bounds = getBounds();
    stage->blt(canvas_, 0, 0, canvas_->getWidth(), canvas_->getHeight(), bounds.left(), bounds.top(), host::SRCCOPY,
               nullptr);
}
