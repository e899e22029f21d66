#pragma once
// Paint tools: pixel work on 8-bit memory canvases that the activities
// share. A snapshot of a palette with a nearest-colour search over it; a
// flood fill that spreads a pixel per step with ragged edges over several
// idle passes; a blend that pulls a rectangle back toward what it held at
// the previous step; whether a mouse button is held. One snapshot, one fill
// and one blend at a time (module state). Main thread only.
#include <cstdint>

#include "omcolor.h"
#include "omrect.h"

class OMCanvas;
class OMMemCanvas;

// Entries 10 to 245 are searched; 0 answers a colour none is near.
inline constexpr int32_t kFirstPaintColor = 10;
inline constexpr int32_t kLastPaintColor = 245;
inline constexpr int32_t kNearestStartDistance = 10000;

// Reads the canvas's 256 palette entries into the snapshot.
void snapshotPalette(OMCanvas* canvas);
// The snapshot's entry (an empty colour for an index outside 0-255).
OMColor& paletteColor(OMColor& out, int32_t index);
// The index 10-245 whose snapshot colour lies nearest to the 16-bit
// components (value x 256) by squared distance of the 8-bit values; the
// lowest index on ties; 0 when none lies within a distance below 10000.
uint8_t nearestColor(uint16_t red, uint16_t green, uint16_t blue);

// 1 while the left, right or middle mouse button is held now.
int32_t isMouseButtonDown();

// Begins a fill of the region of pixel (x, y)'s colour with colour inside
// the area (clipped to the canvas); the start pixel is filled at once.
// Nothing happens for a start outside the area or a pixel that already has
// the colour.
void startFill(int32_t x, int32_t y, uint8_t colour, OMMemCanvas* canvas, const OMRect& area);
// One step: every reached pixel tries its unreached neighbours (up, left,
// right, down) inside the area, each try taking with a chance of 2 in 3.
// The fill ends on a step that filled nothing. 1 when a fill was in
// progress at the call.
int32_t stepFill(OMMemCanvas* canvas, const OMRect& area);
void cancelFill();

// The first call after endBlend records the rectangle's pixels (clipped to
// clip and the canvas); each later call, with the rectangle moved along
// the stroke, moves each of its pixels 70 percent toward the colour
// recorded at the same place of the rectangle (through the palette
// snapshot) and records the result there, so the colours are carried
// along the stroke.
void blendStep(const OMRect& rect, OMMemCanvas* canvas, const OMRect& clip);
void endBlend();
