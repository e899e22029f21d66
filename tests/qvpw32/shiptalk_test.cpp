// The shape game's host run by the test program, one tick a frame as the
// game runs him: talk scripts with a sound player of the test's own and lip
// tracks from a small data file (waits after a speech, the extra piece's
// 98 and 99, the category phrase's skips, gestures that play through), his
// mouth and blink, and the animations loaded for him.
#include "dispatchtest.h"
#include "quitfixture.h"

#include "shipshape.h"

#include "tests/qmx/animtest.h"

#include "animlist.h"
#include "lipsutil.h"
#include "tools/lib/lips_writer.h"

#include <functional>
#include <utility>
#include <vector>

using namespace dispatchtest;

namespace {

// A sound plays for the ticks the test gives it; the plain sounds started,
// in order.
struct TickPlayer {
    std::vector<int16_t> started;
    int left = 0;
    int length = 3;
};
TickPlayer tickPlayer;

void tickStart(int16_t number)
{
    tickPlayer.started.push_back(number);
    tickPlayer.left = tickPlayer.length;
}
void tickStop()
{
    tickPlayer.left = 0;
}
int16_t tickTest()
{
    return tickPlayer.left > 0 ? 1 : 0;
}
const SOUNDPLAYER kTickPlayer = {tickStart, tickStop, tickTest, nullptr};

// Speeches with lip tracks (their mouth cels); other ids are plain sounds.
constexpr int16_t kSpeech = 24100;
constexpr int16_t kNext = 24101;
const std::vector<int16_t> kMouth = {3, 9, 5};

// Pieces and gestures of several steps; the body's steps 1 to 9.
constexpr int kPieceSteps = 7;
constexpr int kBoundPieceSteps = 30;
constexpr int kGestureSteps = 6;

// An animation of n steps (0 to n - 1) over two cels.
std::vector<uint8_t> steps(int n)
{
    std::vector<animtest::Step> s;
    for (int i = 0; i < n; ++i)
        s.push_back({0, int16_t(i), int16_t(i % 2), 0});
    s.push_back({0, 0, -1, 0});
    return animtest::block(animtest::animation(s, {animtest::solid(20, 30, 60), animtest::solid(20, 30, 61)}));
}

// The fixed entries of the game's image list.
const int16_t kFixed[ship::kFixedEntries] = {212,   503,   15320, 15321, 15310, 15311, 15300, 15301, 15008, 15009,
                                             15610, 15611, 15612, 15613, 15004, 15002, 15003, 15110, 15120, 15121,
                                             15235, 15236, 15237, 15205, 15215, 15111, 15112, 16507};

struct Spoken {
    int tick;
    int16_t id;
};

// What the run saw.
struct TalkRun {
    const int16_t* script = nullptr;
    int ticks = 0;
    int tick = 0;
    std::vector<Spoken> spoken;
    std::vector<int16_t> bodySteps;
    std::vector<int16_t> pieceSteps;
    // Sound or lips as the talk step of each tick begins.
    std::vector<bool> busy;
    std::function<void()> setup;
    bool talk = true;
};
TalkRun seen;

int16_t seqPos(const ACT* o)
{
    return o && o->next ? o->next->seqPos : -1;
}

// One tick in the order of the game's frame.
void tick()
{
    if (tickPlayer.left > 0)
        --tickPlayer.left;
    ship::hostTickFace();
    ship::hostTickPiece();
    ship::hostTickBody();
    seen.busy.push_back(ship::lipsIndx != 0 || tickPlayer.left > 0);
    // The script is stepped until its end advances the state.
    if (seen.talk && ship::animSeq == 1) {
        const size_t plain = tickPlayer.started.size();
        ship::doWynTalk(seen.script);
        if (ship::talkFlag == 1)
            seen.spoken.push_back(
                {seen.tick, ship::talkIndx ? gLipsList[0]
                                          : tickPlayer.started.size() > plain ? tickPlayer.started.back() : int16_t(0)});
        const bool lipsNow = ship::talkFlag == 1 && ship::talkIndx != 0;
        ship::startWynLips();
        // The speech of a lip track plays on the mixer; here it lasts as
        // long as a plain sound.
        if (lipsNow)
            tickPlayer.left = tickPlayer.length + 1;
    }
    seen.bodySteps.push_back(seqPos(ship::hostInfo));
    seen.pieceSteps.push_back(ship::hostXtra ? seqPos(ship::hostXtra) : -1);
    if (++seen.tick >= seen.ticks) {
        // The run's animations go before the library closes their pool.
        cFreeImages();
        gQuitFlag = -1;
    }
}

void screenStart()
{
    cFreeImages();
    for (int16_t id : kFixed)
        cLoadImage(id);
    for (int i = 0; i < ship::kPictures; ++i)
        cLoadImage(0);
    ship::hostXtra = nullptr;
    ship::aoWynAnim = 0;
    ship::loadWynAnim(15150);
    ship::hostSeq = 0;
    ship::whimseyFlag = 0;
    ship::gEyeBlink = 0;
    ship::lipsIndx = 0;
    ship::talkFlag = 0;
    ship::talkReset();
    ship::animSeq = 0;
    ship::prepareHost(15);
    if (seen.setup)
        seen.setup();
    SetupHandlers(nullptr, nullptr, [] { cFreeImages(); }, tick);
}

class ShipTalkTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        std::vector<tools::ContainerResource> resources;
        for (int16_t id : {15004, 15237, 15112})
            resources.push_back({"ASEQ", uint16_t(id), "", steps(10)});
        for (int16_t id : {15002, 15003, 15235, 15236, 15215})
            resources.push_back({"ASEQ", uint16_t(id), "", steps(kPieceSteps)});
        resources.push_back({"ASEQ", 15205, "", steps(kBoundPieceSteps)});
        for (int16_t id : {15150, 15151, 15152})
            resources.push_back({"ASEQ", uint16_t(id), "", steps(kGestureSteps)});
        for (int16_t id : {15095, 15109, 15097, 15098, 15099, 15100, 15101, 15102, 15103, 15104})
            resources.push_back({"ASEQ", uint16_t(id), "", steps(3)});
        for (int16_t id : {kSpeech, kNext}) {
            tools::LipsTrack track;
            track.cels = kMouth;
            resources.push_back({"LIPS", uint16_t(id), "", tools::writeLips(track)});
            resources.push_back({"WAVE", uint16_t(id), "", quitfixture::sound(200)});
        }
        dispatchprogram::program().dataFile = data_.write("DATA.DAT", qmxtest::buildContainer(resources));
        dispatchprogram::program().logo = screenStart;
    }

    void TearDown() override
    {
        seen = TalkRun();
        tickPlayer = TickPlayer();
        ship::hostXtra = nullptr;
        ship::aoWynAnim = 0;
        DispatchTest::TearDown();
    }

    // The program runs the host for this many ticks with the script.
    void talk(const std::vector<int16_t>& script, int ticks, std::function<void()> setup = {})
    {
        script_ = script;
        seen = TalkRun();
        seen.script = script_.data();
        seen.ticks = ticks;
        seen.setup = std::move(setup);
        tickPlayer = TickPlayer();
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = kept.logo;
        dispatchprogram::program().dataFile = kept.dataFile;
        dispatchprogram::program().shell.soundPlayer = &kTickPlayer;
        startWorld();
        ASSERT_EQ(runWinMain(), 0);
    }

    static int tickOf(int16_t id)
    {
        for (const Spoken& s : seen.spoken)
            if (s.id == id)
                return s.tick;
        return -1;
    }

    // The first tick after from on which nothing was heard.
    static int quietAfter(int from)
    {
        for (int t = from; t < int(seen.busy.size()); ++t)
            if (!seen.busy[size_t(t)])
                return t;
        return -1;
    }

    static std::vector<int16_t> ids()
    {
        std::vector<int16_t> out;
        for (const Spoken& s : seen.spoken)
            out.push_back(s.id);
        return out;
    }

    qmxtest::Folder data_;
    std::vector<int16_t> script_;
};

