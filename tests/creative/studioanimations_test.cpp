// The studio animations on a headless stage: one object per number and
// group, a copy sharing the decoded data for another group that outlives
// the first group, NC1-packed resources, group numbers, the removals, new
// sprites hidden and silent as asked, and their frame sounds through the
// keep list.
#include "Creative/studioanimations.h"

#include <gtest/gtest.h>

#include <vector>

#include "Creative/studiosounds.h"
#include "omistream.h"
#include "tests/creative/creativetest.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/nc1_packer.h"

namespace {

using creativetest::aseq;
using creativetest::Step;

std::vector<tools::ContainerResource> resources()
{
    // Each frame gives x, y and a picture index, and the second list gives one colour per picture,
    // which lets a test recognise a picture by its pixel value.
    return {
        {"ASEQ", 100, "", aseq({{0, 0, 0}}, {30})},
        {"ASEQ", 101, "", tools::packNC1(aseq({{0, 0, 0}, {0, 0, 1}}, {40, 41}, 12, 9))},
        // A picture and a sound command naming WAVE 60.
        {"ASEQ", 102, "", aseq({{0, 0, 0}, {0, 0, -101, 60}}, {50})},
        {"WAVE", 60, "", creativetest::wave(3000)},
    };
}

class StudioAnimationsTest : public ::testing::Test {
protected:
    // Both registries must exist before a test creates an animation. The stage and the container
    // are members, so they are already up here and go only after TearDown.
    void SetUp() override
    {
        createSoundRegistry();
        createAnimationRegistry();
    }
    void TearDown() override
    {
        // Deleting an animation also takes it out of the registry, so the animations go first,
        // while both registries still stand.
        removeAllAnimations();
        deleteAnimationRegistry();
        deleteSoundRegistry();
        // The sound switch is global and one test turns it off; a failed ASSERT there would
        // otherwise leave it off for the tests that follow.
        defaultSoundOn = true;
        creativetest::restoreAnimationDefaults();
    }

    trinkettest::Stage stage;
    creativetest::OpenContainer container{resources()};
};

TEST_F(StudioAnimationsTest, AGroupGetsOneObjectAndAnotherGroupACopySharingTheData)
{
    EXPECT_EQ(OMTrinket::getDefaultVisible(), 0) << "new trinkets start hidden";
    StudioAnimation* a = createAnimation(100, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(createAnimation(100, 3), a);
    EXPECT_EQ(a->getKind(), 3);
    EXPECT_EQ(a->isVisible(), 0);
    EXPECT_EQ(a->isTouchy(), 0);
    EXPECT_EQ(a->isMovable(), 0);
    // The first object is moved and shown before the copy is made, so that copied state can be
    // told from the defaults: a fresh object would be hidden.
    a->setPosition(50, 60);
    a->show();

    StudioAnimation* b = createAnimation(100, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->getKind(), 4);
    EXPECT_EQ(b->getImageHeader(0), a->getImageHeader(0)) << "the decoded data is shared";
    EXPECT_EQ(b->getX(), 50) << "the copy starts in the copied state";
    EXPECT_EQ(b->isVisible(), 1);
    EXPECT_EQ(getAnimation(100, 4), b);
    // A lookup never creates: group 5 was not asked for through createAnimation, so it has no
    // object.
    EXPECT_EQ(getAnimation(100, 5), nullptr);

    // This deletes the object behind a, so from here on only b may be used.
    removeAnimationGroup(3);
    EXPECT_EQ(getAnimation(100, 3), nullptr);
    EXPECT_EQ(getAnimation(100, 4), b);
    EXPECT_EQ(animationEntries().count(), 1);
    // The copy still draws its picture from the shared data.
    stage.run(2);
    // The copy took over position 50, 60, so this point is one pixel inside its picture, whose
    // colour is 30. It fails if removing group 3 freed the shared pictures.
    EXPECT_EQ(stage.offscreen(51, 61), 30u);
    // Asked again, group 3 gets a copy of group 4's.
    StudioAnimation* c = createAnimation(100, 3);
    EXPECT_EQ(c->getImageHeader(0), b->getImageHeader(0));
}

TEST_F(StudioAnimationsTest, NC1PackedAnimationsLoad)
{
    StudioAnimation* a = createAnimation(101, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isEmpty());
    EXPECT_EQ(a->getImageCount(), 2);
    // 12 and 9 are the sizes given to aseq before packing, so they show that the resource was
    // unpacked and not read as it stands.
    EXPECT_EQ(a->getImageWidth(1), 12);
    EXPECT_EQ(a->getImageHeight(1), 9);
}

TEST_F(StudioAnimationsTest, GroupsWrapToOneAndEveryWayOfDeletingLeavesTheRegistry)
{
    // Group 0 is handed out first, but the wrap after 30000 goes to 1, so 0 does not come round
    // again.
    EXPECT_EQ(newAnimationGroup(), 0);
    int32_t group = 0;
    while (group < 30000)
        group = newAnimationGroup();
    EXPECT_EQ(newAnimationGroup(), 1);

    createAnimation(100, 1);
    createAnimation(101, 1);
    createAnimation(100, 2);
    EXPECT_TRUE(removeAnimation(101, 1));
    EXPECT_FALSE(removeAnimation(101, 1));
    // A plain delete must drop the entry as removeAnimation does. Of the three objects, 101 in
    // group 1 went above and 100 in group 1 goes here, leaving the one in group 2.
    delete getAnimation(100, 1);
    ASSERT_EQ(animationEntries().count(), 1);
    EXPECT_EQ(animationEntries().firstItem()->animation->getKind(), 2);
    removeAllAnimations();
    EXPECT_EQ(animationEntries().count(), 0);
    EXPECT_EQ(createAnimation(0, 1), nullptr);
}

TEST_F(StudioAnimationsTest, FrameSoundsFollowTheSoundSwitchAndTheKeepList)
{
    defaultSoundOn = false;
    ASSERT_TRUE(createAnimationWithSounds(102, 1));
    EXPECT_EQ(getAnimation(102, 1)->getSoundOn(), 0);
    EXPECT_EQ(getAnimation(102, 1)->getSounds().count(), 0);

    defaultSoundOn = true;
    // Number 102 is still held by group 1, so this is a copy: it keeps the sound switch that was
    // off when group 1 was made, though the default is on again.
    ASSERT_TRUE(createAnimationAt(102, 2, 70, 80));
    StudioAnimation* placed = getAnimation(102, 2);
    EXPECT_EQ(placed->getX(), 70);
    EXPECT_EQ(placed->getY(), 80);
    EXPECT_EQ(placed->getSoundOn(), 0) << "a copy keeps the copied switch";

    // With every object of 102 gone, the next request has to load the resource afresh and so takes
    // the current default switch. Without this it would be one more silent copy.
    removeAllAnimations();
    // The number has to be on the keep list before the animation is created, since the way the
    // sound is opened is settled when it is loaded.
    keepSoundResident(60);
    ASSERT_TRUE(createAnimationWithSounds(102, 3));
    StudioAnimation* loud = getAnimation(102, 3);
    EXPECT_EQ(loud->getSoundOn(), 1);
    ASSERT_EQ(loud->getSounds().count(), 1);
    EXPECT_EQ(loud->getSounds().firstItem()->id, 60);
    EXPECT_FALSE(loud->getSounds().firstItem()->stream->isWhole()) << "kept numbers are opened in blocks";
}

} // namespace
