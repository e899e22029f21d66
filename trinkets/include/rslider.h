#pragma once
// RSlider: the slider drawn with plain grey rectangles over a track
// rectangle; vertical when the track is narrower than it is tall.
#include "rsliderbase.h"

class RSlider : public RSliderBase {
public:
    RSlider(const OMRect& track, int32_t maximum, int32_t step, OMTrinketWorld* world = nullptr);
    ~RSlider() override = default;

    void stateString(OMScriptResult& out) override;
    void draw() override;

    // The script factory: "LEFT TOP RIGHT BOTTOM MAXIMUM STEP".
    static OMScriptableObject* create();
};
