// The talking character on the virtual clock: lists of clips, pauses, cues
// and gestures said in 125-ms steps, the mouth following the clip's
// lip-sync track, blinking at rest, the departure after a list and the
// arrival before the next, a voice without figures, and lists that end in
// a cue or a gesture. The clips' starts are the event log's "sound" lines.
#include "Creative/talkingcharacter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Creative/studioanimations.h"
#include "Creative/studiosounds.h"
#include "omanimation.h"
#include "omutil.h"
#include "tests/creative/logtime.h"
#include "tests/creative/studiostage.h"
#include "host/audio/null/nullwavedevice.h"
#include "host/audio/wavedevice.h"
#include "tools/lib/lips_writer.h"

namespace {

using creativetest::aseq;
using creativetest::EventLog;
using creativetest::timeOf;
using creativetest::Step;
using creativetest::wave;

constexpr int16_t kHead = 29210;
constexpr int16_t kBody = 29211;

std::vector<uint8_t> lips(const std::vector<int16_t>& cels)
{
    tools::LipsTrack track;
    track.aoID = kHead;
    track.cels = cels;
    return tools::writeLips(track);
}

// An animation of n pictures, picture k of colour base + k, at 10 frames a
// second; one that plays once ends in a pause point, where its end link
// fires, and rests on its last picture after it (an end record would hide it
// without firing).
std::vector<uint8_t> pictures(int n, int base, bool once = false)
{
    std::vector<Step> steps;
    std::vector<int> colours;
    for (int k = 0; k < n; ++k) {
        steps.push_back({0, 0, int16_t(k)});
        colours.push_back(base + k);
    }
    if (once) {
        steps.push_back({0, 0, OMAnimation::kPausePoint});
        steps.push_back({0, 0, int16_t(n - 1)});
    }
    return aseq(steps, colours);
}

std::vector<tools::ContainerResource> resources()
{
    return {
        {"ASEQ", kHead, "", pictures(6, 100)},
        {"ASEQ", kBody, "", pictures(1, 110)},
        {"ASEQ", 29224, "", pictures(3, 120, true)},
        {"ASEQ", 29221, "", pictures(4, 130, true)},
        {"ASEQ", 29222, "", pictures(4, 140, true)},
        {"ASEQ", 29230, "", pictures(5, 150, true)},  // 500 ms
        {"ASEQ", 29231, "", pictures(2, 160, true)},
        {"WAVE", 16850, "", wave(5512)},  // 500 ms
        {"WAVE", 16900, "", wave(3307)},  // 300 ms
        {"WAVE", 16932, "", wave(11025)},  // 1 s
        {"WAVE", 25003, "", wave(2205)},  // 200 ms, a name
        {"WAVE", 17000, "", wave(0)},     // no sound at all
        {"WAVE", 29221, "", wave(1102)},
        {"WAVE", 29222, "", wave(1102)},
        {"WAVE", 29224, "", wave(1102)},
        // Every clip a head says has its track (a missing one is a missing
        // resource).
        {"LIPS", 16850, "", lips({3, 1, 4, 2})},
        {"LIPS", 16900, "", lips({2, 2})},
        {"LIPS", 16932, "", lips({1, 2, 3, 4, 5, 4, 3, 2})},
    };
}

// The owner's side: update on every idle pass, the head's pictures and the
// cues as they come, and when each list was done.
class Owner {
public:
    explicit Owner(OMApp& app) : hook_(OMMethodLink<Owner>(this, &Owner::pass), 10) { app.addIdleHook(&hook_); }
    ~Owner() { delete character; }

    void say(const std::vector<int16_t>& list, uint32_t at)
    {
        pending_.push_back({list, at});
    }

    TalkingCharacter* character = nullptr;
    std::vector<std::string> seen;  // "picture P MS", "cue N MS", "done MS", "shown MS", "hidden MS", ...
    static std::vector<std::pair<int, uint32_t>> cues;

    static void cue(OMLinkArgument n) { cues.emplace_back(int(n), getMilliseconds()); }

private:
    struct Pending {
        std::vector<int16_t> list;
        uint32_t at;
    };

    void note(const std::string& what) { seen.push_back(what + " " + std::to_string(getMilliseconds())); }

