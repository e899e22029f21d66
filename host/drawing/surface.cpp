/*
 * Keeps a pixel buffer together with the region changed since it was last collected. Drawing areas
 * gather in changed_ through invalidate until takeChanges hands them over and starts again from
 * empty. Size and palette changes mark the whole surface, and a counter shared by all surfaces
 * moves along.
 */
#include "host/drawing/surface.h"

namespace host {

Surface::Surface(int32_t width, int32_t height, int bitsPerPixel)
    : bitsPerPixel_(bitsPerPixel), pixels_(width, height, bitsPerPixel, true)
{
    setSystemColors(nullptr);
}

void Surface::resize(int32_t width, int32_t height)
{
    PixelBuffer resized(width, height, bitsPerPixel_, true);
    // The old colours must be copied before the old buffer is replaced.
    if (pixels_.colorCount() == resized.colorCount())
        resized.setColorTable(0, pixels_.colorCount(), pixels_.colorTable());
    pixels_ = std::move(resized);
    changed_ = Region();
    // This has to follow the swap, since invalidate clips to the current size.
    invalidateAll();
}

void Surface::realizePalette(const PaletteEntry* entries)
{
    setSystemColors(entries);
    invalidateAll();
}

void Surface::unrealizePalette()
{
    setSystemColors(nullptr);
    invalidateAll();
}

void Surface::setSystemColors(const PaletteEntry* realized)
{
    ++changeCount_;
    if (bitsPerPixel_ != 8)
        return;
    PaletteEntry system[256];
    getSystemPaletteEntries(0, 256, system);
    RgbQuad table[256];
    for (int i = 0; i < 256; ++i) {
        // The first and last ten entries stay the system's, whatever the palette holds there.
        const PaletteEntry& e = (realized && i >= 10 && i < 246) ? realized[i] : system[i];
        table[i] = RgbQuad{e.blue, e.green, e.red, 0};
    }
    pixels_.setColorTable(0, 256, table);
}

void Surface::invalidate(const RegionRect& rect)
{
    Region area(0, 0, width(), height());
    const Region part(rect.left, rect.top, rect.right, rect.bottom);
    ++changeCount_;
    if (area.combine(area, &part, CombineMode::And))
        changed_.combine(changed_, &area, CombineMode::Or);
}

Region Surface::takeChanges()
{
    Region changes(changed_);
    changed_ = Region();
    return changes;
}

} // namespace host
