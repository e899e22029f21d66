#pragma once
// The demo install's palettes ("demo-palette" and "demo-palette-2"): 0
// black, 255 white, dark colours that read well on white at the indices the
// programs draw text and marks with, light colours everywhere else (the
// fills of the generated pictures), and index 16 a near-black ink. The third
// is the first with 0 and 255 swapped into the older library's order: its
// pictures' white at 0 and their black at 255.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/qvgb_writer.h"

namespace tools {

// The indices the programs draw with: distinct colours, each readable on
// the palette's white (255, the sign-in list's selection bar; 0 in the
// third).
inline constexpr std::array<int, 16> kDrawnIndices = {0,   6,   22,  62,  72,  95,  182, 223,
                                                      224, 232, 248, 250, 251, 252, 255, 10};
// The ink of the generated pictures' texts.
inline constexpr int kInkIndex = 16;

// which: 1 ("demo-palette"), 2 ("demo-palette-2") or 3; anything else
// gives 1.
const Palette& demoPalette(int which);

// WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const PaletteColor& a, const PaletteColor& b);

} // namespace tools
