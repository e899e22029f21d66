#pragma once
// Filled and framed rectangles and regions and lines with solid brushes and
// pens, by the system's rules: a rectangle covers left .. right - 1 and
// top .. bottom - 1; a line leaves out its end point. Every operation is
// clipped to the buffer and to an optional clip region; an invalid colour
// draws nothing.
#include <cstdint>
#include <optional>

#include "host/drawing/color.h"
#include "host/drawing/pixels.h"
#include "host/drawing/region.h"

namespace host {

// A solid pen.
struct Pen {
    ColorRef color = RGB(0, 0, 0);
    int32_t width = 1;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// FillRect.
void fillRect(PixelBuffer& dst, const RegionRect& rect, ColorRef brush, const Region* clip = nullptr);
// FillRgn.
void fillRegion(PixelBuffer& dst, const Region& region, ColorRef brush, const Region* clip = nullptr);
// FrameRgn: the part of the region within width pixels of its left or right
// border or height pixels of its top or bottom border.
void frameRegion(PixelBuffer& dst, const Region& region, ColorRef brush, int32_t width, int32_t height,
                 const Region* clip = nullptr);
// Rectangle: the interior filled with the brush (none: hollow), the outline
// drawn with the pen centred on the edges left, top, right - 1 and
// bottom - 1 (none: no outline, and the filled area loses its last column
// and row, as the system's does).
void drawRectangle(PixelBuffer& dst, const RegionRect& rect, const std::optional<Pen>& pen,
                   std::optional<ColorRef> brush, const Region* clip = nullptr);
// Polyline: each segment from its start point up to, not including, its end
// point. A pen wider than 1 draws a square of its width centred on each
// point of the line.
void polyline(PixelBuffer& dst, const Point* points, int count, const Pen& pen, const Region* clip = nullptr);

} // namespace host
