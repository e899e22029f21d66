#include "host/ui/legacy_dc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/drawing/blit.h"
#include "host/drawing/lookup_rows.h"
#include "host/drawing/shapes.h"
#include "host/system/screen.h"
#include "host/ui/display.h"
#include "host/ui/window.h"
#include "host/ui/window_tree.h"

namespace host {

struct LogicalPalette {
    std::vector<PaletteEntry> entries;
    int selections = 0;
    bool stock = false;
};

struct Bitmap {
    PixelBuffer pixels;
    bool deviceIndependent = false;
    int selections = 0;
    bool stock = false;
};

namespace {

// What 256 source values become on a target, and what that was made from:
// a transfer rebuilds it only when the colours or the target's table changed.
struct Translation {
    bool valid = false;
    int depth = 0;
    RgbQuad source[256];
    RgbQuad target[256];
    uint32_t values[256];
    // The values as bytes, for 8-bit targets.
    uint8_t bytes[256];
    bool identity = false;
    // The longest run of values an 8-bit target keeps as they are (empty
    // when none is kept): with the static colours of the target's table
    // apart from the source's, most pixels of a picture lie in it.
    int keptFirst = 0;
    int keptLast = -1;
};

} // namespace

struct DeviceContext {
    enum class Kind { Window, Screen, Memory };
    Kind kind = Kind::Window;
    HWND window = nullptr;
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    bool hasClip = false;
    Region clip;
    bool painting = false;
    Region paintArea;
    bool background = false;
    Translation translation;
};

namespace {

constexpr int kStaticLow = 10;
constexpr int kStaticHigh = 246;

// The system's default palette: the 20 static colours, the low ten then
// the high ten. Indices past its end stand for its first entry.
constexpr int kDefaultEntries = 20;

HPALETTE stockPalette()
{
    // Leaked on purpose: contexts released during exit still refer to it.
    static LogicalPalette* palette = [] {
        auto* p = new LogicalPalette();
        p->stock = true;
        p->entries.assign(kDefaultEntries, PaletteEntry{});
        getSystemPaletteEntries(0, kStaticLow, p->entries.data());
        getSystemPaletteEntries(kStaticHigh, 256 - kStaticHigh, p->entries.data() + kStaticLow);
        return p;
    }();
    return palette;
}

HBITMAP stockBitmap()
{
    static Bitmap* bitmap = [] {
        auto* b = new Bitmap();
        b->stock = true;
        b->pixels = PixelBuffer(1, 1, 1, true);
        return b;
    }();
    return bitmap;
}

void choosePalette(HDC dc, HPALETTE palette)
{
    if (dc->palette)
        --dc->palette->selections;
    dc->palette = palette;
    ++palette->selections;
    dc->translation.valid = false;
}

void chooseBitmap(HDC dc, HBITMAP bitmap)
{
    if (dc->bitmap)
        --dc->bitmap->selections;
    dc->bitmap = bitmap;
    if (bitmap)
        ++bitmap->selections;
    dc->translation.valid = false;
}

HDC newContext(DeviceContext::Kind kind, HWND window)
{
    auto* dc = new DeviceContext();
    dc->kind = kind;
    dc->window = window;
    choosePalette(dc, stockPalette());
    if (kind == DeviceContext::Kind::Memory)
        chooseBitmap(dc, stockBitmap());
    return dc;
}

void freeContext(HDC dc)
{
    if (dc->palette)
        --dc->palette->selections;
    if (dc->bitmap)
        --dc->bitmap->selections;
    delete dc;
}

// The pixels a context draws on, with what must be marked as changed on a
// window's surface; null when there is nothing to draw on.
struct Target {
    PixelBuffer* pixels = nullptr;
    Surface* surface = nullptr;
};

Target targetOf(HDC dc)
{
    Target t;
    if (!dc)
        return t;
    switch (dc->kind) {
    case DeviceContext::Kind::Window:
        if (isWindow(dc->window)) {
            t.surface = windowSurface(dc->window);
            if (t.surface && !t.surface->pixels().isEmpty())
                t.pixels = &t.surface->pixels();
        }
        break;
    case DeviceContext::Kind::Memory:
        if (dc->bitmap && !dc->bitmap->pixels.isEmpty())
            t.pixels = &dc->bitmap->pixels;
        break;
    case DeviceContext::Kind::Screen:
        break;
    }
    return t;
}

// The area a drawing may touch: the target, the clip region, the paint area.
Region drawArea(const HDC dc, const PixelBuffer& pixels)
{
    Region area(0, 0, pixels.width(), pixels.height());
    if (dc->hasClip)
        area.combine(area, &dc->clip, CombineMode::And);
    if (dc->painting)
        area.combine(area, &dc->paintArea, CombineMode::And);
    return area;
}

void markChanged(const Target& t, const RegionRect& rect)
{
    if (t.surface)
        t.surface->invalidate(rect);
}

bool sameRgb(const RgbQuad& a, const RgbQuad& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The translation of 256 source colours onto the target, from the context's
// cache when nothing changed.
const Translation& translationFor(HDC dc, const RgbQuad* source, const PixelBuffer& target)
{
    Translation& t = dc->translation;
    const int depth = target.bitsPerPixel();
    RgbQuad table[256] = {};
    if (depth == 8)
        std::copy_n(target.colorTable(), std::min(256, target.colorCount()), table);
    if (t.valid && t.depth == depth && std::memcmp(t.source, source, sizeof t.source) == 0 &&
        std::memcmp(t.target, table, sizeof t.target) == 0)
        return t;
    t.valid = true;
    t.depth = depth;
    std::memcpy(t.source, source, sizeof t.source);
    std::memcpy(t.target, table, sizeof t.target);
    t.identity = depth == 8;
    t.keptFirst = 0;
    t.keptLast = -1;
    int runFirst = 0;
    for (int v = 0; v < 256; ++v) {
        const RgbQuad& c = source[v];
        if (depth == 8) {
            t.values[v] = sameRgb(table[v], c) ? uint32_t(v)
                                                : uint32_t(std::max(0, nearestIndex(table, 256, c.red, c.green, c.blue)));
            t.bytes[v] = uint8_t(t.values[v]);
            t.identity = t.identity && t.values[v] == uint32_t(v);
            if (t.values[v] != uint32_t(v))
                runFirst = v + 1;
            else if (v - runFirst > t.keptLast - t.keptFirst) {
                t.keptFirst = runFirst;
                t.keptLast = v;
            }
        } else {
            t.values[v] = target.pixelValue(c.red, c.green, c.blue);
        }
    }
    return t;
}

// A block of 8-bit rows: row r of the block starts at first + r * pitch.
struct IndexedRows {
    const uint8_t* first = nullptr;
    ptrdiff_t pitch = 0;
};

// Rows through a table held apart from the pixels, so that the loops need
// not reload it after every store.
struct RowTables {
    bool identity = false;
    // The kept run as its first value and its length less one; rows go
    // through it only when hasKept (a run of a few values that happen to
    // match would cost a check on every row and save nothing).
    bool hasKept = false;
    uint8_t keptFirst = 0;
    uint8_t keptSpan = 0;
    uint8_t bytes[256];
};

// Eight pixels to a store (the first in the lowest byte).
void translateBytes(uint8_t* out, const uint8_t* in, int32_t count, const uint8_t* bytes)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t v = 0;
        for (int k = 7; k >= 0; --k)
            v = (v << 8) | bytes[in[i + k]];
        std::memcpy(out + i, &v, 8);
    }
    for (; i < count; ++i)
        out[i] = bytes[in[i]];
}

// The widest distance of a value from the first of the kept run, as a byte:
// at most the run's span when every value lies in it.
uint8_t widestFrom(const uint8_t* in, int32_t count, uint8_t first)
{
    uint8_t widest = 0;
    for (int32_t i = 0; i < count; ++i)
        widest = std::max(widest, uint8_t(in[i] - first));
    return widest;
}

// A row whose values all lie in the kept run is copied and checked in one
// pass (the loop vectorises); in any other row the blocks holding a value
// outside the run are translated again.
constexpr int32_t kKeptBlock = 32;
constexpr int kShortestKeptRun = 16;

void copyKeptRow(uint8_t* out, const uint8_t* in, int32_t count, const RowTables& t)
{
    uint8_t widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t v = in[i];
        out[i] = v;
        widest = std::max(widest, uint8_t(v - t.keptFirst));
    }
    if (widest <= t.keptSpan)
        return;
    for (int32_t i = 0; i < count; i += kKeptBlock) {
        const int32_t n = std::min(kKeptBlock, count - i);
        if (widestFrom(in + i, n, t.keptFirst) > t.keptSpan)
            translateBytes(out + i, in + i, n, t.bytes);
    }
}

