#pragma once
// RWSlider: the slider whose arrows and thumb are animations of the ASEQ
// blocks 11111 to 11115, made in its world. The pieces stay in the world
// when the slider is destroyed. A vertical one's track has no width, so it
// never pages.
#include "rsliderbase.h"

class RWSlider : public RSliderBase {
public:
    static constexpr int16_t kUpArrow = 11111;
    static constexpr int16_t kRightArrow = 11112;
    static constexpr int16_t kDownArrow = 11113;
    static constexpr int16_t kLeftArrow = 11114;
    static constexpr int16_t kThumbPiece = 11115;

    // Null world: the default one.
    RWSlider(const OMPoint& point, int32_t length, int32_t vertical, int32_t maximum, int32_t step,
             OMTrinketWorld* world = nullptr);
    ~RWSlider() override = default;

    void stateString(OMScriptResult& out) override;
    void offset(int32_t& dx, int32_t& dy) override;
    void draw() override;
    void setState(int32_t n) override;
    void moveThumb(int32_t x, int32_t y) override;

    OMAnimation* getThumbPiece() const { return thumbPiece_; }
    OMAnimation* getDecreasePiece() const { return decreasePiece_; }
    OMAnimation* getIncreasePiece() const { return increasePiece_; }

    // The script factory: "X Y LENGTH VERTICAL MAXIMUM STEP".
    static OMScriptableObject* create();

private:
    // The piece that shows a held state; null for the others.
    OMAnimation* pieceOf(int32_t state) const;

    OMAnimation* thumbPiece_ = nullptr;
    OMAnimation* decreasePiece_ = nullptr;
    OMAnimation* increasePiece_ = nullptr;
};
