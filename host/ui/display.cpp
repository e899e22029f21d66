/*
 * Keeps the chosen display back-end and composes the window tree into a picture of the virtual
 * screen. The back-end sits in one slot, filled from the settings at first use and exchanged by
 * useDisplay. composeScreenInto readies the buffer and its colour table, then composeWindow paints
 * the top-level windows and goes down into their children, clipping them to the parent's client
 * area. The palette functions change the realised entries in the window state, which the next
 * composition on 8 bits picks up.
 */
#include "host/ui/display.h"

#include <cstring>
#include <utility>

#include "host/drawing/blit.h"
#include "host/drawing/shapes.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/ui/caption.h"
#include "host/ui/headless/headless_display.h"
#include "host/ui/sdl/sdl_display.h"
#include "host/ui/window_tree.h"

namespace host {

namespace {

std::unique_ptr<Display>& chosen()
{
    // Leaked on purpose: windows destroyed during exit still reach it.
    static std::unique_ptr<Display>& d = *new std::unique_ptr<Display>();
    return d;
}

constexpr ColorRef kBorderColor = RGB(192, 192, 192);

// Paints w and its children inside within, the part its parent leaves it. A hidden, minimised or
// dying window returns at once, which leaves out its children too.
void composeWindow(PixelBuffer& screen, const Window* w, const Region& within)
{
    if (!(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || w->destroying)
        return;
    const RECT outer = screenRect(w);
    Region area(outer.left, outer.top, outer.right, outer.bottom);
    if (!area.combine(area, &within, CombineMode::And))
        return;
    const POINT origin = clientOrigin(w);
    const RECT clientBox = getClientRect(const_cast<Window*>(w));
    Region client(origin.x, origin.y, origin.x + clientBox.right, origin.y + clientBox.bottom);
    client.combine(client, &area, CombineMode::And);

    // The frame is what remains of the visible area once the client area is taken out.
    Region frame(area);
    if (frame.combine(frame, &client, CombineMode::Diff)) {
        fillRegion(screen, frame, kBorderColor);
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME; testing for non-zero would
        // give a caption to windows with just a border.
        if ((w->style & WS_CAPTION) == WS_CAPTION)
            drawCaption(screen, w, area);
    }
    if (client.isEmpty())
        return;
    if (w->surface && !std::as_const(*w->surface).pixels().isEmpty()) {
        BlitOptions options;
        options.clip = &client;
        bitBlt(screen, origin.x, origin.y, w->surface->width(), w->surface->height(),
               &std::as_const(*w->surface).pixels(), 0, 0, SRCCOPY, options);
    }
    // Children over their parent, bottom to top.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        composeWindow(screen, *it, client);
}

} // namespace

Display& display()
{
    if (!chosen())
        chosen() = settings().display() == DisplayKind::Headless ? makeDisplayFromSettings()
                                                                 : makeSdlDisplayFromSettings();
    return *chosen();
}

Display* displayIfMade()
{
    return chosen().get();
}

// The previous back-end passes to the caller and lives as long as the caller keeps it.
std::unique_ptr<Display> useDisplay(std::unique_ptr<Display> d)
{
    std::unique_ptr<Display> previous = std::move(chosen());
    chosen() = std::move(d);
    return previous;
}

PixelBuffer composeScreen()
{
    PixelBuffer screen;
    composeScreenInto(screen);
    return screen;
}

void composeScreenInto(PixelBuffer& screen)
{
    const ScreenFormat f = screenFormat();
    int depth = f.bitsPerPixel;
    // A depth not handled here is composed as 8 bits.
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        depth = 8;
    if (screen.isEmpty() || screen.width() != f.width || screen.height() != f.height ||
        screen.bitsPerPixel() != depth || !screen.isTopDown())
        screen = PixelBuffer(f.width, f.height, depth, true);
    else
        std::memset(screen.bits(), 0, screen.byteSize());
    // Set on each composition, even into a reused buffer, as the palette may have changed since
    // the last one.
    if (depth == 8) {
        PaletteEntry system[256];
        getSystemPalette(system);
        RgbQuad table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = RgbQuad{system[i].blue, system[i].green, system[i].red, 0};
        screen.setColorTable(0, 256, table);
    }
    const Region whole(0, 0, f.width, f.height);
    const std::vector<Window*>& tops = windowState().topLevel;
    // The list runs from top to bottom, so it is walked backwards and the topmost window is
    // painted last.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        composeWindow(screen, *it, whole);
}

void getSystemPalette(PaletteEntry* out)
{
    getSystemPaletteEntries(0, 256, out);
    const WindowState& s = windowState();
    if (s.hasRealized && screenFormat().bitsPerPixel == 8) {
        for (int i = 10; i < 246; ++i)
            out[i] = PaletteEntry{s.realized[i].red, s.realized[i].green, s.realized[i].blue, 0};
    }
}

bool realizeSystemPalette(const PaletteEntry* entries)
{
    if (!entries)
        return false;
    WindowState& s = windowState();
    // Starting from hasRealized makes the first realisation count as a change whatever its colours
    // are. After that, entries that differ just in 0-9 or 246-255 change nothing.
    bool same = s.hasRealized;
    for (int i = 10; i < 246 && same; ++i) {
        same = s.realized[i].red == entries[i].red && s.realized[i].green == entries[i].green &&
               s.realized[i].blue == entries[i].blue;
    }
    if (same)
        return false;
    for (int i = 0; i < 256; ++i)
        s.realized[i] = PaletteEntry{entries[i].red, entries[i].green, entries[i].blue, 0};
    s.hasRealized = true;
    for (Window* w : s.all) {
        if (w->surface)
            w->surface->realizePalette(s.realized);
    }
    return true;
}

void resetSystemPalette()
{
    WindowState& s = windowState();
    // The old entries stay stored but are ignored, and realising the same palette again counts as
    // a change.
    s.hasRealized = false;
    for (Window* w : s.all) {
        if (w->surface)
            w->surface->unrealizePalette();
    }
}

} // namespace host
