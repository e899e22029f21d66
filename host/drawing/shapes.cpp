/*
 * Draws solid shapes by reducing them to pattern fills. Area shapes end in fillRect, which passes
 * one rectangle to patBlt: fillRegion splits a region into rectangles for it, while frameRegion
 * and drawRectangle get their outlines by subtracting one region from another and pass the result
 * to fillRegion. Lines take their own path through polyline, which steps along each segment and
 * plots point by point. Nothing is kept between calls.
 */
#include "host/drawing/shapes.h"

#include <cstdlib>
#include <utility>

#include "host/drawing/blit.h"

namespace host {

void fillRect(PixelBuffer& dst, const RegionRect& rect, ColorRef brush, const Region* clip)
{
    // Edges in the wrong order count as no area here; they are not swapped as drawRectangle does.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    patBlt(dst, rect.left, rect.top, int32_t(int64_t(rect.right) - rect.left),
           int32_t(int64_t(rect.bottom) - rect.top), PATCOPY, brush, clip);
}

void fillRegion(PixelBuffer& dst, const Region& region, ColorRef brush, const Region* clip)
{
    // Starting from the buffer's bounds keeps every resulting rectangle inside the pixels. An
    // empty clip region stops the drawing, while a null one does not limit it.
    Region area(0, 0, dst.width(), dst.height());
    if (!area.combine(area, &region, CombineMode::And))
        return;
    if (clip && !area.combine(area, clip, CombineMode::And))
        return;
    for (const RegionRect& r : area.rects())
        fillRect(dst, r, brush);
}

void frameRegion(PixelBuffer& dst, const Region& region, ColorRef brush, int32_t width, int32_t height,
                 const Region* clip)
{
    if (region.isEmpty())
        return;
    // What is left of the region after shrinking it by the frame's size.
    Region inside(region);
    // A pixel stays inside only if the pixels width to its left and right and height above and
    // below are in the region too. For a region 0..10 square with width 2 and height 1, the four
    // shifted copies leave columns 2..8 and rows 1..9.
    const int32_t shifts[4][2] = {{-width, 0}, {width, 0}, {0, -height}, {0, height}};
    for (const auto& shift : shifts) {
        Region moved(region);
        moved.offset(shift[0], shift[1]);
        inside.combine(inside, &moved, CombineMode::And);
    }
    Region frame(region);
    // If nothing survived the shrinking, the frame is the whole region.
    frame.combine(frame, &inside, CombineMode::Diff);
    fillRegion(dst, frame, brush, clip);
}

void drawRectangle(PixelBuffer& dst, const RegionRect& rect, const std::optional<Pen>& pen,
                   std::optional<ColorRef> brush, const Region* clip)
{
    int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (left == right || top == bottom)
        return;
    if (!pen) {
        if (brush)
            fillRect(dst, RegionRect{left, top, right - 1, bottom - 1}, *brush, clip);
        return;
    }
    const int32_t w = pen->width < 1 ? 1 : pen->width;
    const int32_t half = w / 2;
    // With edges 0 and 10 and a pen of 3, half is 1: outer runs from -1 to 11 and inner from 2 to
    // 8, so the strokes cover -1..1 and 8..10, centred on 0 and 9.
    const RegionRect outer{left - half, top - half, right - 1 - half + w, bottom - 1 - half + w};
    const RegionRect inner{left - half + w, top - half + w, right - 1 - half, bottom - 1 - half};
    if (brush)
        fillRect(dst, inner, *brush, clip);
    Region outline(outer.left, outer.top, outer.right, outer.bottom);
    // When the strokes meet, inner has no area: the hole is empty and the outline fills all of
    // outer.
    const Region hole(inner.left, inner.top, inner.right, inner.bottom);
    outline.combine(outline, &hole, CombineMode::Diff);
    fillRegion(dst, outline, pen->color, clip);
}

void polyline(PixelBuffer& dst, const Point* points, int count, const Pen& pen, const Region* clip)
{
    const std::optional<uint32_t> value = dst.pixelValue(pen.color);
    if (!value || dst.isEmpty())
        return;
    const int32_t w = pen.width < 1 ? 1 : pen.width;
    auto plot = [&](int32_t x, int32_t y) {
        if (w > 1) {
            // No bounds test comes first, because a square centred outside the buffer can still
            // reach into it.
            patBlt(dst, x - w / 2, y - w / 2, w, w, PATCOPY, pen.color, clip);
            return;
        }
        if (x < 0 || y < 0 || x >= dst.width() || y >= dst.height())
            return;
        if (clip && !clip->containsPoint(x, y))
            return;
        dst.setPixel(x, y, *value);
    };
    // A shared corner is plotted as the start of the next segment. Fewer than two points, or a
    // segment of no length, plot nothing.
    for (int i = 0; i + 1 < count; ++i) {
        // Bresenham: a step along the longer axis each pixel; the other
        // follows the error term. The segment's last point is left out.
        int32_t x = points[i].x, y = points[i].y;
        const int32_t dx = std::abs(points[i + 1].x - x), dy = std::abs(points[i + 1].y - y);
        const int32_t sx = points[i + 1].x < x ? -1 : 1, sy = points[i + 1].y < y ? -1 : 1;
        const bool steep = dy > dx;
        // These are references to x and y, so stepping them moves the point that plot receives.
        int32_t& major = steep ? y : x;
        int32_t& minor = steep ? x : y;
        const int32_t majorLength = steep ? dy : dx, minorLength = steep ? dx : dy;
        const int32_t majorStep = steep ? sy : sx, minorStep = steep ? sx : sy;
        // From (0,0) to (5,2) e starts at -1 and the points are (0,0), (1,0), (2,1), (3,1), (4,2).
        // An exact tie, e = 0, does not step the minor axis.
        int64_t e = 2 * int64_t(minorLength) - majorLength;
        for (int32_t step = 0; step < majorLength; ++step, major += majorStep) {
            plot(x, y);
            if (e > 0) {
                minor += minorStep;
                e -= 2 * int64_t(majorLength);
            }
            e += 2 * int64_t(minorLength);
        }
    }
}

} // namespace host
