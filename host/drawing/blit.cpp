/*
 * Copies, fills and scales pixel blocks through one pipeline. bitBlt and stretchBlt let prepare
 * work out what the raster operation reads, cut the destination area to what can be drawn, and
 * describe the rest in a Job. A Converter picks the cheapest way from source values to destination
 * values, and runJob hands the clipped rectangles to a Runner, which copies whole rows where it
 * can and otherwise works span by span. The Job and Converter are only referred to by the Runner,
 * so they must outlive it, as must the buffer copy made when source and destination share pixels.
 */
#include "host/drawing/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/drawing/lookup_rows.h"

namespace host {

namespace {

// Narrows a in place to the part shared with b. Edges are half-open, so rectangles that merely
// touch give false; a is changed in that case too and must not be used.
bool intersect(RegionRect& a, const RegionRect& b)
{
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    return a.left < a.right && a.top < a.bottom;
}

// Whether every pixel value means the same colour in both buffers.
bool sameColors(const PixelBuffer& a, const PixelBuffer& b)
{
    // The caller has already found the depths equal, and above 8 bits that alone is taken to mean
    // equal colours.
    if (a.bitsPerPixel() > 8)
        return true;
    const size_t entries = size_t(1) << a.bitsPerPixel();
    // Quick test for two full tables. memcmp also compares the reserved bytes, so a mismatch here
    // proves nothing yet and the loop below decides on red, green and blue alone. Tables shorter
    // than the depth allows go to the loop as well.
    if (size_t(a.colorCount()) == entries && size_t(b.colorCount()) == entries &&
        std::memcmp(a.colorTable(), b.colorTable(), entries * sizeof(RgbQuad)) == 0)
        return true;
    for (uint32_t i = 0; i < (1u << a.bitsPerPixel()); ++i) {
        const RgbQuad ca = a.colorOf(i);
        const RgbQuad cb = b.colorOf(i);
        if (ca.red != cb.red || ca.green != cb.green || ca.blue != cb.blue)
            return false;
    }
    return true;
}

// The destination values of a palette source's colours. The last table is
// kept with the colour tables it was made from, so that copies through one
// palette (the usual case: every frame through the same palette) make it
// once per palette change; finding nearest colours on a palette target is
// the costly part.
void tableFor(const PixelBuffer& src, const PixelBuffer& dst, uint32_t* table)
{
    struct Made {
        int srcDepth = 0;
        int dstDepth = 0;
        std::vector<RgbQuad> srcColors;
        std::vector<RgbQuad> dstColors;
        uint32_t table[256] = {};
    };
    static Made last;
    const int entries = 1 << src.bitsPerPixel();
    auto same = [](const std::vector<RgbQuad>& kept, const PixelBuffer& b) {
        // The sizes are compared first so that memcmp stays within both tables.
        return kept.size() == size_t(b.colorCount()) &&
               (kept.empty() || std::memcmp(kept.data(), b.colorTable(), kept.size() * sizeof(RgbQuad)) == 0);
    };
    // Only a target of at most 8 bits has its colours compared: above that the depth alone stands
    // for the target, and a change of its table causes no rebuild.
    const bool palettedTarget = dst.bitsPerPixel() <= 8;
    if (last.srcDepth != src.bitsPerPixel() || last.dstDepth != dst.bitsPerPixel() || !same(last.srcColors, src) ||
        (palettedTarget && !same(last.dstColors, dst))) {
        for (int i = 0; i < entries; ++i) {
            const RgbQuad c = src.colorOf(uint32_t(i));
            last.table[i] = dst.pixelValue(c.red, c.green, c.blue);
        }
        last.srcDepth = src.bitsPerPixel();
        last.dstDepth = dst.bitsPerPixel();
        last.srcColors.assign(src.colorTable(), src.colorTable() + src.colorCount());
        if (palettedTarget)
            last.dstColors.assign(dst.colorTable(), dst.colorTable() + dst.colorCount());
        else
            last.dstColors.clear();
    }
    // Only the entries of this source depth are copied; those beyond may be left from an earlier,
    // deeper source.
    std::copy_n(last.table, entries, table);
}

// Turns source pixel values into destination pixel values.
class Converter {
public:
    // Settles on one mode, and the order of the tests matters. The monochrome colours come first,
    // since a 1-bit source on a 1-bit target could otherwise pass as identical and ignore them.
    // Identity comes before the table because it permits straight row copies. A source above 8
    // bits that matches neither is converted pixel by pixel. Without a source no mode is set, and
    // the Runner then does not call the converter.
    Converter(const PixelBuffer* src, const PixelBuffer& dst, const BlitOptions& options) : dst_(dst), src_(src)
    {
        if (!src)
            return;
        // One given colour is enough to enter this branch; the missing one then has no value and
        // turns the whole transfer into nothing drawn.
        const bool mono = src->bitsPerPixel() == 1 && (options.monoColors[0] || options.monoColors[1]);
        if (mono) {
            for (int i = 0; i < 2; ++i) {
                const std::optional<uint32_t> v =
                    options.monoColors[i] ? dst.pixelValue(*options.monoColors[i]) : std::nullopt;
                if (!v)
                    drawsNothing_ = true;
                table_[i] = v.value_or(0);
            }
            byTable_ = true;
            return;
        }
        if (src->bitsPerPixel() == dst.bitsPerPixel() && sameColors(*src, dst)) {
            identity_ = true;
            return;
        }
        if (src->bitsPerPixel() <= 8) {
            tableFor(*src, dst, table_);
            byTable_ = true;
        }
    }

