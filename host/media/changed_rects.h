#pragma once
// The changed area between two frames of indexes, found by 4 x 4 blocks and
// given as a handful of merged rectangles that cover every changed pixel.
#include <cstdint>
#include <vector>

#include "host/media/movie.h"

namespace host {

constexpr int kMaxChangedRects = 8;

// Frames of width x height indexes, rows packed. No previous frame: the
// whole frame. Nothing when the frames are the same.
std::vector<MovieRect> changedRects(const uint8_t* previous, const uint8_t* current, int32_t width,
                                    int32_t height);

} // namespace host
