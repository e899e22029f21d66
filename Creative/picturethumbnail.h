#pragma once
// PictureThumbnail: a saved picture of the player (or an animation's first
// image) shown reduced on the stage, from a private 8-bit canvas of its own
// size with the stage's palette.
#include <cstdint>

#include "omrect.h"
#include "omtrinket.h"

class OMAnimation;
class OMMemCanvas;
class OMTrinketWorld;

class PictureThumbnail : public OMTrinket {
public:
    static constexpr int32_t kKind = 2;

    // Picture n of the current player, reduced to the bounds.
    PictureThumbnail(const OMRect& bounds, int32_t n, OMTrinketWorld* world);
    // Image 0 of the animation drawn at (x, y) of the thumbnail over index
    // 255.
    PictureThumbnail(const OMRect& bounds, OMAnimation* animation, int32_t x, int32_t y, OMTrinketWorld* world);
    // An empty thumbnail.
    PictureThumbnail(const OMRect& bounds, OMTrinketWorld* world);
    ~PictureThumbnail() override;

    // A thumbnail of the same bounds showing the same picture.
    OMScriptableObject* clone() override;
    void draw() override;

    int32_t getPictureNumber() const { return pictureNumber_; }
    OMMemCanvas* getPictureCanvas() const { return canvas_; }

private:
    void makeCanvas(const OMRect& bounds);

    OMMemCanvas* canvas_ = nullptr;
    int32_t pictureNumber_ = 0;
};