void copyBytesRow(uint8_t* out, const uint8_t* in, int32_t count, const RowTables& t)
{
    if (t.identity)
        std::memcpy(out, in, size_t(count));
    else if (t.hasKept)
        copyKeptRow(out, in, count, t);
    else
        translateBytes(out, in, count, t.bytes);
}

// Copies the width x height block of rows to (x, y) of the target through
// the translation, within the area.
void copyIndexed(const Target& target, const Region& area, int32_t x, int32_t y, int32_t width, int32_t height,
                 const IndexedRows& rows, const Translation& t)
{
    PixelBuffer& pixels = *target.pixels;
    const int depth = pixels.bitsPerPixel();
    const Region block(x, y, x + width, y + height);
    Region visible(area);
    if (!visible.combine(visible, &block, CombineMode::And))
        return;
    RowTables tables;
    tables.identity = t.identity;
    tables.hasKept = t.keptLast - t.keptFirst + 1 >= kShortestKeptRun;
    tables.keptFirst = uint8_t(t.keptFirst);
    tables.keptSpan = uint8_t(t.keptLast - t.keptFirst);
    std::memcpy(tables.bytes, t.bytes, sizeof tables.bytes);
    std::vector<uint32_t> values;
    for (const RegionRect& r : visible.rects()) {
        const int32_t count = r.right - r.left;
        if (depth > 8) {
            // Deeper targets: every row of the rectangle through the values.
            lookUpRows(pixels.row(r.top) + size_t(r.left) * size_t(depth / 8), pixels.rowStep(),
                       rows.first + (r.top - y) * rows.pitch + (r.left - x), rows.pitch, count, r.bottom - r.top,
                       depth / 8, t.values);
            markChanged(target, r);
            continue;
        }
        for (int32_t row = r.top; row < r.bottom; ++row) {
            const uint8_t* in = rows.first + (row - y) * rows.pitch + (r.left - x);
            if (depth == 8) {
                copyBytesRow(pixels.row(row) + size_t(r.left), in, count, tables);
                continue;
            }
            values.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                values[size_t(i)] = t.values[in[i]];
            writePixels(pixels, r.left, row, count, values.data());
        }
        markChanged(target, r);
    }
}