    void pass()
    {
        if (!character)
            return;
        const uint32_t now = getMilliseconds();
        if (!pending_.empty() && now >= pending_.front().at) {
            saying_ = pending_.front().list;
            pending_.erase(pending_.begin());
            character->say(saying_.data());
            busy_ = true;
        }
        const int32_t done = character->update();
        if (busy_ && done) {
            busy_ = false;
            note("done");
        }
        if (OMAnimation* head = character->getHead()) {
            const int32_t picture = head->isVisible() ? head->getVisibleFrame() : 0;
            if (picture != picture_)
                note(picture ? "picture " + std::to_string(picture) : std::string("hidden"));
            picture_ = picture;
        }
        if (OMAnimation* body = character->getBody()) {
            if (body->isVisible() != bodyShown_)
                note(body->isVisible() ? "body" : "no-body");
            bodyShown_ = body->isVisible();
        }
    }

    OMIdleHook hook_;
    std::vector<Pending> pending_;
    std::vector<int16_t> saying_;  // its own copy: a list read past its 0 is caught
    bool busy_ = false;
    int32_t picture_ = -1;
    int32_t bodyShown_ = -1;
};

std::vector<std::pair<int, uint32_t>> Owner::cues;


// The time of the first of the owner's notes that starts with `what`; -1.
long long noted(const std::vector<std::string>& seen, const std::string& what, size_t nth = 0)
{
    for (const std::string& s : seen)
        if (s.compare(0, what.size() + 1, what + " ") == 0 && s.find(' ', what.size() + 1) == std::string::npos &&
            nth-- == 0)
            return std::stoll(s.substr(what.size() + 1));
    return -1;
}

// A guide with head and body, and its away animation shown where it
// stands, as an activity's screen leaves them.
void makeGuide(Owner& owner)
{
    createAnimationWithSounds(29224, currentAnimationGroup);
    getAnimation(29224, currentAnimationGroup)->show();
    const OMFunctionLink cue(&Owner::cue, 0);
    owner.character = new TalkingCharacter(kHead, kBody, 100, 50, currentAnimationGroup, &cue);
}

// The null device for a scope: clips end after their length on the
// virtual clock.
class PacedSound {
public:
    PacedSound() : previous_(host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>())) {}
    ~PacedSound() { host::useWaveOutDevice(std::move(previous_)); }

private:
    std::unique_ptr<host::WaveOutDevice> previous_;
};

class TalkingCharacterTest : public ::testing::Test {
protected:
    PacedSound sound;
    void SetUp() override
    {
        Owner::cues.clear();
        nameClipId = 0;
    }
    void TearDown() override { nameClipId = 0; }

    EventLog log;
    creativetest::StudioStage stage;
    creativetest::OpenContainer container{resources()};
};

TEST(TalkingCharacterLists, ClipsPausesAndCuesFallOnTheirSteps)
{
    struct Case {
        const char* name;
        std::vector<int16_t> list;
        int16_t clip;
        long long earliest;  // after the say
        long long latest;
        int cue;             // 0: none
    };
    for (const Case& c : {
             Case{"a clip starts at once", {16900, 0}, 16900, 0, 20, 0},
             Case{"a cue and the clip after it in one step", {-9900, 3, 16932, 0}, 16932, 0, 20, 3},
             Case{"four pause steps first: the fourth step time after the say", {-4, 16900, 0}, 16900, 3 * 125, 4 * 125 + 20, 0},
             Case{"-100 ends a step, the clip waits for the next", {-100, 16900, 0}, 16900, 1, 130, 0},
             Case{"the name clip", {-9999, 0}, 25003, 0, 20, 0},
             Case{"a clip that cannot play is over at once", {17000, 16900, 0}, 16900, 0, 130, 0},
         }) {
        SCOPED_TRACE(c.name);
        PacedSound sound;
        EventLog events;
        creativetest::StudioStage stage;
        creativetest::OpenContainer container{resources()};
        Owner::cues.clear();
        nameClipId = 25003;
        Owner owner(stage.app());
        const OMFunctionLink cue(&Owner::cue, 0);
        owner.character = new TalkingCharacter(&cue);
        const uint32_t at = getMilliseconds() + 200;
        owner.say(c.list, at);
        stage.runUntil(at + 3000);
        const long long started = timeOf(events.text(), "sound " + std::to_string(c.clip));
        ASSERT_NE(started, -1);
        EXPECT_GE(started - at, c.earliest);
        EXPECT_LE(started - at, c.latest);
        if (c.cue) {
            ASSERT_EQ(Owner::cues.size(), 1u);
            EXPECT_EQ(Owner::cues[0].first, c.cue);
            EXPECT_EQ(Owner::cues[0].second, started) << "in the same step";
        } else {
            EXPECT_TRUE(Owner::cues.empty());
        }
        EXPECT_NE(noted(owner.seen, "done"), -1);
        EXPECT_EQ(soundEntries().count(), 0) << "each clip is removed at its end";
    }
    nameClipId = 0;
}

