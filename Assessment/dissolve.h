#pragma once
// The cell dissolve of "fadeToBlack" and "fadeFromBlack": the 640 x 480
// stage as a 32 x 32 grid of 20 x 15 pixel cells, visited in the order of a
// 10-bit linear feedback shift register and drawn straight onto the stage
// window's canvas, all in one call. The register starts at 576 and runs
// through every value from 1 to 1023 before it comes back; the cells of
// states 0 (top left) and 576 (column 0, row 18) are never drawn, and the
// next stage update covers them.
#include <cstdint>

class OMCanvas;

inline constexpr uint16_t kDissolveStart = 0x240;
inline constexpr int32_t kDissolveCellWidth = 20;
inline constexpr int32_t kDissolveCellHeight = 15;

// One step of the register: shift right, and exclusive-or with 576 when
// the bit shifted out was 1.
inline uint16_t dissolveStep(uint16_t state)
{
    const bool low = state & 1;
    state = uint16_t(state >> 1);
    return low ? uint16_t(state ^ kDissolveStart) : state;
}

// Fills every cell of the window canvas with pure black.
void dissolveToBlack(OMCanvas* window);
// Copies every cell of the source (the backdrop's picture) to the same
// place of the window canvas.
void dissolveFrom(OMCanvas* source, OMCanvas* window);

// The register word both dissolves share; 576 after a whole dissolve.
uint16_t dissolveState();
