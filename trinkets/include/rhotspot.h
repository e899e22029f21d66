#pragma once
// RHotSpot: an invisible rectangular click area. It draws nothing, never
// moves, and fires "hit" when the mouse button is released after a press
// on it, wherever the release happens. In the reporter's build it can play
// a click sound "N.wav" found through the search path before the "hit".
#include <cstdint>

#include "omrect.h"
#include "omtrinket.h"

class OMIStream;
class OMWaveSound;

class RHotSpot : public OMTrinket {
public:
    // The rectangle is used as given; flag 0 shows the fly cursor over the
    // hot spot, any other value the background cursor.
    RHotSpot(const OMRect& bounds, int32_t flag, OMTrinketWorld* world);
    ~RHotSpot() override;

    OMScriptableObject* clone() override;
    void declareInterface() override;
    void showDragCursor() override {}
    void showFlyCursor() override;
    void updateZOrder() override {}
    void onMouseUp() override;
    void offsetBy(int32_t& dx, int32_t& dy) override {}
    void draw() override {}

    // Opens "id.wav" through the search path as the click sound; 0 or a
    // file that is not found leaves the hot spot silent.
    void setClickSound(int32_t id);
    bool hasClickSound() const { return sound_ != nullptr; }
    int32_t showsFlyCursor() const { return flyCursor_; }

    // The script factory: "X1 Y1 X2 Y2 FLAG", in the reporter's build then
    // a click sound id.
    static OMScriptableObject* create();

private:
    void scriptTop() { toFront(); }

    int32_t flyCursor_;
    OMWaveSound* sound_ = nullptr;
    OMIStream* soundStream_ = nullptr;
};