// The part of a block at (x, y) that lies within a source of the given size:
// the block moves and shrinks so that its source stays inside.
bool clipToSource(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t& srcX, int32_t& srcY,
                  int32_t srcWidth, int32_t srcHeight)
{
    if (srcX < 0) {
        x -= srcX;
        width += srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        y -= srcY;
        height += srcY;
        srcY = 0;
    }
    width = std::min(width, srcWidth - srcX);
    height = std::min(height, srcHeight - srcY);
    return width > 0 && height > 0;
}

void paletteColors(HPALETTE palette, RgbQuad* out)
{
    for (int v = 0; v < 256; ++v) {
        const PaletteEntry& e =
            size_t(v) < palette->entries.size() ? palette->entries[size_t(v)] : palette->entries.front();
        out[v] = RgbQuad{e.blue, e.green, e.red, 0};
    }
}

bool inFront(HDC dc)
{
    return windowState().programActive && !dc->background;
}

} // namespace

// --- Palettes.

HPALETTE createPalette(const PaletteEntry* entries, int count)
{
    if (!entries || count < 1 || count > 256)
        return nullptr;
    auto* palette = new LogicalPalette();
    palette->entries.assign(entries, entries + count);
    return palette;
}

bool deletePalette(HPALETTE palette)
{
    if (!palette || palette->stock || palette->selections > 0)
        return false;
    delete palette;
    return true;
}

HPALETTE defaultPalette()
{
    return stockPalette();
}

int getPaletteEntries(HPALETTE palette, int first, int count, PaletteEntry* out)
{
    if (!palette || !out || first < 0 || count < 1)
        return 0;
    const int available = int(palette->entries.size()) - first;
    const int n = std::min(count, available);
    for (int i = 0; i < n; ++i)
        out[i] = palette->entries[size_t(first + i)];
    return std::max(0, n);
}

