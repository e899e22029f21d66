/*
 * Draws on 8-bit canvases from one palette snapshot, one fill and one blend kept in module state.
 * The fill, its steps and the blend each lock the canvas into a top-row-first view, clip their
 * rectangles to its bounds and unlock before returning. startFill marks the first cell, and
 * repeated stepFill calls grow the region until one answers 0. blendStep looks its mixed colours
 * up with nearestColor, so snapshotPalette has to run before a stroke, and endBlend has to come
 * between two strokes.
 */
#include "Creative/painttools.h"

#include <algorithm>
#include <vector>

#include "Creative/canvasrows.h"
#include "Creative/randombag.h"
#include "omcanvs.h"
#include "omutil.h"

namespace {

// A rectangle as plain bounds, empty when right <= left or bottom <= top.
struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right > left ? right - left : 0; }
    int32_t height() const { return bottom > top ? bottom - top : 0; }
    bool empty() const { return width() == 0 || height() == 0; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Box boxOf(const OMRect& r)
{
    return {r.left(), r.top(), r.right(), r.bottom()};
}

// Boxes that do not meet give an inverted result, which counts as empty: spans 0-10 and 20-30 give
// left 20 and right 10, so width() is 0 and contains() is false.
Box intersect(const Box& a, const Box& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The canvas's pixels with the top row first.
struct Pixels {
    uint8_t* top = nullptr;
    int32_t pitch = 0;
    Box bounds;

    uint8_t& at(int32_t x, int32_t y) const { return top[intptr_t(y) * pitch + x]; }
};

// After true the caller must unlock the canvas on each way out; after false nothing is to be
// unlocked.
bool lockTopFirst(OMMemCanvas* canvas, Pixels& out)
{
    uint8_t* top = nullptr;
    int32_t pitch = 0;
    if (!lockRowsTopFirst(canvas, top, pitch))
        return false;
    out = {top, pitch, {0, 0, canvas->getWidth(), canvas->getHeight()}};
    return true;
}

struct PaletteSnapshot {
    OMColor colors[256];
    uint16_t red16[256] = {};
    uint16_t green16[256] = {};
    uint16_t blue16[256] = {};
    uint16_t red8[256] = {};
    uint16_t green8[256] = {};
    uint16_t blue8[256] = {};
};

PaletteSnapshot gPalette;

enum Cell : uint8_t { kUntouched = 0, kReached = 1, kProcessed = 2 };

// A step reads current and records new cells in next, so a pixel filled in a step does not spread
// before the following one.
struct FillState {
    bool inProgress = false;
    uint8_t colour = 0;
    uint8_t replaced = 0;
    Box area;  // the area given at the start, inside the canvas
    std::vector<uint8_t> current;
    std::vector<uint8_t> next;
};

FillState gFill;

// The buffer has a byte for each place of the dab's square (the rectangle
// before clipping), so the colours travel with the square along the stroke.
// Places clipped away when the blend began are recorded when first seen.
struct BlendState {
    bool begun = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> held;  // 1 where the buffer holds a colour
};

BlendState gBlend;

} // namespace

void snapshotPalette(OMCanvas* canvas)
{
    if (!canvas)
        return;
    canvas->getPalette(gPalette.colors);
    for (int i = 0; i < 256; ++i) {
        const OMColor& c = gPalette.colors[i];
        gPalette.red16[i] = c.getRed();
        gPalette.green16[i] = c.getGreen();
        gPalette.blue16[i] = c.getBlue();
        // The high bytes are kept apart so that nearestColor compares in 8-bit units and its
        // squares stay small.
        gPalette.red8[i] = uint16_t(c.getRed() / 256);
        gPalette.green8[i] = uint16_t(c.getGreen() / 256);
        gPalette.blue8[i] = uint16_t(c.getBlue() / 256);
    }
}

OMColor& paletteColor(OMColor& out, int32_t index)
{
    out = index >= 0 && index <= 255 ? gPalette.colors[index] : OMColor();
    return out;
}

uint8_t nearestColor(uint16_t red, uint16_t green, uint16_t blue)
{
    const int32_t r = red / 256;
    const int32_t g = green / 256;
    const int32_t b = blue / 256;
    int32_t best = kNearestStartDistance;
    uint8_t result = 0;
    for (int32_t i = kFirstPaintColor; i <= kLastPaintColor; ++i) {
        const int32_t dr = gPalette.red8[i] - r;
        const int32_t dg = gPalette.green8[i] - g;
        const int32_t db = gPalette.blue8[i] - b;
        const int32_t distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on ties and sets the limit: a grey 57 off
        // in each component scores 9747 and is taken, one 58 off scores 10092 and is not.
        if (distance < best) {
            best = distance;
            result = uint8_t(i);
            if (distance == 0)
                break;
        }
    }
    return result;
}

int32_t isMouseButtonDown()
{
    uint32_t buttons = 0;
    getMouseState(&buttons);
    return (buttons & 7u) ? 1 : 0;
}

void startFill(int32_t x, int32_t y, uint8_t colour, OMMemCanvas* canvas, const OMRect& area)
{
    // Any earlier fill is given up here, even when this start then fails.
    gFill.inProgress = false;
    Pixels pixels;
    if (!lockTopFirst(canvas, pixels))
        return;
    const Box inside = intersect(boxOf(area), pixels.bounds);
    if (!inside.contains(x, y) || pixels.at(x, y) == colour) {
        canvas->unlockBits();
        return;
    }
    gFill.replaced = pixels.at(x, y);
    pixels.at(x, y) = colour;
    gFill.colour = colour;
    gFill.inProgress = true;
    gFill.area = inside;
    const size_t cells = size_t(inside.width()) * size_t(inside.height());
    gFill.current.assign(cells, kUntouched);
    gFill.current[size_t(y - inside.top) * size_t(inside.width()) + size_t(x - inside.left)] = kReached;
    gFill.next = gFill.current;
    canvas->unlockBits();
}

int32_t stepFill(OMMemCanvas* canvas, const OMRect& area)
{
    // The maps are freed on the call after the fill ended or was cancelled, not by the step that
    // ended it, which still answers 1.
    if (!gFill.inProgress) {
        gFill.current.clear();
        gFill.current.shrink_to_fit();
        gFill.next.clear();
        gFill.next.shrink_to_fit();
        return 0;
    }
    Pixels pixels;
    if (!lockTopFirst(canvas, pixels))
        return 1;
    // The maps cover the start's area; the pixels must lie in today's area
    // and canvas as well.
    const Box& map = gFill.area;
    // Because this box lies inside the map, a neighbour that passes the test below also has a
    // valid cell index; a column of -1 or w is turned away.
    const Box allowed = intersect(intersect(map, boxOf(area)), pixels.bounds);
    const int32_t w = map.width();
    static constexpr int32_t kNeighbours[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    bool progress = false;
    for (int32_t row = 0; row < map.height(); ++row) {
        for (int32_t column = 0; column < w; ++column) {
            uint8_t& cell = gFill.current[size_t(row) * size_t(w) + size_t(column)];
            if (cell != kReached)
                continue;
            for (const auto& step : kNeighbours) {
                const int32_t nx = column + step[0];
                const int32_t ny = row + step[1];
                const int32_t px = map.left + nx;
                const int32_t py = map.top + ny;
                if (!allowed.contains(px, py))
                    continue;
                const size_t n = size_t(ny) * size_t(w) + size_t(nx);
                if (gFill.current[n] != kUntouched)
                    continue;
                // A pixel already filled in this step no longer holds the replaced colour, so a
                // second reached neighbour cannot take it again.
                if (randomExcept(3, -1) != 0 && pixels.at(px, py) == gFill.replaced) {
                    pixels.at(px, py) = gFill.colour;
                    gFill.next[n] = kReached;
                    progress = true;
                }
            }
            cell = kProcessed;
        }
    }
    // In next the cells just tried still read as reached, so a neighbour that lost its draw is
    // tried again on the following step.
    gFill.current = gFill.next;
    canvas->unlockBits();
    if (!progress)
        gFill.inProgress = false;
    return 1;
}

void cancelFill()
{
    gFill.inProgress = false;
}

void blendStep(const OMRect& rect, OMMemCanvas* canvas, const OMRect& clip)
{
    Pixels pixels;
    if (!lockTopFirst(canvas, pixels))
        return;
    const Box square = boxOf(rect);
    const Box clipped = intersect(intersect(square, boxOf(clip)), pixels.bounds);
    // The first call fixes the buffer's size from the unclipped square; pixels of a later, larger
    // square that fall outside that size are left alone.
    const bool begin = !gBlend.begun;
    if (begin) {
        gBlend.begun = true;
        gBlend.width = square.width();
        gBlend.height = square.height();
        const size_t places = size_t(gBlend.width) * size_t(gBlend.height);
        gBlend.buffer.assign(places, 0);
        gBlend.held.assign(places, 0);
    }
    // b is the buffer's byte at the pixel's place within this square.
    for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
        const int32_t row = y - square.top;
        if (row >= gBlend.height)
            break;
        for (int32_t x = clipped.left; x < clipped.right; ++x) {
            const int32_t column = x - square.left;
            if (column >= gBlend.width)
                break;
            const size_t place = size_t(row) * size_t(gBlend.width) + size_t(column);
            uint8_t& b = gBlend.buffer[place];
            uint8_t& c = pixels.at(x, y);
            // A place seen for the first time is recorded and its pixel stays unchanged, as there
            // is no earlier colour to mix in.
            if (begin || !gBlend.held[place]) {
                b = c;
                gBlend.held[place] = 1;
                continue;
            }
            const auto mix = [&](const uint16_t* table) {
                // Seven parts held colour to three parts canvas, rounded by the 5: held 10000 and
                // canvas 20000 give 13000. The sum is formed in 32 bits, and the result cannot
                // pass 65535.
                return uint16_t((7 * int32_t(table[b]) + 5 + 3 * int32_t(table[c])) / 10);
            };
            const uint8_t index = nearestColor(mix(gPalette.red16), mix(gPalette.green16), mix(gPalette.blue16));
            // The search covers the paint range, so a pixel outside it changes index even when
            // both colours are equal, and becomes 0 when nothing is near.
            c = index;
            b = index;
        }
    }
    canvas->unlockBits();
}

void endBlend()
{
    gBlend.begun = false;
    gBlend.width = 0;
    gBlend.height = 0;
    gBlend.buffer.clear();
    gBlend.buffer.shrink_to_fit();
    gBlend.held.clear();
    gBlend.held.shrink_to_fit();
}
