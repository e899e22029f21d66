#pragma once
// The stage: the trinket world over the 640 x 480 area of the screen, made
// once at start-up, the screen picture behind the sprites (the backdrop,
// made by the first loadScreen and reused), and the blanking and revealing
// of the stage while one activity replaces another.
#include <cstdint>

#include "omtworld.h"

class OMLink;
class OMRect;

class StudioWorld : public OMTrinketWorld {
public:
    // Over the stage rectangle without a backdrop; shown and active, its
    // canvases cleared to palette entry 0, the window's background none, a
    // paint message redraws everything.
    explicit StudioWorld(const OMRect& rect);
    ~StudioWorld() override;
};

// The stage from start-up to teardown; null otherwise.
extern StudioWorld* studioStage;

// An activity's screen: ASEQ resource screenId's first picture behind the
// sprites, with QVGB resource paletteId's colours (0 keeps the palette);
// link (cloned; null for none) fires for a press on the bare picture.
void loadScreen(int16_t screenId, int16_t paletteId, const OMLink* link);
// The stage window black at once; presses on the picture fire nothing.
void blankStage();
// The whole stage drawn at once, presses on the picture fire again, and the
// input that queued up meanwhile is dropped.
void revealStage();
