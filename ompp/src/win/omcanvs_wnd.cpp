// Window canvases: drawing goes to the window's host surface (its client
// area), which the display presents.
#include "omcanvs.h"

#include "host/drawing/shapes.h"
#include "omutil.h"

OMWndCanvas::OMWndCanvas(OMWindow* window) : OMCanvas(getColorDepth()), window_(window) {}

OMWndCanvas::~OMWndCanvas()
{
    backBuffers_.removeAll();
}

int32_t OMWndCanvas::getHeight()
{
    return surface_ ? surface_->height() : 0;
}

int32_t OMWndCanvas::getWidth()
{
    return surface_ ? surface_->width() : 0;
}

void OMWndCanvas::clear(const OMColor& color)
{
    OMCanvas::clear(color);
    if (surface_ && color.getIndex() != -2)
        surface_->invalidateAll();
}

int OMWndCanvas::beginDraw()
{
    if (!surface_ || surface_->pixels().isEmpty())
        return 0;
    selectDevice(&surface_->pixels(), minimized_ ? &nothing_ : getClipRegion().handle());
    return 1;
}

void OMWndCanvas::endDraw()
{
    if (getDevice())
        surface_->invalidateAll();
    selectDevice(nullptr, nullptr);
}

int OMWndCanvas::beginBlit(const OMRegion* region, bool destination)
{
    if (!surface_ || surface_->pixels().isEmpty())
        return 0;
    asDestination_ = destination;
    const host::Region* clip = nullptr;
    if (destination && region && region->isSet()) {
        blitClip_ = *region->handle();
        clip = &blitClip_;
    }
    selectDevice(&surface_->pixels(), minimized_ ? &nothing_ : clip);
    return 1;
}

void OMWndCanvas::endBlit()
{
    if (getDevice() && asDestination_)
        surface_->invalidateAll();
    asDestination_ = false;
    selectDevice(nullptr, nullptr);
}

void OMWndCanvas::applyPalette(const host::PaletteEntry* entries)
{
    if (surface_)
        surface_->realizePalette(entries);
}

void OMWndCanvas::releasePalette()
{
    if (surface_)
        surface_->unrealizePalette();
}
