// The sound registry and the background music on host/'s test wave device
// and the virtual clock: one sound per number and owner, plays, loops,
// stops, pauses that keep the place, the music key, removals by owner, the
// keep list, stop links that remove their own sound, the music read in
// chunks, and the "sound" lines of the event log.
#include "Creative/backgroundmusic.h"
#include "Creative/studiosounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "omistream.h"
#include "omwave.h"
#include "tests/creative/creativetest.h"
#include "tests/ompp/omsoundtest.h"

namespace {

using creativetest::countingWave;
using creativetest::wave;

// The value of each whole 1024-byte block of the bytes.
std::vector<int> blockValues(const std::vector<uint8_t>& bytes)
{
    std::vector<int> values;
    for (size_t at = 0; at + 1024 <= bytes.size(); at += 1024)
        values.push_back(bytes[at]);
    return values;
}

std::vector<tools::ContainerResource> sounds()
{
    return {
        {"WAVE", 10, "", wave(2048, 200)},
        {"WAVE", 11, "", wave(2048, 60)},
        {"WAVE", 12, "", wave(0)},
        {"WAVE", 20, "", countingWave(8)},
        {"WAVE", 21, "", countingWave(4)},
        {"WAVE", 30, "", wave(5000, 90)},
        {"WAVE", 40, "", countingWave(10)},
    };
}

class StudioSoundsTest : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        createSoundRegistry();
        setCurrentSoundOwner(1);
    }
    void TearDown() override
    {
        deleteSoundRegistry();
        SoundTest::TearDown();
    }

    // Completes buffers until the device has nothing queued.
    void drain()
    {
        pump();
        for (int guard = 0; guard < 1000 && device_->queuedCount() > 0; ++guard)
            play(1);
    }
    std::vector<int> heard() const { return blockValues(device_->played()); }

    creativetest::OpenContainer container{sounds()};
    creativetest::EventLog events;
};

// Stop links of the tests: each counts its firings.
struct Firings {
    int removeOwn = 0;
};
Firings gFired;

// Removes the sound (id 10, owner 1) that fired it, as the activities' exit
// links do.
void removeOwnSound(OMLinkArgument owner)
{
    ++gFired.removeOwn;
    removeSound(10, int32_t(owner));
}

TEST_F(StudioSoundsTest, OneSoundPerNumberAndOwnerAndOwnerKeysWrapToOne)
{
    OMWaveSound* a = getSound(10, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(getSound(10, 1), a);
    OMWaveSound* b = getSound(10, 2);
    EXPECT_NE(b, a);
    // Stopping a number never played loads and registers it.
    EXPECT_EQ(findSoundEntry(11, 1), nullptr);
    EXPECT_TRUE(stopSound(11, 1));
    ASSERT_NE(findSoundEntry(11, 1), nullptr);
    EXPECT_EQ(soundEntries().count(), 3);
    EXPECT_TRUE(preloadSound(12, 1));
    EXPECT_EQ(soundEntries().count(), 4);
    EXPECT_EQ(getSound(0, 1), nullptr);

    createSoundRegistry();
    EXPECT_EQ(soundEntries().count(), 0);
    EXPECT_EQ(newSoundOwnerKey(), 0);
    EXPECT_EQ(newSoundOwnerKey(), 1);
    int32_t key = 1;
    while (key < 30000)
        key = newSoundOwnerKey();
    EXPECT_EQ(newSoundOwnerKey(), 1);
    EXPECT_TRUE(events.lines("sound").empty());
}

TEST_F(StudioSoundsTest, PlayRestartsOnceRemovesItselfLoopRepeatsAndEachStartIsLogged)
{
    EXPECT_TRUE(playSound(10, 1, nullptr));
    play(1);
    EXPECT_EQ(device_->played().size(), 1024u);
    // Again while it plays: from the start.
    EXPECT_TRUE(playSound(10, 1, nullptr));
    drain();
    EXPECT_EQ(heard(), (std::vector<int>{200, 200, 200}));
    ASSERT_NE(findSoundEntry(10, 1), nullptr);

    // Once: removed when it ends, under the owner current then.
    device_->clearRecords();
    playSoundOnce(11, 1);
    drain();
    EXPECT_EQ(heard(), (std::vector<int>{60, 60}));
    EXPECT_EQ(findSoundEntry(11, 1), nullptr);

    // A sound with no data plays nothing and logs nothing.
    EXPECT_FALSE(playSound(12, 1, nullptr));

    device_->clearRecords();
    EXPECT_TRUE(playLooped(21, 1));
    play(10);
    EXPECT_EQ(heard(), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2}));
    EXPECT_TRUE(stopSound(21, 1));
    EXPECT_EQ(device_->queuedCount(), 0u);

    EXPECT_EQ(events.lines("sound"), (std::vector<std::string>{"sound 10", "sound 10", "sound 11", "sound 21"}));
}

