/*
 * Keeps a registry of the animations in use, found by resource number and owner group.
 * createAnimation returns the group's own object, copies one from another group, or loads a new
 * one, in that order of preference. Removal can start from the registry, through erase, or from
 * deleting the animation itself, and both ways unlink the entry. The registry's hooks have to be
 * installed before animations are made.
 */
#include "Creative/studioanimations.h"

#include "Creative/expandedstream.h"
#include "Creative/ownernumbers.h"
#include "Creative/studiosounds.h"
#include "omistream.h"
#include "omresfile.h"
#include "omtrinket.h"

bool defaultSoundOn = true;
int32_t currentAnimationGroup = 0;

namespace {

struct AnimationRegistry {
    OMList<StudioAnimationEntry> entries;
    int32_t lastGroup = -1;
};

// Never destroyed: animations deleted late still look for their entry.
AnimationRegistry& registry()
{
    static AnimationRegistry& r = *new AnimationRegistry;
    return r;
}

OMIStream* findASEQ(int16_t id)
{
    return loadASEQFromResource(OMResFile::openResource(id, "ASEQ", -1));
}

OMIStream* findFrameSound(int16_t id)
{
    return OMResFile::openResource(id, "WAVE", isSoundResident(id) ? 0 : -1);
}

StudioAnimationEntry* findEntry(int16_t id, int32_t group)
{
    for (OMListIterator<StudioAnimationEntry> it(registry().entries); it.item(); it.next()) {
        // The group is read from the animation, not the entry, so calling setKind on an animation
        // moves it to another group here.
        if (it.item()->id == id && it.item()->animation->getKind() == group)
            return it.item();
    }
    return nullptr;
}

StudioAnimationEntry* firstOfGroup(int32_t group)
{
    for (OMListIterator<StudioAnimationEntry> it(registry().entries); it.item(); it.next()) {
        if (it.item()->animation->getKind() == group)
            return it.item();
    }
    return nullptr;
}

// Unlinks the entry, then deletes its animation (whose destructor finds no
// entry left) and the entry.
void erase(StudioAnimationEntry* entry)
{
    // If the entry were still listed, the animation's destructor would find and delete it, and the
    // last line here would delete it a second time.
    registry().entries.remove(entry);
    delete entry->animation;
    delete entry;
}

} // namespace

StudioAnimation::StudioAnimation(OMIStream* stream)
    : OMAnimation(stream, kStoredPosition, kStoredPosition, nullptr)
{
}

StudioAnimation::StudioAnimation(const StudioAnimation& other) : OMAnimation(other) {}

// Covers an animation deleted directly; when erase deletes it, the search finds nothing. The loop
// stops after the removal because the iterator's current entry is gone.
StudioAnimation::~StudioAnimation()
{
    for (OMListIterator<StudioAnimationEntry> it(registry().entries); it.item(); it.next()) {
        if (it.item()->animation == this) {
            StudioAnimationEntry* entry = it.item();
            registry().entries.remove(entry);
            delete entry;
            break;
        }
    }
}

void createAnimationRegistry()
{
    OMTrinket::setDefaultVisible(0);
    OMAnimation::setSourceHook(&findASEQ);
    OMAnimation::setSoundHook(&findFrameSound);
    registry().lastGroup = -1;
}

void deleteAnimationRegistry()
{
    registry().entries.clear(true);
}

int32_t newAnimationGroup()
{
    return nextOwnerNumber(registry().lastGroup);
}

void setCurrentAnimationGroup(int32_t group)
{
    currentAnimationGroup = group;
}

OMList<StudioAnimationEntry>& animationEntries()
{
    return registry().entries;
}

StudioAnimation* createAnimation(int16_t id, int32_t group)
{
    StudioAnimation* sameNumber = nullptr;
    // One pass looks for both cases. A match in another group does not end the search, since the
    // group's own entry may come later. If groups 3 and 5 hold the number and group 7 asks, the
    // copy is made from the entry listed first.
    for (OMListIterator<StudioAnimationEntry> it(registry().entries); it.item(); it.next()) {
        if (it.item()->id != id)
            continue;
        if (it.item()->animation->getKind() == group)
            return it.item()->animation;
        if (!sameNumber)
            sameNumber = it.item()->animation;
    }
    StudioAnimation* animation = nullptr;
    if (sameNumber) {
        animation = new StudioAnimation(*sameNumber);
    } else {
        OMIStream* stream = findASEQ(id);
        if (!stream)
            return nullptr;
        animation = new StudioAnimation(stream);
        // These settings are for a newly loaded animation; a copy takes its state from its source,
        // which may be visible or touchy by then.
        animation->disableDrag();
        animation->hide();
        animation->setTouchy(0);
        animation->setSoundOn(defaultSoundOn ? 1 : 0);
    }
    // The group is set before the entry is added, so lookups do not meet the animation under a
    // wrong group.
    animation->setKind(group);
    registry().entries.append(new StudioAnimationEntry{id, animation});
    return animation;
}

bool createAnimationWithSounds(int16_t id, int32_t group)
{
    StudioAnimation* animation = createAnimation(id, group);
    if (!animation)
        return false;
    animation->preloadSounds(-1);
    return true;
}

bool createAnimationAt(int16_t id, int32_t group, int32_t x, int32_t y)
{
    StudioAnimation* animation = createAnimation(id, group);
    if (!animation)
        return false;
    // An animation the group already had is moved as well.
    animation->setPosition(x, y);
    animation->preloadSounds(-1);
    return true;
}

StudioAnimation* getAnimation(int16_t id, int32_t group)
{
    StudioAnimationEntry* entry = findEntry(id, group);
    return entry ? entry->animation : nullptr;
}

bool removeAnimation(int16_t id, int32_t group)
{
    StudioAnimationEntry* entry = findEntry(id, group);
    if (!entry)
        return false;
    erase(entry);
    return true;
}

void removeAnimationGroup(int32_t group)
{
    // Each search starts again from the head of the list, because erase frees the entry an
    // iterator would be standing on.
    while (StudioAnimationEntry* entry = firstOfGroup(group))
        erase(entry);
}

void removeAllAnimations()
{
    while (StudioAnimationEntry* entry = registry().entries.firstItem())
        erase(entry);
}