    bool drawsNothing() const { return drawsNothing_; }
    bool isIdentity() const { return identity_; }
    bool isTable() const { return byTable_; }
    const uint32_t* table() const { return table_; }

    uint32_t operator()(uint32_t v)
    {
        if (identity_)
            return v;
        // The mask keeps the index inside the 256 entries.
        if (byTable_)
            return table_[v & 0xFF];
        // Remembers the last conversion, so a run of equal source pixels pays for colorOf and
        // pixelValue once.
        if (v != lastIn_) {
            const RgbQuad c = src_->colorOf(v);
            lastIn_ = v;
            lastOut_ = dst_.pixelValue(c.red, c.green, c.blue);
        }
        return lastOut_;
    }

private:
    const PixelBuffer& dst_;
    const PixelBuffer* src_;
    bool drawsNothing_ = false;
    bool identity_ = false;
    bool byTable_ = false;
    uint32_t table_[256] = {};
    uint32_t lastIn_ = 0xFFFFFFFFu;
    uint32_t lastOut_ = 0;
};

// One transfer: the destination rectangles to fill and how each destination
// pixel finds its source pixel (an offset, or per-row and per-column tables
// when stretching; -1 in a table leaves the pixel alone).
struct Job {
    PixelBuffer& dst;
    const PixelBuffer* src;
    uint8_t rop;
    bool usesSource;
    bool usesDestination;
    uint32_t pattern;
    // Compared with raw source values, before any colour conversion.
    std::optional<uint32_t> key;
    int32_t offsetX = 0;  // source x = destination x + offsetX
    int32_t offsetY = 0;
    const std::vector<int32_t>* columns = nullptr;  // indexed by x - mapLeft
    const std::vector<int32_t>* rows = nullptr;     // indexed by y - mapTop
    int32_t mapLeft = 0;
    int32_t mapTop = 0;
};

class Runner {
public:
    // maxSpan is the width of the whole area. The rectangles passed to run are cut to that area,
    // so none is wider than the scratch rows.
    Runner(Job& job, Converter& convert, int32_t maxSpan) : job_(job), convert_(convert), maxSpan_(maxSpan)
    {
        const int depth = job.dst.bitsPerPixel();
        // 0xCC is the plain source copy. Stretching, a colour key or another operation needs a
        // decision per pixel and rules out both fast paths.
        const bool plainCopy = job.src && !job.columns && !job.key && job.rop == 0xCC;
        // Below 8 bits several pixels share a byte, so a rectangle's edges need not fall on byte
        // boundaries and rows cannot be copied as bytes.
        rowCopy_ = plainCopy && convert.isIdentity() && depth >= 8;
        // A palette source onto any target of whole bytes: one table look-up
        // per pixel.
        byTable_ = plainCopy && convert.isTable() && job.src->bitsPerPixel() == 8 && depth >= 8;
    }

