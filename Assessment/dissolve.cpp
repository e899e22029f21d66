/*
 * Draws the stage away or back in scattered cells by running a shift register through one full
 * cycle. Both public functions share the same walk and differ only in what they do per cell: one
 * fills it with black, the other copies it from a source canvas.
 */
#include "Assessment/dissolve.h"

#include "host/drawing/rop.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omrect.h"

namespace {

constexpr int32_t kStageHeight = 480;
constexpr int32_t kColumns = 32;

uint16_t gState = kDissolveStart;

// Visits the cells in register order: each cell's top-left corner.
template <class DrawCell>
void dissolve(DrawCell drawCell)
{
    // Stepping once before the loop lets the start value serve as the end mark. The first cell
    // drawn is state 288 (576 shifted right): column 0, row 9, so its corner is (0, 135).
    gState = dissolveStep(kDissolveStart);
    while (gState != kDissolveStart) {
        const int32_t x = (gState % kColumns) * kDissolveCellWidth;
        const int32_t y = (gState / kColumns) * kDissolveCellHeight;
        // Row 31, the last, spans 465 to 480 and just passes.
        if (y + kDissolveCellHeight <= kStageHeight)
            drawCell(x, y);
        gState = dissolveStep(gState);
    }
}

} // namespace

void dissolveToBlack(OMCanvas* window)
{
    if (!window)
        return;
    // The window's drawing state is put back afterwards for its other users.
    const bool framed = window->getFramed(), filled = window->getFilled();
    const OMColor fill = window->getFillColor();
    window->setFramed(false);
    window->setFilled(true);
    window->setFillColor(OMColor(0, 0, 0));
    dissolve([window](int32_t x, int32_t y) {
        window->drawRect(OMRect(x, y, x + kDissolveCellWidth, y + kDissolveCellHeight));
    });
    window->setFillColor(fill);
    window->setFilled(filled);
    window->setFramed(framed);
}

void dissolveFrom(OMCanvas* source, OMCanvas* window)
{
    if (!source || !window)
        return;
    dissolve([source, window](int32_t x, int32_t y) {
        window->blt(source, x, y, kDissolveCellWidth, kDissolveCellHeight, x, y, host::SRCCOPY, nullptr);
    });
}

uint16_t dissolveState()
{
    return gState;
}
