/*
 * Compares two frames block by block and reduces the differences to a short list of rectangles.
 * Each block row gives at most one span, spans of consecutive rows grow into one rectangle, and a
 * final pass joins pairs until the list is within its limit. Joining only ever enlarges the cover,
 * so no changed pixel is lost.
 */
#include "host/media/changed_rects.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int32_t kBlock = 4;

bool blockChanged(const uint8_t* a, const uint8_t* b, int32_t width, int32_t height, int32_t bx, int32_t by)
{
    const int32_t x = bx * kBlock;
    // Blocks at the right and bottom edges are cut to the frame: at width 10 the third block
    // starts at 8 and is 2 wide.
    const int32_t w = std::min(kBlock, width - x);
    const int32_t yEnd = std::min(height, (by + 1) * kBlock);
    for (int32_t y = by * kBlock; y < yEnd; ++y) {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        if (std::memcmp(a + at, b + at, size_t(w)) != 0)
            return true;
    }
    return false;
}

// The bounding box of both, which may take in unchanged pixels between them.
MovieRect unite(const MovieRect& a, const MovieRect& b)
{
    const int32_t x0 = std::min(a.x, b.x);
    const int32_t y0 = std::min(a.y, b.y);
    const int32_t x1 = std::max(a.x + a.width, b.x + b.width);
    const int32_t y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

int64_t area(const MovieRect& r)
{
    return int64_t(r.width) * r.height;
}

} // namespace

std::vector<MovieRect> changedRects(const uint8_t* previous, const uint8_t* current, int32_t width,
                                    int32_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    if (!previous)
        return {MovieRect{0, 0, width, height}};
    const int32_t blocksX = (width + kBlock - 1) / kBlock;
    const int32_t blocksY = (height + kBlock - 1) / kBlock;
    // One span of changed blocks per block row; touching rows join.
    std::vector<MovieRect> rects;
    // Tells whether the block row just above had changes; an unchanged row clears it, so the next
    // span starts a new rectangle.
    bool lastRowJoined = false;
    for (int32_t by = 0; by < blocksY; ++by) {
        // Only the outer changed blocks count; unchanged ones between them are included.
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            if (blockChanged(previous, current, width, height, bx, by)) {
                if (first < 0)
                    first = bx;
                last = bx;
            }
        }
        if (first < 0) {
            lastRowJoined = false;
            continue;
        }
        const int32_t x = first * kBlock;
        const int32_t y = by * kBlock;
        const MovieRect row{x, y, std::min(width, (last + 1) * kBlock) - x, std::min(height, y + kBlock) - y};
        if (lastRowJoined)
            rects.back() = unite(rects.back(), row);
        else
            rects.push_back(row);
        lastRowJoined = true;
    }
    // Too many: join the pair whose union wastes the least.
    while (rects.size() > size_t(kMaxChangedRects)) {
        size_t bestA = 0;
        size_t bestB = 1;
        int64_t bestWaste = -1;
        for (size_t a = 0; a < rects.size(); ++a) {
            for (size_t b = a + 1; b < rects.size(); ++b) {
                // Two 4 x 4 rectangles at (0,0) and (0,8) unite to 4 x 12, wasting 48 - 32 = 16
                // pixels.
                const int64_t waste = area(unite(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
                if (bestWaste < 0 || waste < bestWaste) {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        rects[bestA] = unite(rects[bestA], rects[bestB]);
        // bestB is always above bestA, so erasing it leaves the united rectangle in place.
        rects.erase(rects.begin() + std::ptrdiff_t(bestB));
    }
    return rects;
}

} // namespace host