TEST_F(ShipTalkTest, AWaitHoldsTheScriptThatManyTicksAfterTheSpeechEndsWhileTheMouthFollowsTheTrack)
{
    talk({kSpeech, kNext, 0}, 30);
    const int first = tickOf(kSpeech);
    const int ended = quietAfter(first + 1);
    ASSERT_GE(first, 0);
    ASSERT_GT(ended, first);
    // Without a wait the next speech comes on the first quiet tick.
    EXPECT_EQ(tickOf(kNext), ended);
    // The mouth: cel m shows step m + 1, cels above 8 count as 0, the
    // track's end closes it.
    const std::vector<int16_t> mouth(seen.bodySteps.begin() + first + 1, seen.bodySteps.begin() + first + 5);
    EXPECT_EQ(mouth, (std::vector<int16_t>{4, 1, 6, 1}));
    EXPECT_EQ(ship::animSeq, 2);

    talk({kSpeech, -4, kNext, 0}, 30);
    EXPECT_EQ(tickOf(kNext), quietAfter(tickOf(kSpeech) + 1) + 5);
    // The script's end advances the game's state by one (pose 15 made it 1).
    EXPECT_EQ(ship::animSeq, 2);
}

TEST_F(ShipTalkTest, NinetyNineWaitsForTheExtraPieceToPlayToItsEnd)
{
    // Gesture 1 shows the piece still; 98 lets it play to its end.
    talk({1, ship::kPlayPiece, ship::kWaitPiece, kSpeech, 0}, 30);
    const int spoken = tickOf(kSpeech);
    ASSERT_GT(spoken, 0);
    EXPECT_EQ(seen.pieceSteps[size_t(spoken)], kPieceSteps - 1);
    EXPECT_EQ(seen.pieceSteps[size_t(spoken - 1)], kPieceSteps - 1);
    EXPECT_LT(seen.pieceSteps[size_t(spoken - 2)], kPieceSteps - 1);

    // Gesture 7's piece plays up to step 19 only; 99 lets it go on to its
    // end first.
    // The wait is read on tick 1 and held on ticks 2 to 26.
    talk({7, -25, ship::kWaitPiece, kSpeech, 0}, 60);
    EXPECT_EQ(seen.pieceSteps[26], 19);
    const int spoken2 = tickOf(kSpeech);
    ASSERT_GT(spoken2, 27);
    EXPECT_EQ(seen.pieceSteps[size_t(spoken2)], kBoundPieceSteps - 1);
    EXPECT_EQ(seen.pieceSteps[size_t(spoken2 - 2)], kBoundPieceSteps - 2);
}