TEST_F(TalkingCharacterTest, ANameClipOfZeroSaysNothing)
{
    Owner owner(stage.app());
    owner.character = new TalkingCharacter(nullptr);
    owner.say({-9999, 16900, 0}, 0);
    stage.runUntil(2000);
    EXPECT_EQ(log.lines("sound"), std::vector<std::string>{"sound 16900"});
}

TEST_F(TalkingCharacterTest, TheMouthFollowsTheClipEvery125MsThenRests)
{
    Owner owner(stage.app());
    makeGuide(owner);
    owner.say({16850, 0}, 1000);
    stage.runUntil(2000);
    const long long start = timeOf(log.text(), "sound 16850");
    ASSERT_NE(start, -1);
    // Cels 3, 1, 4, 2 are pictures 4, 2, 5, 3; then the track's end: 1.
    std::vector<std::string> mouth;
    for (const std::string& s : owner.seen) {
        const long long t = std::stoll(s.substr(s.rfind(' ') + 1));
        if (s.rfind("picture", 0) == 0 && t > start)
            mouth.push_back(s.substr(0, s.rfind(' ')) + " +" + std::to_string((t - start + 5) / 125 * 125));
    }
    ASSERT_GE(mouth.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(mouth.begin(), mouth.begin() + 5),
              (std::vector<std::string>{"picture 4 +125", "picture 2 +250", "picture 5 +375", "picture 3 +500",
                                        "picture 1 +625"}));
    EXPECT_NE(noted(owner.seen, "done"), -1);
}

TEST_F(TalkingCharacterTest, AtRestTheHeadBlinksOneStepInTwenty)
{
    Owner owner(stage.app());
    makeGuide(owner);
    stage.runUntil(6000);
    // Put on picture 2 at the start; the first step rests it on 1, then 2
    // comes for one step after every 20.
    std::vector<long long> blinks;
    std::vector<long long> rests;
    for (const std::string& s : owner.seen) {
        if (s.rfind("picture 2 ", 0) == 0)
            blinks.push_back(std::stoll(s.substr(10)));
        if (s.rfind("picture 1 ", 0) == 0)
            rests.push_back(std::stoll(s.substr(10)));
    }
    ASSERT_GE(blinks.size(), 3u);
    ASSERT_GE(rests.size(), 3u);
    EXPECT_NEAR(blinks[2] - blinks[1], 21 * 125, 10);
    EXPECT_NEAR(rests[1] - blinks[1], 125, 10) << "one step";
    EXPECT_TRUE(log.lines("sound").empty());
}

TEST_F(TalkingCharacterTest, AGestureTakesTheBodysPlaceAndTheNextWaitsForIt)
{
    Owner owner(stage.app());
    makeGuide(owner);
    owner.say({-29230, 16900, -29231, 16850, 0}, 500);
    stage.runUntil(4000);
    const long long first = timeOf(log.text(), "sound 16900");
    const long long second = timeOf(log.text(), "sound 16850");
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    // The body goes with the first gesture, in the clip's step.
    EXPECT_EQ(noted(owner.seen, "no-body"), first);
    // The second gesture waits for the first one's end (five pictures at 10
    // a second), though the clip was over long before; its own clip comes
    // in its step, and the body only after it has ended.
    EXPECT_GE(second - first, 480);
    EXPECT_LE(second - first, 650);
    const long long back = noted(owner.seen, "body", 1);
    ASSERT_NE(back, -1);
    EXPECT_GE(back - second, 180);
    EXPECT_EQ(getAnimation(29230, currentAnimationGroup), nullptr) << "removed at its end";
    EXPECT_EQ(getAnimation(29231, currentAnimationGroup), nullptr);
}

