// Window canvases: drawing goes to the window's host surface (its client
// area), which the display presents.
#include "omcanvs.h"

#include "host/drawing/shapes.h"
#include "host/ui/display.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcursor.h"
#include "omutil.h"
#include "omwindow.h"

// Draws on a host surface: the window's own when there is a window, otherwise the one in surface_.
// The begin calls select its pixels as the device, and the end calls invalidate the whole surface
// before deselecting, so changes get presented. The surface is looked up anew on each call, and
// without one sizes are 0 and the begin calls fail.
OMWndCanvas::OMWndCanvas(OMWindow* window) : OMCanvas(getColorDepth()), window_(window) {}

OMWndCanvas::~OMWndCanvas()
{
    backBuffers_.removeAll();
}

host::Surface* OMWndCanvas::getSurface() const
{
    if (window_)
        return host::windowSurface(window_->getHandle());
    return surface_;
}

bool OMWndCanvas::isMinimized() const
{
    if (window_)
        return host::isIconic(window_->getHandle());
    return minimized_;
}

int32_t OMWndCanvas::getHeight()
{
    host::Surface* surface = getSurface();
    return surface ? surface->height() : 0;
}

int32_t OMWndCanvas::getWidth()
{
    host::Surface* surface = getSurface();
    return surface ? surface->width() : 0;
}

OMRect OMWndCanvas::getVisibleRect()
{
    OMRect visible(0, 0, getWidth(), getHeight());
    if (!window_)
        return visible;
    const host::HWND hwnd = window_->getHandle();
    // The screen's origin in this window's coordinates. With the client area at (100, 50) on a
    // 640x480 screen this is (-100, -50), so the screen covers (-100, -50) to (540, 430) and an
    // 800x600 client area is cut to (0, 0) to (540, 430). The frame's client area cuts it further
    // in the same way.
    const host::POINT screen = host::mapWindowPoint(nullptr, hwnd, host::POINT{0, 0});
    const OMRect screenRect = getScreenRect(0);
    visible &= OMRect(screen.x, screen.y, screen.x + screenRect.width(), screen.y + screenRect.height());
    const OMApp* app = OMApp::getApp();
    if (const host::HWND frame = app ? app->getFrame() : nullptr; frame && frame != hwnd) {
        const host::POINT origin = host::mapWindowPoint(frame, hwnd, host::POINT{0, 0});
        const host::RECT client = host::getClientRect(frame);
        visible &= OMRect(origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
    }
    return visible;
}

void OMWndCanvas::clear(const OMColor& color)
{
    OMCanvas::clear(color);
    if (color.getIndex() == -2)
        return;
    if (window_) {
        host::invalidateRect(window_->getHandle(), nullptr, true);
        host::updateWindow(window_->getHandle());
    } else if (host::Surface* surface = getSurface()) {
        surface->invalidateAll();
    }
}

bool OMWndCanvas::beginDraw()
{
    host::Surface* surface = getSurface();
    if (!surface || surface->pixels().isEmpty())
        return false;
    // A minimised canvas still begins with success, but with nothing_ as its clip in place of the
    // clip region.
    selectDevice(&surface->pixels(), isMinimized() ? &nothing_ : getClipRegion().handle());
    return true;
}

void OMWndCanvas::endDraw()
{
    // A selected device is the sign that beginDraw succeeded, so this test must come before the
    // deselection below.
    if (getDevice())
        getSurface()->invalidateAll();
    selectDevice(nullptr, nullptr);
}

bool OMWndCanvas::beginBlit(const OMRegion* region, bool destination)
{
    host::Surface* surface = getSurface();
    if (!surface || surface->pixels().isEmpty())
        return false;
    // Remembered for endBlit, so that a blit that only reads from this canvas causes no repaint.
    asDestination_ = destination;
    const host::Region* clip = nullptr;
    if (destination && region && region->isSet()) {
        blitClip_ = *region->handle();
        clip = &blitClip_;
    }
    selectDevice(&surface->pixels(), isMinimized() ? &nothing_ : clip);
    return true;
}

void OMWndCanvas::endBlit()
{
    if (getDevice() && asDestination_)
        getSurface()->invalidateAll();
    asDestination_ = false;
    selectDevice(nullptr, nullptr);
}

void OMWndCanvas::applyPalette(const host::PaletteEntry* entries)
{
    if (window_) {
        host::realizeSystemPalette(entries);
        return;
    }
    if (surface_)
        surface_->realizePalette(entries);
}

void OMWndCanvas::releasePalette()
{
    if (!window_ && surface_)
        surface_->unrealizePalette();
}

void OMWndCanvas::setCursor(OMCursor* cursor)
{
    cursor_ = cursor;
    if (cursor) {
        // For a cursor that is not yet current, install makes it current and calls back into
        // setCursor; the nested install then finds it current and returns, which ends the
        // recursion.
        cursor->install(this);
        return;
    }
    OMWindow* active = OMWindow::getActiveWindow();
    if (active && active->getCanvas() == this)
        OMCursor::setCurrent(nullptr);
}