TEST_F(ShipTalkTest, TheCategoryPhraseSkipsByTheLeftCubbysLabel)
{
    struct Row {
        int16_t label;
        std::vector<int16_t> said;
    };
    const Row rows[] = {
        {14, {24116, 24261, 4401}}, // a shape category: the word, the shape, the name
        {18, {24116, 4401}},        // the same objects: the word and the name
        {3, {4401}},                // any other: the name alone
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        talk({102, 103, 100, 104, 100, 24102, 0}, 40, [&] {
            ship::objectStack[0] = row.label;
            ship::gSndCategory1 = 4401;
            ship::gSndCategory2 = 4402;
        });
        std::vector<int16_t> said = row.said;
        said.push_back(24102);
        EXPECT_EQ(ids(), said);
    }
}

TEST_F(ShipTalkTest, GesturesNineAndTenPlayThroughOthersOnlySetThePose)
{
    struct Row {
        int16_t gesture;
        int extra;
    };
    const Row rows[] = {{1, 0}, {8, 0}, {9, kGestureSteps - 2}, {10, kGestureSteps - 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gesture);
        talk({row.gesture, kNext, 0}, 20);
        EXPECT_EQ(tickOf(kNext), 1 + row.extra);
        if (row.extra) {
            EXPECT_EQ(seen.bodySteps[size_t(row.extra)], kGestureSteps - 1);
        }
    }
}

TEST_F(ShipTalkTest, TheHostAtRestBlinksOneTimeInFiveNeverWithinEightTicks)
{
    talk({}, 200, [] { seen.talk = false; });
    std::vector<int> blinks;
    for (size_t t = 0; t < seen.bodySteps.size(); ++t) {
        EXPECT_TRUE(seen.bodySteps[t] == 1 || seen.bodySteps[t] == 2) << t;
        if (seen.bodySteps[t] == 2)
            blinks.push_back(int(t));
    }
    EXPECT_GE(blinks.size(), 8U);
    for (size_t i = 1; i < blinks.size(); ++i)
        EXPECT_GT(blinks[i] - blinks[i - 1], 8) << blinks[i];
}

TEST_F(ShipTalkTest, AWhimsyPlaysOnceThenTheHostReturnsToHisPoseInTheSameState)
{
    struct Row {
        int16_t flag;
        int16_t endStep;
        int16_t endEntry;
    };
    // 5 (an idle whimsy) ends in pose 26 at level 0; 99 stays on its last
    // step; 4 goes back to step 1.
    const Row rows[] = {{5, 1, 26}, {99, 2, 46}, {4, 1, 46}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flag);
        const A* shown = nullptr;
        talk({}, 4, [&] {
            seen.talk = false;
            ship::level = 0;
            ship::loadResponse(15095);
            ship::prepareHost(int16_t(aoCount - 1));
            ship::whimseyFlag = row.flag;
            shown = aoList[row.endEntry];
        });
        EXPECT_EQ(seen.bodySteps[0], 2);
        EXPECT_EQ(seen.bodySteps[1], row.endStep);
        EXPECT_EQ(ship::whimseyFlag, 0);
        EXPECT_EQ(ship::hostInfo->anim, shown);
        EXPECT_EQ(ship::animSeq, 2);
    }
}

TEST_F(ShipTalkTest, ResponsesReplaceTheGesturesAndHalfKeysBringTheNextReward)
{
    std::vector<int16_t> loaded;
    int16_t first = 0;
    int16_t afterProblem = 0;
    talk({}, 1, [&] {
        seen.talk = false;
        ship::gRewardIndx = 7;
        ship::loadResponse(15095);
        first = ship::aoWynAnim;
        for (int i = first; i < aoCount; ++i)
            loaded.push_back(aoList[i] ? aoList[i]->ResourceId : 0);
        // A problem's pictures take their place again.
        ship::loadObject(ship::objectStack);
        afterProblem = aoCount;
    });
    EXPECT_EQ(first, 44);
    EXPECT_EQ(loaded, (std::vector<int16_t>{15109, 15097, 15095}));
    EXPECT_EQ(ship::gRewardIndx, 0);
    EXPECT_EQ(afterProblem, 44);
    EXPECT_EQ(ship::aoWynAnim, 0);
}

} // namespace
