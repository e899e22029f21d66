#pragma once
// ZOOM: the zany zoom, the free activity of scene 1. A busy picture with
// ten hot spots; a click dissolves to a close-up of the spot with its own
// animation and sounds, a click on the close-up zooms in a second time, and
// a narrator welcomes the child and speaks up when nothing happens.
// Everything lives in the namespace zoom, so that the names the other
// screens use for their own functions (loadAnim, displayScreen,
// exitActivity, doTalk...) stay theirs.
#include "qmxtypes.h"

#include <cstdint>

namespace zoom {

constexpr int kSpots = 10;
// Per spot: its rectangle, its first and second close-up (n the picture,
// n + 1 its animation) and where the close-up shows.
extern const FRAME hot[kSpots];
extern const int16_t hotID[kSpots][2];
extern const int16_t pos[kSpots][3];

// The spot (1 to 10) whose rectangle holds the point, searched from spot
// 10 down to 1; 0 for none.
int16_t HotSpotAt(int16_t x, int16_t y);

// The screen's state.
extern int16_t animSeq;
extern int16_t gZoomIndx;
extern int16_t gZoomCount;
extern int16_t gZoomItem;
extern int16_t gZoomFlag;
extern int16_t gClickCount;
extern int16_t gWelcomeFlag;

} // namespace zoom
