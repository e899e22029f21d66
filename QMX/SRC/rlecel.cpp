// RLE cels: drawing with clipping and remapping, every run read through the
// shared run decoder, checked against the cel's length.
#include "rlecel.h"

#include "formats/bytes.h"
#include "formats/rle.h"

#include <algorithm>
#include <cstring>

namespace {

using formats::readRleRun;
using Run = formats::RleRun;

// Every row of the cel wholly visible: runs are only cut at the row's end.
void drawFast(const RLETARGET& t, int x, int y, int width, int height, const uint8_t* p, const uint8_t* end)
{
    // The rows have no index: p runs on from one row into the next, and a row ends when its runs
    // add up to the width. A run that cannot be read ends the drawing, leaving the rows already
    // drawn.
    for (int row = 0; row < height; ++row) {
        uint8_t* out = t.row0 + std::ptrdiff_t(y + row) * t.pitch + x;
        for (int col = 0; col < width;) {
            Run run;
            if (!readRleRun(p, end, run))
                return;
            // Only the drawing is cut; col still grows by the full length. At width 10 and col 8,
            // a run of 5 draws 2 pixels and takes col to 13, which ends the row.
            const int n = std::min(run.length, width - col);
            if (run.kind == kRLEFill)
                std::memset(out + col, run.colour, size_t(n));
            else if (run.kind != kRLESkip)
                std::memcpy(out + col, run.bytes, size_t(n));
            col += run.length;
        }
    }
}

void drawClipped(const RLETARGET& t, int x, int y, int width, int height, const uint8_t* p, const uint8_t* end)
{
    const int last = std::min(y + height, t.bottom);
    if (last < t.top || x + width < t.left)
        return;
    // Rows above the clip must still be decoded, as that is the only way to find where the next
    // row starts. Rows from last on can be left unread, since nothing after them is drawn.
    for (int ry = y; ry < last; ++ry) {
        // Rows above the clip are read and dropped.
        uint8_t* line = ry >= t.top ? t.row0 + std::ptrdiff_t(ry) * t.pitch : nullptr;
        for (int col = 0; col < width;) {
            Run run;
            if (!readRleRun(p, end, run))
                return;
            if (line && run.kind != kRLESkip) {
                int from = x + col;
                // With x = -3, left = 0 and a first run of 8 in a wider cel, from is -3 and to is
                // 5. Three pixels are skipped, and bytes 3 to 7 of the run land in columns 0 to 4.
                const int to = std::min(x + std::min(col + run.length, width), t.right);
                int skipped = 0;
                if (from < t.left) {
                    skipped = t.left - from;
                    from = t.left;
                }
                // A run wholly outside the clip gives to at or below from; without this test a
                // negative length would turn into a huge size_t.
                if (from < to) {
                    if (run.kind == kRLEFill)
                        std::memset(line + from, run.colour, size_t(to - from));
                    else
                        std::memcpy(line + from, run.bytes + skipped, size_t(to - from));
                }
            }
            col += run.length;
        }
    }
}

} // namespace

// Both sizes are signed, so either may come out negative; the row and column loops then do
// nothing. On failure width and height are left as they were.
bool RLECelSize(const uint8_t* cel, uint32_t size, int& width, int& height)
{
    if (!cel || size < kRLEHeaderSize)
        return false;
    const formats::ByteView header{cel, kRLEHeaderSize};
    width = int16_t(*formats::readU16(header, 2));
    height = int16_t(*formats::readU16(header, 4));
    return true;
}

void RLEDrawCel(const RLETARGET& target, int x, int y, const uint8_t* cel, uint32_t size)
{
    int width = 0;
    int height = 0;
    if (!target.row0 || !RLECelSize(cel, size, width, height))
        return;
    width = std::max(width, 0);
    if (target.left >= target.right || target.top >= target.bottom)
        return;
    if (y >= target.bottom || x >= target.right)
        return;
    const uint8_t* p = cel + kRLEHeaderSize;
    const uint8_t* end = cel + size;
    // drawFast makes no test against the target's edges, so it may be used only when the whole cel
    // lies inside them.
    if (y >= target.top && y + height <= target.bottom && x >= target.left && x + width <= target.right)
        drawFast(target, x, y, width, height, p, end);
    else
        drawClipped(target, x, y, width, height, p, end);
}

// Rewrites the colours within the cel itself, so a second call maps the already mapped colours
// again. Run lengths and skips stay as they are.
void RLERecolorCel(uint8_t* cel, uint32_t size, const uint8_t* table)
{
    int width = 0;
    int height = 0;
    if (!table || !RLECelSize(cel, size, width, height))
        return;
    uint8_t* p = cel + kRLEHeaderSize;
    const uint8_t* end = cel + size;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width;) {
            // The decoder moves at past the run while p stays on its first byte, so the colours to
            // change are p[1] for a fill and p[1] to p[length] for copied pixels.
            const uint8_t* at = p;
            Run run;
            if (!readRleRun(at, end, run))
                return;
            if (run.kind == kRLEFill)
                p[1] = table[p[1]];
            else if (run.kind != kRLESkip)
                for (int i = 1; i <= run.length; ++i)
                    p[i] = table[p[i]];
            p += at - p;
            col += run.length;
        }
    }
}