    void run(const RegionRect& r)
    {
        const int32_t n = r.right - r.left;
        if (rowCopy_ || byTable_) {
            // Source and destination never overlap here (a transfer within
            // one buffer reads a copy), so plain row copies do.
            const size_t pixelBytes = size_t(job_.dst.bitsPerPixel() / 8);
            // The look-up path is taken only for 8-bit sources, hence one byte per source pixel.
            const size_t sourceBytes = rowCopy_ ? pixelBytes : 1;
            uint8_t* d = job_.dst.row(r.top) + size_t(r.left) * pixelBytes;
            const uint8_t* s = job_.src->row(r.top + job_.offsetY) + size_t(r.left + job_.offsetX) * sourceBytes;
            const ptrdiff_t dStep = job_.dst.rowStep();
            const ptrdiff_t sStep = job_.src->rowStep();
            const int32_t rows = r.bottom - r.top;
            if (rowCopy_)
                copyRowBytes(d, dStep, s, sStep, size_t(n) * pixelBytes, rows);
            else
                lookUpRows(d, dStep, s, sStep, n, rows, int(pixelBytes), convert_.table());
            return;
        }
        // Sized at the first rectangle and reused for the others of the same clip region.
        if (source_.empty()) {
            // Scratch rows only for the general path.
            source_.resize(size_t(maxSpan_));
            values_.resize(size_t(maxSpan_));
            destination_.resize(size_t(maxSpan_));
            skip_.resize(size_t(maxSpan_));
            if (job_.columns && job_.src)
                sourceRow_.resize(size_t(job_.src->width()));
        }
        for (int32_t y = r.top; y < r.bottom; ++y) {
            // A row mapped to -1 lies outside the source and is skipped whole. Without a row table
            // sy cannot be negative, because the area was already cut to the buffers.
            const int32_t sy = job_.rows ? (*job_.rows)[size_t(y - job_.mapTop)] : y + job_.offsetY;
            if (sy >= 0)
                general(r.left, y, n, sy);
        }
    }

private:
    static void copyRowBytes(uint8_t* d, ptrdiff_t dStep, const uint8_t* s, ptrdiff_t sStep, size_t bytes, int32_t rows)
    {
        if (bytes <= 16) {
            // Short rows (narrow cels, small clip rectangles): no call per row.
            for (int32_t y = 0; y < rows; ++y, d += dStep, s += sStep) {
                // Two 8-byte moves cover 8 to 16 bytes by overlapping in the middle. For 11 bytes,
                // head takes bytes 0 to 7 and tail bytes 3 to 10; the shared bytes 3 to 7 are
                // written twice with the same values.
                if (bytes >= 8) {
                    uint64_t head, tail;
                    std::memcpy(&head, s, 8);
                    std::memcpy(&tail, s + bytes - 8, 8);
                    std::memcpy(d, &head, 8);
                    std::memcpy(d + bytes - 8, &tail, 8);
                } else {
                    for (size_t i = 0; i < bytes; ++i)
                        d[i] = s[i];
                }
            }
            return;
        }
        for (int32_t y = 0; y < rows; ++y, d += dStep, s += sStep)
            std::memcpy(d, s, bytes);
    }