TEST_F(StudioSoundsTest, TheMusicKeyPausesAndResumesTheFirstLoopingSoundWhereItStood)
{
    // Off with no looping sound: only the switch; a loop started then waits.
    toggleMusic();
    EXPECT_FALSE(isMusicOn());
    EXPECT_TRUE(playLooped(20, 1));
    EXPECT_TRUE(getSound(20, 1)->isPaused());
    EXPECT_EQ(device_->queuedCount(), 0u);
    EXPECT_TRUE(events.lines("sound").empty());

    toggleMusic();
    EXPECT_TRUE(isMusicOn());
    play(3);
    toggleMusic();
    EXPECT_TRUE(getSound(20, 1)->isPaused());
    EXPECT_EQ(device_->queuedCount(), 0u);
    toggleMusic();
    play(5);
    EXPECT_EQ(heard(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Only the first looping sound of the registry goes off and on.
    EXPECT_TRUE(playLooped(21, 2));
    toggleMusic();
    EXPECT_TRUE(getSound(20, 1)->isPaused());
    EXPECT_FALSE(getSound(21, 2)->isPaused());
    toggleMusic();
    EXPECT_FALSE(getSound(20, 1)->isPaused());
    EXPECT_EQ(events.lines("sound"), (std::vector<std::string>{"sound 21"}));
}

TEST_F(StudioSoundsTest, EffectsStopAndResumeWhileLoopsPlayOn)
{
    playLooped(20, 1);
    playSound(10, 1, nullptr);
    playSound(11, 2, nullptr);
    pump();
    stopEffects();
    EXPECT_TRUE(getSound(10, 1)->isPaused());
    EXPECT_TRUE(getSound(11, 2)->isPaused());
    EXPECT_FALSE(getSound(20, 1)->isPaused());
    device_->clearRecords();
    play(3);
    EXPECT_EQ(heard(), (std::vector<int>{1, 2, 3})) << "the loop alone";

    // A sound asked for plays, whatever stopEffects left on it.
    EXPECT_TRUE(playSound(10, 1, nullptr));
    EXPECT_FALSE(getSound(10, 1)->isPaused());
    resumeSounds(false);
    EXPECT_FALSE(getSound(11, 2)->isPaused());
    EXPECT_EQ(events.lines("sound"),
              (std::vector<std::string>{"sound 20", "sound 10", "sound 11", "sound 10"}));
}

TEST_F(StudioSoundsTest, OwnerRemovalRemovesOnlyThatOwnersSounds)
{
    for (int16_t id : {10, 11, 21})
        getSound(id, 5);
    getSound(10, 6);
    playSound(11, 5, nullptr);
    removeOwnerSounds(5);
    ASSERT_EQ(soundEntries().count(), 1);
    EXPECT_EQ(soundEntries().firstItem()->owner, 6);
    EXPECT_EQ(device_->queuedCount(), 0u);
    EXPECT_TRUE(removeSound(10, 6));
    EXPECT_FALSE(removeSound(10, 6));
    EXPECT_EQ(soundEntries().count(), 0);
}

TEST_F(StudioSoundsTest, KeptNumbersAreOpenedInBlocks)
{
    keepSoundResident(30);
    keepSoundResident(30);
    EXPECT_TRUE(isSoundResident(30));
    getSound(30, 1);
    getSound(10, 1);
    ASSERT_NE(findSoundEntry(30, 1)->resource, nullptr);
    EXPECT_FALSE(findSoundEntry(30, 1)->resource->isWhole());
    EXPECT_TRUE(findSoundEntry(10, 1)->resource->isWhole());
    playSound(30, 1, nullptr);
    drain();
    EXPECT_EQ(device_->played().size() / 1024, 5u);
    EXPECT_EQ(device_->played()[4000], 90);
    deleteSoundRegistry();
    EXPECT_FALSE(isSoundResident(30));
}

TEST_F(StudioSoundsTest, AStopLinkThatRemovesItsSoundIsSafeWhereverItFires)
{
    gFired = {};
    const OMFunctionLink removeOwn(&removeOwnSound, 1);
    // Fired by the stop of a second play: the removal waits for the call,
    // and the sound it removes is not started again.
    ASSERT_TRUE(playSound(10, 1, &removeOwn));
    play(1);
    EXPECT_FALSE(playSound(10, 1, &removeOwn));
    EXPECT_EQ(gFired.removeOwn, 1);
    EXPECT_EQ(findSoundEntry(10, 1), nullptr);
    EXPECT_EQ(device_->queuedCount(), 0u);

    // Fired by the removal of its owner's sounds.
    const OMFunctionLink removeOwn2(&removeOwnSound, 2);
    ASSERT_TRUE(playSound(10, 2, &removeOwn2));
    getSound(11, 2);
    pump();
    removeOwnerSounds(2);
    EXPECT_EQ(gFired.removeOwn, 2);
    EXPECT_EQ(soundEntries().count(), 0);

    // Fired at its natural end, from the mixer.
    ASSERT_TRUE(playSound(10, 1, &removeOwn));
    drain();
    EXPECT_EQ(gFired.removeOwn, 3);
    EXPECT_EQ(findSoundEntry(10, 1), nullptr);

    // Fired by the teardown.
    ASSERT_TRUE(playSound(10, 1, &removeOwn));
    play(1);
    deleteSoundRegistry();
    EXPECT_EQ(gFired.removeOwn, 4);
    EXPECT_EQ(soundEntries().count(), 0);
}

TEST_F(StudioSoundsTest, BackgroundMusicLoadsAChunkPerStepThenLoopsUnderOwnerOne)
{
    setCurrentSoundOwner(7);
    const int32_t size = int32_t(countingWave(10).size());
    {
        BackgroundMusic music(40, 50, 4096, false);
        music.step(0);
        // The resource's length, whole units of the container's alignment.
        EXPECT_GE(music.getSize(), size);
        EXPECT_LT(music.getSize(), size + 16);
        EXPECT_EQ(music.getLoaded(), 0);
        music.step(0);
        EXPECT_EQ(music.getLoaded(), 4096);
        // Nothing is read while someone speaks.
        music.step(1);
        EXPECT_EQ(music.getLoaded(), 4096);
        music.step(0);
        EXPECT_EQ(music.getLoaded(), 8192);
        EXPECT_FALSE(music.isPlaying());
        EXPECT_EQ(soundEntries().count(), 0);
        music.step(0);
        EXPECT_EQ(music.getLoaded(), music.getSize());
        ASSERT_TRUE(music.isPlaying());

        StudioSoundEntry* entry = findSoundEntry(40, 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->resource, nullptr) << "it plays from the music's memory";
        EXPECT_EQ(entry->sound->getRepeat(), -1);
        EXPECT_EQ(entry->sound->getVolume(), 50);
        music.setVolume(100);
        EXPECT_EQ(entry->sound->getVolume(), 100);
        play(12);
        // 10 blocks then round again; the volume table maps full volume to
        // the samples as they are.
        EXPECT_EQ(heard(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
        music.step(0);
    }
    EXPECT_EQ(findSoundEntry(40, 1), nullptr);
    EXPECT_EQ(device_->queuedCount(), 0u);
    EXPECT_EQ(events.lines("sound"), (std::vector<std::string>{"sound 40"}));
}

TEST_F(StudioSoundsTest, BackgroundMusicWaitsWhileTheMusicIsOffAndPreloadStartsFromTheResource)
{
    toggleMusic();
    {
        BackgroundMusic music(40, 50, 4096, true);
        EXPECT_EQ(soundEntries().count(), 0) << "nothing while the music is off";
        for (int i = 0; i < 10; ++i)
            music.step(0);
        EXPECT_EQ(music.getSize(), 0);
        EXPECT_FALSE(music.isPlaying());
    }
    toggleMusic();
    setCurrentSoundOwner(3);
    BackgroundMusic music(40, 50, 4096, true);
    ASSERT_NE(findSoundEntry(40, 3), nullptr);
    music.step(0);
    ASSERT_TRUE(music.isPlaying());
    ASSERT_NE(findSoundEntry(40, 1), nullptr);
    EXPECT_NE(findSoundEntry(40, 1)->resource, nullptr) << "from the resource";
    music.stop();
    EXPECT_EQ(findSoundEntry(40, 1), nullptr);
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(StudioSoundsTest, MusicCutShortEndsItsLoadingAtTheDataEnd)
{
    // The container's last resource loses its last 3000 bytes.
    creativetest::OpenContainer cut({{"WAVE", 50, "", countingWave(10)}}, "cut.rsc");
    // Cut after its table was read, as a disc that fails part way.
    std::filesystem::resize_file(cut.hostPath(), std::filesystem::file_size(cut.hostPath()) - 3000);
    BackgroundMusic music(50, 100, 4096, false);
    for (int i = 0; i < 8 && !music.isPlaying(); ++i)
        music.step(0);
    ASSERT_TRUE(music.isPlaying());
    EXPECT_LT(music.getSize(), int32_t(countingWave(10).size()));
    EXPECT_EQ(music.getLoaded(), music.getSize());
    play(2);
    EXPECT_EQ(heard(), (std::vector<int>{1, 2}));
}

} // namespace
