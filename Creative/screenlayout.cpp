/*
 * Reads a COMB record into a list of objects and ties each object's index to an animation group,
 * which is how sprites are created, found and removed. The constructor can make the sprites at
 * once, and getObjectSprite can make one again later. If the record does not parse, the list stays
 * empty and lookups find nothing.
 */
#include "Creative/screenlayout.h"

#include <cstdlib>

#include "Creative/resourcebytes.h"
#include "Creative/studioanimations.h"

ScreenLayout::ScreenLayout(int16_t combId, bool ownsSprites) : ownsSprites_(ownsSprites)
{
    do
        baseGroup_ = newAnimationGroup();
    while (baseGroup_ > kLastBaseGroup);

    const std::vector<uint8_t> data = readResourceBytes(combId, "COMB");
    const formats::ByteView bytes{data.data(), data.size()};
    if (auto record = formats::parseComb(bytes, formats::combByteOrder(bytes))) {
        sceneId_ = record->sceneID;
        objects_ = std::move(record->entries);
    }
    if (!ownsSprites_)
        return;
    for (int32_t i = 0; i < getObjectCount(); ++i) {
        // Each object draws its own group, whether or not it has a sprite.
        newAnimationGroup();
        if (objects_[size_t(i)].id > 0) {
            // The group is computed from the index rather than taken from the call above, so it
            // must match the numbering that createSprite and the destructor use.
            setCurrentAnimationGroup(baseGroup_ + 1 + i);
            createSprite(i, objects_[size_t(i)].id);
        }
    }
}

ScreenLayout::~ScreenLayout()
{
    if (!ownsSprites_)
        return;
    for (int32_t i = getObjectCount() - 1; i >= 0; --i)
        if (objects_[size_t(i)].id > 0)
            removeAnimation(objects_[size_t(i)].id, baseGroup_ + 1 + i);
}

void ScreenLayout::createSprite(int32_t i, int16_t id)
{
    const formats::CombEntry& object = objects_[size_t(i)];
    const int32_t group = baseGroup_ + 1 + i;
    // A place of 0, 0 counts as no place given, so the sprite is created without coordinates.
    if (object.xL == 0 && object.yT == 0)
        createAnimationWithSounds(id, group);
    else
        createAnimationAt(id, group, object.xL, object.yT);
}

OMRect ScreenLayout::getObjectRect(int32_t i) const
{
    if (i < 0 || i >= getObjectCount())
        return OMRect(0, 0, 0, 0);
    const formats::CombEntry& object = objects_[size_t(i)];
    // The sign of xR serves as a mark in findObject, so only its size is used here.
    return OMRect(object.xL, object.yT, std::abs(int32_t(object.xR)), object.yB);
}

int16_t ScreenLayout::getObjectId(int32_t i) const
{
    return i < 0 || i >= getObjectCount() ? int16_t(0) : objects_[size_t(i)].id;
}

int32_t ScreenLayout::findObject(int16_t id) const
{
    // The loop needs no bound because getObjectId gives 0 past the end; an object numbered 0 also
    // ends the search. A stored -1200 matches 1200 only if its xR is negative.
    for (int32_t i = 0;; ++i) {
        int32_t value = getObjectId(i);
        if (value < 0 && objects_[size_t(i)].xR < 0)
            value = -value;
        if (value == id)
            return i;
        if (value == 0)
            return -1;
    }
}

StudioAnimation* ScreenLayout::getObjectSprite(int32_t i, int32_t mode)
{
    if (i < 0 || i >= getObjectCount())
        return nullptr;
    const int16_t id = int16_t(std::abs(int32_t(objects_[size_t(i)].id)));
    if (id < kFirstSpriteId)
        return nullptr;
    const int32_t group = baseGroup_ + 1 + i;
    if (mode < 0) {
        removeAnimation(id, group);
        // The absolute number is passed, so an object stored negative, which the constructor
        // skips, gets its sprite here.
        createSprite(i, id);
    }
    StudioAnimation* sprite = getAnimation(id, group);
    if (sprite && mode > 0) {
        sprite->setTouchy(1);
        sprite->setVisible(1);
    }
    return sprite;
}