// --- Contexts.

HDC getDC(HWND hwnd)
{
    if (!hwnd)
        return newContext(DeviceContext::Kind::Screen, nullptr);
    if (!isWindow(hwnd))
        return nullptr;
    return newContext(DeviceContext::Kind::Window, hwnd);
}

bool releaseDC(HWND hwnd, HDC dc)
{
    if (!dc || dc->kind == DeviceContext::Kind::Memory || dc->window != hwnd)
        return false;
    freeContext(dc);
    return true;
}

HDC createCompatibleDC(HDC)
{
    return newContext(DeviceContext::Kind::Memory, nullptr);
}

bool deleteDC(HDC dc)
{
    if (!dc || dc->kind != DeviceContext::Kind::Memory)
        return false;
    freeContext(dc);
    return true;
}

HPALETTE selectPalette(HDC dc, HPALETTE palette, bool forceBackground)
{
    if (!dc || !palette)
        return nullptr;
    HPALETTE previous = dc->palette;
    choosePalette(dc, palette);
    dc->background = forceBackground;
    return previous;
}

int realizePalette(HDC dc)
{
    // The default palette holds only the static colours: nothing to realise.
    if (!dc || !dc->palette || dc->palette->stock || dc->kind == DeviceContext::Kind::Memory || !inFront(dc))
        return 0;
    if (dc->kind == DeviceContext::Kind::Window && !isWindow(dc->window))
        return 0;
    PaletteEntry system[256];
    getSystemPalette(system);
    PaletteEntry wanted[256];
    std::copy(system, system + 256, wanted);
    int changed = 0;
    for (int i = kStaticLow; i < kStaticHigh && size_t(i) < dc->palette->entries.size(); ++i) {
        const PaletteEntry& e = dc->palette->entries[size_t(i)];
        wanted[i] = PaletteEntry{e.red, e.green, e.blue, 0};
        if (wanted[i].red != system[i].red || wanted[i].green != system[i].green || wanted[i].blue != system[i].blue)
            ++changed;
    }
    realizeSystemPalette(wanted);
    dc->translation.valid = false;
    return changed;
}

void selectClipRegion(HDC dc, const Region* region)
{
    if (!dc)
        return;
    dc->hasClip = region != nullptr;
    dc->clip = region ? *region : Region();
}

bool getClipRegion(HDC dc, Region& out)
{
    if (!dc || !dc->hasClip)
        return false;
    out = dc->clip;
    return true;
}

void setPaintArea(HDC dc, const Region* area)
{
    if (!dc)
        return;
    dc->painting = area != nullptr;
    dc->paintArea = area ? *area : Region();
}

// --- Bitmaps.

HBITMAP createCompatibleBitmap(HDC, int32_t width, int32_t height)
{
    const ScreenFormat f = screenFormat();
    int depth = f.bitsPerPixel;
    if (!PixelBuffer::isSupportedDepth(depth))
        depth = 8;
    auto* bitmap = new Bitmap();
    bitmap->pixels = PixelBuffer(width, height, depth, true);
    if (bitmap->pixels.isEmpty()) {
        delete bitmap;
        return nullptr;
    }
    if (depth == 8) {
        PaletteEntry system[256];
        getSystemPalette(system);
        RgbQuad table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = RgbQuad{system[i].blue, system[i].green, system[i].red, 0};
        bitmap->pixels.setColorTable(0, 256, table);
    }
    return bitmap;
}

HBITMAP createDIBitmap8(int32_t width, int32_t height, bool topDown, const RgbQuad* colors)
{
    auto* bitmap = new Bitmap();
    bitmap->deviceIndependent = true;
    bitmap->pixels = PixelBuffer(width, height, 8, topDown);
    if (bitmap->pixels.isEmpty()) {
        delete bitmap;
        return nullptr;
    }
    if (colors)
        bitmap->pixels.setColorTable(0, 256, colors);
    return bitmap;
}

bool deleteBitmap(HBITMAP bitmap)
{
    if (!bitmap || bitmap->stock || bitmap->selections > 0)
        return false;
    delete bitmap;
    return true;
}

