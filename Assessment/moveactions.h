#pragma once
// The moves: "MoveXAction", "MoveYAction" and "MoveXYAction" step a
// trinket's x, y or both by a speed that an acceleration changes, one step
// per picture an animation shows, until the position has passed its end
// (both ends for the two axes); a halt puts the trinket on the end. The
// speed reached stays for the next start.
#include <cstdint>

#include "Assessment/action.h"

class MoveAction : public Action {
public:
    struct Axis {
        int32_t start = 0;
        int32_t speed = 0;
        int32_t acceleration = 0;
        int32_t end = 0;
        int32_t current = 0;
        // Whether the position has gone beyond the end.
        bool passed() const { return (start < end && current > end) || (start > end && current < end); }
    };
    enum Axes { kX = 1, kY = 2, kBoth = 3 };

    MoveAction(OMScriptableObject* animation, OMScriptableObject* trinket, Axes axes, Axis x, Axis y,
               int32_t interruptible);
    ~MoveAction() override;

    void halt() override;
    void pause() override;
    void resume() override;
    void start() override;

    const Axis& x() const { return x_; }
    const Axis& y() const { return y_; }

private:
    void step();
    // Puts the trinket at the current place, or at the end.
    void place(bool atEnd);

    HeldObject animation_;
    HeldObject trinket_;
    Axes axes_;
    Axis x_, y_;
    int32_t savedMode_ = 0;
};
