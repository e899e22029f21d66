#pragma once
// PAINT: the colouring book, the free activity of scene 4. Eight outline
// pictures, eighteen colours, a click fills an area of the picture with the
// chosen colour; the picture can be started over, paged and printed.
// Everything lives in the namespace paint, so that the names the other
// screens use for their own functions (loadImages, setupScreen,
// exitActivity...) stay theirs.
#include "qmxtypes.h"

#include <cstdint>
#include <functional>

namespace paint {

constexpr int16_t kPictures = 8;
constexpr int kColors = 18;
// The pictures' outline colour: never filled, it bounds the areas.
constexpr uint8_t kOutline = 224;
// Palette indices before the palette's remapping.
extern const uint8_t funColors[kColors];

// The fill's limit: a point qualifies only strictly inside the frame.
bool ChekPoint(const FRAME& limit, int32_t x, int32_t y);

using PixelGet = std::function<uint8_t(int32_t x, int32_t y)>;
using PixelPut = std::function<void(int32_t x, int32_t y, uint8_t colour)>;

// A breadth-first four-neighbour fill from (x, y), one generation at a
// time: each point's neighbours are tested right, left, up, down; one that
// lies strictly inside the limit and has the seed's colour is painted at
// once and joins the next generation. Nothing happens when the seed is an
// outline pixel or already in the colour; the seed itself is painted only
// when a neighbour reaches it. One queue, through which at most the
// limit's inner pixel count (and the seed) pass, holds every generation in
// turn. Answers the number of pixels painted.
int32_t FloodFill(const FRAME& limit, int32_t x, int32_t y, uint8_t colour, const PixelGet& get,
                  const PixelPut& put);

// The fill's limit for a canvas frame: the frame, held to the stage so
// that no point outside the working half of the buffer qualifies.
FRAME FillLimit(const FRAME& canvas);

// The picture after paging by step from current: 8 or more wraps to 0,
// below 0 to 7.
int16_t PictureAfter(int16_t current, int16_t step);

// The screen's state.
extern int16_t gFunImage;
extern int16_t gColorPicked;
extern int16_t gFunColor;
extern int16_t newColor;
extern int16_t animSeq;
extern int16_t gHintIndx;
extern uint32_t gIdleTime;
extern uint32_t gElapsedTime;
extern FRAME frameCanvas;

// The fill on the working screen at (x, y) in newColor, within the canvas
// frame (and the stage), with the wait cursor; the frame is shown after.
void FloodYX(int16_t x, int16_t y);

} // namespace paint
