#pragma once
// ScreenLayout: a COMB resource's objects (an ASEQ sprite number, its place
// on the screen and a sound list each), read in either byte order, with the
// sprites made for them: object i's sprite lives in animation group
// baseGroup + 1 + i, so an activity addresses it by its place in the list.
#include <cstdint>
#include <vector>

#include "formats/comb.h"
#include "omrect.h"

class StudioAnimation;

class ScreenLayout {
public:
    // The largest base group: every object's group stays within 30000.
    static constexpr int32_t kLastBaseGroup = 29900;
    // Objects below this number are hot areas without a sprite.
    static constexpr int16_t kFirstSpriteId = 1000;

    // Reads COMB resource combId (dialog 4011 while no open file holds it);
    // the objects that lie inside the resource make the layout. With
    // ownsSprites the objects with a number above 0 get their sprites now,
    // each in its own group, and lose them with the layout.
    ScreenLayout(int16_t combId, bool ownsSprites);
    ~ScreenLayout();
    ScreenLayout(const ScreenLayout&) = delete;
    ScreenLayout& operator=(const ScreenLayout&) = delete;

    int16_t getSceneId() const { return sceneId_; }
    int32_t getObjectCount() const { return int32_t(objects_.size()); }
    // (xL, yT, |xR|, yB); empty for an index outside the list.
    OMRect getObjectRect(int32_t i) const;
    // The object's sprite number; 0 for an index outside the list.
    int16_t getObjectId(int32_t i) const;
    // The first object of that number (an object made on demand, stored
    // negative with xR negative too, counts by its absolute value); -1.
    int32_t findObject(int16_t id) const;
    // The object's sprite; null outside the list or below kFirstSpriteId.
    // mode < 0: made afresh first; mode > 0: made touchy and visible.
    StudioAnimation* getObjectSprite(int32_t i, int32_t mode);
    int32_t getBaseGroup() const { return baseGroup_; }

private:
    void createSprite(int32_t i, int16_t id);

    int32_t baseGroup_ = 0;
    bool ownsSprites_;
    int16_t sceneId_ = 0;
    std::vector<formats::CombEntry> objects_;
};