HBITMAP selectBitmap(HDC dc, HBITMAP bitmap)
{
    if (!dc || !bitmap || dc->kind != DeviceContext::Kind::Memory)
        return nullptr;
    HBITMAP previous = dc->bitmap;
    chooseBitmap(dc, bitmap);
    return previous;
}

HBITMAP getSelectedBitmap(HDC dc)
{
    return dc && dc->kind == DeviceContext::Kind::Memory ? dc->bitmap : nullptr;
}

uint8_t* bitmapBits(HBITMAP bitmap)
{
    return bitmap && bitmap->deviceIndependent ? bitmap->pixels.bits() : nullptr;
}

uint32_t setBitmapColors(HBITMAP bitmap, uint32_t first, uint32_t count, const RgbQuad* colors)
{
    if (!bitmap || !colors || bitmap->pixels.bitsPerPixel() != 8 || first >= 256)
        return 0;
    const uint32_t n = std::min(count, 256 - first);
    bitmap->pixels.setColorTable(int(first), int(n), colors);
    return n;
}

// --- Drawing.

bool fillRect(HDC dc, const RECT& rect, ColorRef color)
{
    const Target t = targetOf(dc);
    if (!t.pixels)
        return false;
    const Region area = drawArea(dc, *t.pixels);
    const RegionRect r{rect.left, rect.top, rect.right, rect.bottom};
    fillRect(*t.pixels, r, color, &area);
    Region changed(r.left, r.top, r.right, r.bottom);
    if (changed.combine(changed, &area, CombineMode::And))
        markChanged(t, changed.extents());
    return true;
}

int setDIBitsToDevice(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
                      const uint8_t* packedDib, size_t size, uint32_t colorUse)
{
    const Target t = targetOf(dc);
    const std::optional<PixelBuffer> dib = PixelBuffer::fromPackedDib(packedDib, size);
    if (!t.pixels || !dib || dib->bitsPerPixel() != 8)
        return GDI_ERROR;
    if (width <= 0 || height <= 0)
        return 0;
    const int32_t rows = height;
    // From the bottom-up corner to the block's top row counted from the top.
    int32_t top = dib->height() - srcY - height;
    if (!clipToSource(x, y, width, height, srcX, top, dib->width(), dib->height()))
        return rows;
    RgbQuad colors[256];
    if (colorUse == DIB_PAL_COLORS) {
        paletteColors(dc->palette, colors);
    } else {
        for (int v = 0; v < 256; ++v)
            colors[v] = dib->colorOf(uint32_t(v));
    }
    const Translation& tr = translationFor(dc, colors, *t.pixels);
    const IndexedRows in{dib->row(top) + srcX, dib->rowStep()};
    copyIndexed(t, drawArea(dc, *t.pixels), x, y, width, height, in, tr);
    return rows;
}

bool bitBlt(HDC dst, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t srcX, int32_t srcY,
            uint32_t rop)
{
    const Target out = targetOf(dst);
    const Target in = targetOf(src);
    if (!out.pixels || !in.pixels)
        return false;
    const PixelBuffer& source = *in.pixels;
    const Region area = drawArea(dst, *out.pixels);
    if (rop == SRCCOPY && source.bitsPerPixel() == 8 && out.pixels != in.pixels) {
        if (!clipToSource(x, y, width, height, srcX, srcY, source.width(), source.height()))
            return true;
        RgbQuad colors[256];
        for (int v = 0; v < 256; ++v)
            colors[v] = source.colorOf(uint32_t(v));
        const Translation& tr = translationFor(dst, colors, *out.pixels);
        const IndexedRows rows{source.row(srcY) + srcX,
                               source.rowStep()};
        copyIndexed(out, area, x, y, width, height, rows, tr);
        return true;
    }
    BlitOptions options;
    options.clip = &area;
    bitBlt(*out.pixels, x, y, width, height, &source, srcX, srcY, rop, options);
    markChanged(out, RegionRect{x, y, x + width, y + height});
    return true;
}

bool patBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop)
{
    const Target t = targetOf(dc);
    if (!t.pixels)
        return false;
    const Region area = drawArea(dc, *t.pixels);
    patBlt(*t.pixels, x, y, width, height, rop, RGB(255, 255, 255), &area);
    markChanged(t, RegionRect{x, y, x + width, y + height});
    return true;
}

} // namespace host
