/*
 * Answers whether a fresh composition could differ from the last one by comparing two numbers kept
 * between calls: the surface change count and a hash of the screen format, realized palette and
 * window tree. No pixels are compared.
 */
#include "host/ui/screen_watch.h"

#include <functional>

#include "host/drawing/surface.h"
#include "host/system/screen.h"
#include "host/ui/window_tree.h"

namespace host {

namespace {

// FNV-1a over the values that decide what the screen shows.
class Digest {
public:
    void add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i, value >>= 8) {
            hash_ ^= value & 0xFF;
            hash_ *= 0x100000001B3ull;
        }
    }
    // Each edge passes through uint32_t so that a negative left cannot spread its sign over the
    // other half: left -1, top 5 packs as 0xFFFFFFFF00000005.
    void add(const RECT& r)
    {
        add(uint64_t(uint32_t(r.left)) << 32 | uint32_t(r.top));
        add(uint64_t(uint32_t(r.right)) << 32 | uint32_t(r.bottom));
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

void addWindow(Digest& d, const Window* w)
{
    d.add(reinterpret_cast<uintptr_t>(w));
    // The shift frees bit 0 for the destroying flag, so it cannot collide with a style bit.
    d.add(uint64_t(w->style) << 1 | (w->destroying ? 1 : 0));
    d.add(w->rect);
    d.add(reinterpret_cast<uintptr_t>(w->surface.get()));
    d.add(reinterpret_cast<uintptr_t>(w->menu));
    // WS_CAPTION is two bits, so the whole mask must match; a border alone leaves the title out of
    // the hash.
    if ((w->style & WS_CAPTION) == WS_CAPTION)
        d.add(std::hash<std::string>()(w->title));
    // The count goes in before the children so that the same windows nested differently feed a
    // different sequence.
    d.add(w->children.size());
    for (const Window* child : w->children)
        addWindow(d, child);
}

uint64_t layoutDigest()
{
    const WindowState& s = windowState();
    Digest d;
    const ScreenFormat f = screenFormat();
    d.add(uint64_t(uint32_t(f.width)) << 32 | uint32_t(f.height));
    d.add(uint64_t(f.bitsPerPixel));
    d.add(reinterpret_cast<uintptr_t>(s.active));
    d.add(s.hasRealized ? 1 : 0);
    if (s.hasRealized) {
        for (const PaletteEntry& e : s.realized)
            d.add(uint64_t(e.red) << 16 | uint64_t(e.green) << 8 | e.blue);
    }
    d.add(s.topLevel.size());
    for (const Window* w : s.topLevel)
        addWindow(d, w);
    return d.value();
}

} // namespace

bool ScreenWatch::changed()
{
    const uint64_t surfaces = Surface::changeCount();
    const uint64_t layout = layoutDigest();
    const bool result = first_ || surfaces != surfaceChanges_ || layout != layout_;
    first_ = false;
    surfaceChanges_ = surfaces;
    layout_ = layout;
    return result;
}

} // namespace host
