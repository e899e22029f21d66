// The picture background and its stack of saved areas.
#include "ompicurl.h"

#include "host/drawing/rop.h"
#include "omanimation.h"
#include "omresource.h"

OMCanvasSnapshot::OMCanvasSnapshot(const OMRect& rect, OMCanvas* source) : x_(rect.left()), y_(rect.top())
{
    // A rectangle wholly outside the background arrives as the empty
    // rectangle: nothing to save, and nothing to restore later.
    if (!source || !rect.isSet() || rect.width() <= 0 || rect.height() <= 0)
        return;
    canvas_ = new OMMemCanvas(rect.width(), rect.height(), 8);
    OMColor colors[256];
    // The copy has 8 bits per pixel, so it takes over the source's 256 colours before the pixels
    // are copied; both canvases then share one palette.
    source->getPalette(colors);
    canvas_->setPalette(colors);
    canvas_->blt(source, rect.left(), rect.top(), rect.width(), rect.height(), 0, 0, host::SRCCOPY, nullptr);
}

void OMCanvasSnapshot::restore(OMCanvas* destination) const
{
    if (!canvas_ || !destination)
        return;
    destination->blt(canvas_, 0, 0, canvas_->getWidth(), canvas_->getHeight(), x_, y_, host::SRCCOPY, nullptr);
}

OMPictureURL::OMPictureURL(const OMRect& rect, OMIStream* stream)
    : background_(new OMMemCanvas(rect.width(), rect.height(), 8, 1))
{
    loadBackground(stream);
}

void OMPictureURL::loadBackground(OMIStream* stream)
{
    drawASEQPictureFromStream(background_, stream, 0);
}

void OMPictureURL::loadBackgroundResource(int32_t resource)
{
    drawASEQPictureFromResource(background_, new OMResource(resource, "ASEQ"), 0);
}

OMPictureURL::~OMPictureURL()
{
    delete background_;
    snapshots_.clear(true);
}

void OMPictureURL::saveArea(const OMRect& rect)
{
    // Clipping keeps the copy within the background's pixels: on a background 640 wide, an area
    // from 600 to 700 across is saved as 40 wide.
    const OMRect inside = rect & OMRect(0, 0, background_->getWidth(), background_->getHeight());
    // An area wholly outside still pushes an empty snapshot, so each saveArea stays paired with
    // one restoreArea.
    snapshots_.prepend(new OMCanvasSnapshot(inside, background_));
}

void OMPictureURL::restoreArea()
{
    // The newest snapshot comes first because saveArea prepends. Where saved areas overlap,
    // undoing them in this order brings back the oldest pixels last.
    OMCanvasSnapshot* newest = snapshots_.firstItem();
    if (!newest)
        return;
    newest->restore(background_);
    snapshots_.remove(newest);
    delete newest;
}

int32_t OMPictureURL::drawBackground(OMCanvas* canvas, const OMRegion& region, OMRect& drawn)
{
    // The drawn rectangle is reported even without a canvas. Source and destination use the same
    // coordinates, so the picture stays aligned, and the region limits the copy to its own shape
    // within the bounding box.
    drawn = region.boundingBox();
    if (canvas && drawn.isSet())
        canvas->blt(background_, drawn.left(), drawn.top(), drawn.width(), drawn.height(), drawn.left(), drawn.top(),
                    host::SRCCOPY, &region);
    return 0;
}

void OMPictureURL::setPalette(const OMColor* colors)
{
    background_->setPalette(colors);
}
