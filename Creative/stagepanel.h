#pragma once
// What the panels laid over the stage share: a hot spot over the whole
// stage that keeps clicks from what lies under the panel, and the stage's
// key link held for the panel's while it is up.
#include <cstdint>

class OMLink;
class OMTrinketWorld;
class RHotSpot;

// A visible, touchy hot spot over the stage at the level, put where that
// level belongs in the world's list (a hot spot keeps its place when its
// level changes).
RHotSpot* makeBlockingHotSpot(OMTrinketWorld* world, int32_t level);

// Takes the stage's key link for the panel's own and gives the one it
// found back (once) on restore or deletion.
class StageKeyHold {
public:
    StageKeyHold() = default;
    ~StageKeyHold() { restore(); }
    StageKeyHold(const StageKeyHold&) = delete;
    StageKeyHold& operator=(const StageKeyHold&) = delete;
    void take(const OMLink& own);
    void restore();

private:
    OMLink* saved_ = nullptr;
    bool holds_ = false;
};