    // Handles one destination span: fetch the source values, mark the pixels to leave alone,
    // convert, combine, write back. x and y are destination coordinates, sy is the source row
    // already mapped.
    void general(int32_t x, int32_t y, int32_t n, int32_t sy)
    {
        bool anySkipped = false;
        if (job_.usesSource) {
            if (job_.columns) {
                // The whole source row is unpacked because the column table may point anywhere in
                // it.
                readPixels(*job_.src, 0, sy, job_.src->width(), sourceRow_.data());
                for (int32_t i = 0; i < n; ++i) {
                    const int32_t sx = (*job_.columns)[size_t(x + i - job_.mapLeft)];
                    skip_[i] = sx < 0;
                    source_[i] = sx < 0 ? 0 : sourceRow_[size_t(sx)];
                    anySkipped |= skip_[i] != 0;
                }
            } else {
                readPixels(*job_.src, x + job_.offsetX, sy, n, source_.data());
                std::fill_n(skip_.begin(), n, 0);
            }
            if (job_.key) {
                for (int32_t i = 0; i < n; ++i) {
                    // Must come before the conversion below, as the key is a value in the source's
                    // format.
                    if (source_[i] == *job_.key) {
                        skip_[i] = 1;
                        anySkipped = true;
                    }
                }
            }
            for (int32_t i = 0; i < n; ++i)
                values_[i] = convert_(source_[i]);
        } else {
            std::fill_n(skip_.begin(), n, 0);
        }
        // Skipped pixels are written back with their own old value, so the destination has to be
        // read for them even if the operation ignores it. When neither holds, destination_ keeps
        // stale values that applyRop does not use.
        if (job_.usesDestination || anySkipped)
            readPixels(job_.dst, x, y, n, destination_.data());
        for (int32_t i = 0; i < n; ++i) {
            values_[i] = skip_[i] ? destination_[i] : applyRop(job_.rop, job_.pattern, values_[i], destination_[i]);
        }
        // The full span is written in one go, including the skipped pixels restored above.
        writePixels(job_.dst, x, y, n, values_.data());
    }

