// The composer's playback on the virtual clock: each slot's note on and off
// on the note channel at the tempo's beat, paced by the 125-ms run step; a
// stop in the middle ends the sounding note; the music closed afterwards
// gives the wave output back for speech.
#include "Creative/musicomp/melodyplayer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Creative/musicomp/melody.h"
#include "omqtmusic.h"
#include "omsound.h"
#include "omutil.h"
#include "tests/creative/studiostage.h"
#include "tests/host/test_device_scope.h"

namespace {

struct Note {
    uint32_t time;
    int32_t pitch;
    int32_t velocity;
};

// The "note" lines of the event log with their times.
std::vector<Note> notes(const creativetest::EventLog& log)
{
    std::vector<Note> out;
    for (const std::string& line : hosttest::splitLines(hosttest::readText(log.path()))) {
        std::istringstream in(line);
        Note n{};
        std::string kind;
        if (in >> n.time >> kind && kind == "note" && in >> n.pitch >> n.velocity)
            out.push_back(n);
    }
    return out;
}

// The run step of the composer for the player alone: every 125 ms a queued
// key sounds; the loop ends when the melody stops playing or at a time.
class Stepper {
public:
    Stepper(OMApp& app, MelodyPlayer& player, uint32_t until)
        : app_(app), player_(player), until_(until), pacer_(getMilliseconds()),
          hook_(OMMethodLink<Stepper>(this, &Stepper::pass), 0xFFFFFFFFu)
    {
        app_.addIdleHook(&hook_);
    }
    std::function<void()> at;  // called once when the clock reaches atTime
    uint32_t atTime = 0;

private:
    void pass()
    {
        const uint32_t now = getMilliseconds();
        if (at && now >= atTime) {
            at();
            at = nullptr;
        }
        if (pacer_.due(now))
            player_.step();
        if (!player_.playing() || now >= until_)
            app_.quit();
    }
    OMApp& app_;
    MelodyPlayer& player_;
    uint32_t until_;
    StepPacer pacer_;
    OMIdleHook hook_;
};

class MelodyPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OMSound::openDevice(1);
        ASSERT_EQ(qtInitialize(), 0);
    }
    void TearDown() override
    {
        qtTerminate();
        OMSound::closeDevice();
    }

    hosttest::TestDeviceScope device_;
    creativetest::StudioStage stage_;
    creativetest::EventLog log_;
};

TEST_F(MelodyPlayerTest, ATunePlaysEachNoteForItsBeatsAtTheTempo)
{
    struct Case {
        int32_t tune;
        int32_t tempo;
        std::vector<int32_t> pitches;
        std::vector<int32_t> beats;
    };
    const Case cases[] = {
        {1, 0, {60, 62, 67, 79, 72}, {4, 4, 2, 2, 4}},
        {3, 2, {64, 62, 60, 76, 74, 72, 67, 79, 60, 60}, {1, 1, 2, 1, 1, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tune);
        Melody melody(false, false);
        melody.loadTune(c.tune);
        MelodyPlayer player(melody);
        player.setInstrument(composerInstruments[2]);
        player.setTempo(c.tempo);
        const size_t before = notes(log_).size();
        const uint32_t start = getMilliseconds();
        player.start();
        Stepper stepper(stage_.app(), player, start + 20000);
        stage_.app().run();
        EXPECT_FALSE(player.playing());
        EXPECT_EQ(melody.cursor(), 0);

        const std::vector<Note> all = notes(log_);
        const std::vector<Note> played(all.begin() + long(before), all.end());
        ASSERT_EQ(played.size(), 2 * c.pitches.size());
        int32_t total = 0;
        for (size_t i = 0; i < c.pitches.size(); ++i) {
            SCOPED_TRACE(i);
            const Note& on = played[2 * i];
            const Note& off = played[2 * i + 1];
            EXPECT_EQ(on.pitch, c.pitches[i]);
            EXPECT_EQ(on.velocity, 127);
            EXPECT_EQ(off.pitch, c.pitches[i]);
            EXPECT_EQ(off.velocity, 0);
            // A beat's ticks, within one run step (and a tick).
            const int32_t expected = c.beats[i] * beatTicks[c.tempo] * 1000 / 60;
            EXPECT_GE(int32_t(off.time - on.time), expected);
            EXPECT_LE(int32_t(off.time - on.time), expected + 17);
            if (i > 0) {
                EXPECT_GE(on.time, played[2 * i - 1].time);
                EXPECT_LE(on.time - played[2 * i - 1].time, 125u);
            }
            total += c.beats[i];
        }
        const uint32_t length = played.back().time - start;
        EXPECT_GE(length, uint32_t(total * beatTicks[c.tempo] * 1000 / 60));
        EXPECT_LE(length, uint32_t(total * beatTicks[c.tempo] * 1000 / 60 + 125 * (c.pitches.size() + 1)));
    }
    // One channel of the instrument for each run (it is made when the first
    // note sounds).
    size_t channels = 0;
    for (const std::string& line : log_.lines("note-channel")) {
        EXPECT_EQ(line, "note-channel 72");
        ++channels;
    }
    EXPECT_EQ(channels, 2u);
}

TEST_F(MelodyPlayerTest, AStopInTheMiddleEndsTheSoundingNoteAndTheMusicGivesTheOutputBack)
{
    Melody melody(false, false);
    melody.loadTune(1);
    MelodyPlayer player(melody);
    player.setInstrument(1);
    const uint32_t start = getMilliseconds();
    player.start();
    Stepper stepper(stage_.app(), player, start + 6000);
    stepper.atTime = start + 3000;
    stepper.at = [&] { player.stop(); };
    stage_.app().run();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(melody.cursor(), 0);
    const std::vector<Note> played = notes(log_);
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[2].pitch, 62);
    EXPECT_EQ(played[2].velocity, 127);
    EXPECT_EQ(played[3].pitch, 62);
    EXPECT_EQ(played[3].velocity, 0);
    EXPECT_LT(played[3].time - start, 3100u);
    EXPECT_EQ(player.soundingPitch(), 0);

    // Speech closes the music first: the wave output is the engine's again.
    EXPECT_FALSE(device_.device().isOpen());
    player.closeMusic();
    EXPECT_TRUE(device_.device().isOpen());
    player.closeMusic();
    EXPECT_TRUE(device_.device().isOpen());
    // The next note opens it again, with a new channel.
    player.sound(64, 127);
    EXPECT_FALSE(device_.device().isOpen());
    EXPECT_EQ(player.soundingPitch(), 64);
    EXPECT_EQ(log_.lines("note-channel").size(), 2u);
}

TEST(StepPacer, DueEvery125MillisecondsAndStartsAgainWhenFarBehind)
{
    StepPacer pacer(1000);
    EXPECT_FALSE(pacer.due(1124));
    EXPECT_TRUE(pacer.due(1125));
    EXPECT_FALSE(pacer.due(1249));
    EXPECT_TRUE(pacer.due(1300));  // 50 behind: the beat keeps its place
    EXPECT_TRUE(pacer.due(1375));
    EXPECT_TRUE(pacer.due(1600));  // more than 62 behind: from now
    EXPECT_FALSE(pacer.due(1724));
    EXPECT_TRUE(pacer.due(1725));
}

} // namespace
