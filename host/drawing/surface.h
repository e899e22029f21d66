#pragma once
// A window's drawing surface: the pixels of its client area in the screen's
// format, which the display back-end presents. On an 8-bit screen its colour
// table is the system palette: the 20 static colours at 0-9 and 246-255 and
// the realised palette's colours at 10-245. Drawing marks what changed so
// the back-end presents only that.
#include <cstdint>

#include "host/drawing/color.h"
#include "host/drawing/pixels.h"
#include "host/drawing/region.h"

namespace host {

class Surface {
public:
    // Top-down pixels of the given size and depth, all 0, with the system
    // palette as colour table on 8 bits.
    Surface(int32_t width, int32_t height, int bitsPerPixel);

    // Whoever takes the pixels to write counts as changing them, so that
    // the display never misses a drawing that did not mark its area.
    PixelBuffer& pixels()
    {
        ++changeCount_;
        return pixels_;
    }
    const PixelBuffer& pixels() const { return pixels_; }
    int32_t width() const { return pixels_.width(); }
    int32_t height() const { return pixels_.height(); }
    int bitsPerPixel() const { return bitsPerPixel_; }

    // New size; the pixels start over at 0 and all of it is changed.
    void resize(int32_t width, int32_t height);

    // Takes entries 10 to 245 of the palette into the system palette (8-bit
    // surfaces; deeper ones keep no palette). Everything is changed.
    void realizePalette(const PaletteEntry* entries);
    // Back to the static colours with black at 10 to 245.
    void unrealizePalette();

    // Marks part of the surface as changed (clipped to the surface).
    void invalidate(const RegionRect& rect);
    void invalidateAll() { invalidate(RegionRect{0, 0, width(), height()}); }
    // The changed area since the last call, which forgets it.
    Region takeChanges();

    // Counts the changes of every surface (drawing marked, pixels taken to
    // write, size or palette changed): the display composes the screen
    // again only when it moved.
    static uint64_t changeCount() { return changeCount_; }

private:
    void setSystemColors(const PaletteEntry* realized);

    int bitsPerPixel_;
    PixelBuffer pixels_;
    Region changed_;
    static inline uint64_t changeCount_ = 0;
};

} // namespace host