    Job& job_;
    Converter& convert_;
    int32_t maxSpan_;
    std::vector<uint32_t> sourceRow_;
    std::vector<uint32_t> source_;
    std::vector<uint32_t> values_;
    std::vector<uint32_t> destination_;
    std::vector<uint8_t> skip_;
    bool rowCopy_ = false;
    bool byTable_ = false;
};

// An owned copy of a buffer's rows top .. bottom - 1 (same format, same colours).
PixelBuffer copyRows(const PixelBuffer& src, int32_t top, int32_t bottom)
{
    PixelBuffer copy(src.width(), bottom - top, src.bitsPerPixel(), true);
    copy.setColorTable(0, src.colorCount(), src.colorTable());
    // Source row top becomes row 0 of the copy, so callers must shift their row offset by top.
    for (int32_t y = top; y < bottom; ++y)
        std::memcpy(copy.row(y - top), src.row(y), size_t(src.pitch()));
    return copy;
}

// Runs the job over the area, cut by the clip region.
void runJob(Job& job, Converter& convert, const RegionRect& area, const Region* clip)
{
    Runner runner(job, convert, area.right - area.left);
    if (!clip) {
        runner.run(area);
        return;
    }
    // The region's rectangles do not overlap, so each cut to the area is
    // one part of the transfer.
    for (RegionRect r : clip->rects()) {
        // r is a copy of the region's rectangle, so cutting it leaves the region unchanged.
        if (intersect(r, area))
            runner.run(r);
    }
}

// What a transfer needs before it runs; false when it draws nothing.
bool prepare(Job& job, const PixelBuffer& dst, const PixelBuffer* src, uint32_t rop, const BlitOptions& options)
{
    if (dst.isEmpty())
        return false;
    job.rop = ropIndex(rop);
    job.usesSource = ropUsesSource(rop);
    job.usesDestination = ropUsesDestination(rop);
    if (job.usesSource && (!src || src->isEmpty()))
        return false;
    // Operations without a source may still be given one; dropping it keeps the Converter and the
    // fast paths from looking at it.
    if (!job.usesSource)
        job.src = nullptr;
    if (ropUsesPattern(rop)) {
        // A brush colour that has no pixel value on this target makes the transfer draw nothing.
        const std::optional<uint32_t> pattern = dst.pixelValue(options.brush);
        if (!pattern)
            return false;
        job.pattern = *pattern;
    }
    if (job.usesSource)
        job.key = options.sourceKey;
    return true;
}

} // namespace

void bitBlt(PixelBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height, const PixelBuffer* src,
            int32_t sx, int32_t sy, uint32_t rop, const BlitOptions& options)
{
    Job job{dst, src, 0, false, false, 0, std::nullopt};
    if (width < 1 || height < 1 || !prepare(job, dst, src, rop, options))
        return;
    RegionRect area{x, y, int32_t(int64_t(x) + width), int32_t(int64_t(y) + height)};
    if (!intersect(area, RegionRect{0, 0, dst.width(), dst.height()}))
        return;
    // Declared at this level because job.src may point to it until runJob has finished.
    PixelBuffer copy;
    if (job.usesSource) {
        // The source's bounds moved into destination coordinates. With x = 10, sx = 4 and a source
        // 20 wide, it spans 6 to 26 there; offsetX is then -6, and destination column 10 reads
        // source column 4. After this cut, every pixel of the area has a source pixel.
        const RegionRect sourceArea{int32_t(int64_t(x) - sx), int32_t(int64_t(y) - sy),
                                    int32_t(int64_t(x) - sx + src->width()),
                                    int32_t(int64_t(y) - sy + src->height())};
        if (!intersect(area, sourceArea))
            return;
        job.offsetX = sx - x;
        job.offsetY = sy - y;
        if (src->bits() == dst.bits()) {
            // Within one buffer: read from a copy of the source rows.
            const int32_t top = area.top + job.offsetY;
            // Only the rows in use are copied. With area.top = 5 and offsetY = 3, top is 8 and
            // source row 8 becomes row 0; offsetY drops to -5, so destination row 5 reads row 0.
            copy = copyRows(*src, top, area.bottom + job.offsetY);
            job.src = &copy;
            job.offsetY -= top;
        }
    }
    // Built after the clipping, so a transfer that is clipped away entirely makes no colour table.
    Converter convert(job.src, dst, options);
    if (convert.drawsNothing())
        return;
    runJob(job, convert, area, options.clip);
}

void stretchBlt(PixelBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height, const PixelBuffer& src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop, const BlitOptions& options)
{
    // Equal sizes need no mapping, and bitBlt can use the fast row paths that a column table rules
    // out.
    if (sw == width && sh == height) {
        bitBlt(dst, x, y, width, height, &src, sx, sy, rop, options);
        return;
    }
    Job job{dst, &src, 0, false, false, 0, std::nullopt};
    if (width < 1 || height < 1 || sw < 1 || sh < 1 || !prepare(job, dst, &src, rop, options))
        return;
    RegionRect area{x, y, int32_t(int64_t(x) + width), int32_t(int64_t(y) + height)};
    if (!intersect(area, RegionRect{0, 0, dst.width(), dst.height()}))
        return;
    // With only a pattern or the destination involved there is nothing to scale.
    if (!job.usesSource) {
        Converter convert(nullptr, dst, options);
        runJob(job, convert, area, options.clip);
        return;
    }
    // Destination pixel i of the block takes source pixel i * s / d.
    std::vector<int32_t> columns(size_t(area.right - area.left));
    std::vector<int32_t> rows(size_t(area.bottom - area.top));
    for (size_t i = 0; i < columns.size(); ++i) {
        // Positions count from x, not from the clipped left edge, so clipping does not shift which
        // pixels are picked. Multiplying before dividing keeps the fraction: 4 columns from 8 take
        // 0, 2, 4, 6, and 8 from 4 take 0, 0, 1, 1, 2, 2, 3, 3. Positions outside the source
        // become -1.
        const int64_t at = int64_t(sx) + (int64_t(area.left) - x + int64_t(i)) * sw / width;
        columns[i] = at >= 0 && at < src.width() ? int32_t(at) : -1;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const int64_t at = int64_t(sy) + (int64_t(area.top) - y + int64_t(i)) * sh / height;
        rows[i] = at >= 0 && at < src.height() ? int32_t(at) : -1;
    }
    PixelBuffer copy;
    if (src.bits() == dst.bits()) {
        // All rows are copied, so the row table stays valid without a shift.
        copy = copyRows(src, 0, src.height());
        job.src = &copy;
    }
    job.columns = &columns;
    job.rows = &rows;
    // The tables start at the clipped area, so the Runner subtracts this origin from its
    // destination coordinates.
    job.mapLeft = area.left;
    job.mapTop = area.top;
    Converter convert(job.src, dst, options);
    if (convert.drawsNothing())
        return;
    runJob(job, convert, area, options.clip);
}

} // namespace host