TEST_F(TalkingCharacterTest, TheGuideDepartsFiveSecondsAfterAListAndArrivesForTheNext)
{
    std::srand(1);
    Owner owner(stage.app());
    makeGuide(owner);
    owner.say({16900, 0}, 100);
    owner.say({16850, 0}, 8000);
    stage.runUntil(11000);
    const long long done = noted(owner.seen, "done");
    const long long away = timeOf(log.text(), "sound 29224");
    ASSERT_NE(done, -1);
    ASSERT_NE(away, -1);
    EXPECT_NEAR(away - done, 5000, 40) << "300 ticks";
    EXPECT_EQ(noted(owner.seen, "hidden"), away);
    // The next list: the arrival (29221 or 29222) plays first, then the
    // head is back and says the clip.
    long long arrival = timeOf(log.text(), "sound 29221");
    if (arrival == -1)
        arrival = timeOf(log.text(), "sound 29222");
    ASSERT_NE(arrival, -1);
    EXPECT_GE(arrival, 8000);
    const long long clip = timeOf(log.text(), "sound 16850");
    ASSERT_NE(clip, -1);
    EXPECT_GE(clip - arrival, 300) << "four pictures of the arrival";
    EXPECT_TRUE(owner.character->isShown());
}

TEST_F(TalkingCharacterTest, AVoiceNeverBlinksArrivesOrDepartsButReportsEachListsEnd)
{
    Owner owner(stage.app());
    owner.character = new TalkingCharacter(nullptr);
    owner.say({16900, 0}, 100);
    owner.say({16900, -3, 16900, 0}, 7000);
    stage.runUntil(10000);
    EXPECT_EQ(noted(owner.seen, "done", 1) > noted(owner.seen, "done"), true);
    EXPECT_EQ(log.lines("sound"), (std::vector<std::string>{"sound 16900", "sound 16900", "sound 16900"}));
    EXPECT_EQ(owner.character->isShown(), 0);
}

TEST(TalkingCharacterLists, ListsThatEndInACueOrAGestureStopAtTheirZero)
{
    for (const std::vector<int16_t>& list : std::vector<std::vector<int16_t>>{
             {16900, -9900, 5, 0}, {16900, -29231, 0}, {-9900, 0}, {-29231, -9900, 5, 0}}) {
        PacedSound sound;
        EventLog events;
        creativetest::StudioStage stage;
        creativetest::OpenContainer container{resources()};
        Owner::cues.clear();
        Owner owner(stage.app());
        makeGuide(owner);
        owner.say(list, 100);
        stage.runUntil(1500);
        EXPECT_NE(noted(owner.seen, "done"), -1);
        const bool cue = list[list.size() - 2] == 5;
        EXPECT_EQ(Owner::cues.size(), cue ? 1u : 0u);
    }
}

TEST_F(TalkingCharacterTest, SayWhileAClipPlaysWaitsForItsEnd)
{
    Owner owner(stage.app());
    owner.character = new TalkingCharacter(nullptr);
    owner.say({16932, 16932, 0}, 100);
    owner.say({16900, 0}, 400);
    stage.runUntil(3000);
    const long long first = timeOf(log.text(), "sound 16932");
    const long long next = timeOf(log.text(), "sound 16900");
    ASSERT_NE(next, -1);
    EXPECT_GE(next - first, 1000) << "after the playing clip's second";
    EXPECT_EQ(log.lines("sound"), (std::vector<std::string>{"sound 16932", "sound 16900"})) << "the first list dropped";
}

// The check is AddressSanitizer's: a gesture or arrival whose end link still
// named the deleted guide would call into freed memory when it ends.
TEST_F(TalkingCharacterTest, AGuideDeletedWhileItsGestureOrArrivalPlaysIsNotCalledBack)
{
    for (const std::vector<int16_t>& list : std::vector<std::vector<int16_t>>{{-29230, 16900, 0}, {16900, 0}}) {
        Owner owner(stage.app());
        makeGuide(owner);
        if (list[0] == 16900)
            owner.character->hide();  // the next list brings the arrival
        owner.say(list, getMilliseconds() + 100);
        stage.runUntil(getMilliseconds() + 250);
        delete owner.character;
        owner.character = nullptr;
        // The gesture or arrival plays on to its end.
        stage.runUntil(getMilliseconds() + 1000);
        removeAllAnimations();
    }
}

TEST_F(TalkingCharacterTest, StopEndsTheClipAndDropsTheList)
{
    Owner owner(stage.app());
    makeGuide(owner);
    owner.say({16932, 16900, 0}, 100);
    stage.runUntil(300);
    owner.character->stop();
    EXPECT_EQ(soundEntries().count(), 0);
    stage.runUntil(2000);
    EXPECT_EQ(log.lines("sound"), std::vector<std::string>{"sound 16932"});
    EXPECT_EQ(owner.character->getHead()->getVisibleFrame() <= 2, true);
}

} // namespace
