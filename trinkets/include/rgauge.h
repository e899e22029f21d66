#pragma once
// RGauge: a horizontal slider inside an optional frame animation, its thumb
// the animation of the ASEQ block 11116. It draws nothing itself.
#include "rsliderbase.h"

class RGauge : public RSliderBase {
public:
    static constexpr int16_t kThumbPiece = 11116;

    // Frame 0: no frame piece, bounds 100 by 20. Null world: the default.
    RGauge(const OMPoint& point, int32_t frame, int32_t maximum, int32_t step, OMTrinketWorld* world = nullptr);
    ~RGauge() override = default;

    void stateString(OMScriptResult& out) override;
    void offset(int32_t& dx, int32_t& dy) override;
    void draw() override {}
    void moveThumb(int32_t x, int32_t y) override;

    OMAnimation* getFramePiece() const { return framePiece_; }
    OMAnimation* getThumbPiece() const { return thumbPiece_; }

    // The script factory: "X Y FRAME MAXIMUM STEP".
    static OMScriptableObject* create();

private:
    int32_t frame_;
    OMAnimation* framePiece_ = nullptr;
    OMAnimation* thumbPiece_ = nullptr;
};
