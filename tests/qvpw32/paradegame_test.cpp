// The pattern game run by the test program as its first screen on a small
// data file of its pictures: a child of the test's own chooses critters by
// the keys and the mouse; the sounds heard, the states passed, the seats,
// the record and where the game leaves to are checked.
#include "activities.h"
#include "gateway.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "patternparade.h"
#include "playerrec.h"
#include "scene.h"
#include "screeninit.h"
#include "zntprogress.h"

#include "tests/qvpw32/gametest.h"

#include "animlist.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "wapplic.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace parade;

// Sounds last a few frames; every start is heard.
using frameplayer::heard;
using frameplayer::player;
using frameplayer::key;
using frameplayer::click;

// The test's child: its set-up before the game starts, its input each
// frame, and what the run saw.
struct Child {
    int16_t level = 0;
    int8_t keyPos = 0;
    std::function<void()> before;
    std::function<void()> each;
    std::function<bool()> done;
    int limit = 4000;
    int frames = 0;
    std::vector<int16_t> states;
    QMXPROC left = nullptr;
};
Child child;
QMXPROC gameIdle = nullptr;

void observe()
{
    frameplayer::tick();
    gameIdle();
    ++child.frames;
    if (child.states.empty() || child.states.back() != animSeq)
        child.states.push_back(animSeq);
    if (child.each)
        child.each();
    if (gMainNewProc) {
        child.left = gMainNewProc;
        gMainNewProc = nullptr;
        gQuitFlag = -1;
        return;
    }
    if (child.frames >= child.limit || (child.done && child.done()))
        gQuitFlag = -1;
}

void start()
{
    SetUserLevel(kGame, child.level);
    gUser->keyPos[kGame] = child.keyPos;
    if (child.before)
        child.before();
    InitPatternParade();
    PatternParadeDriver();
    gameIdle = gMainIdleProc;
    gMainIdleProc = observe;
}

// The middle of an object's picture.
void clickOn(const ACT& o)
{
    click(int16_t((o.curr->f.xL + o.curr->f.xR) / 2), int16_t((o.curr->f.yT + o.curr->f.yB) / 2));
}

bool seen(int16_t state)
{
    return std::find(child.states.begin(), child.states.end(), state) != child.states.end();
}

int heardWithin(int16_t from, int16_t to)
{
    return int(std::count_if(player.started.begin(), player.started.end(),
                             [&](int16_t s) { return s >= from && s <= to; }));
}

int16_t seatOf(int16_t id)
{
    for (int16_t s = 0; s < bleacherCount; ++s)
        if (critterId(bleacherIndex[s]) == id && bleacherSeqPos[s] >= kSeatSeated)
            return s;
    return -1;
}

// Records of level lvl all marked done but number: FindGameIndex picks it.
void onlyRecord(int16_t lvl, int16_t number)
{
    for (int16_t i = 0; i < maxpp[lvl]; ++i)
        if (i != number)
            MarkGame(kGame, i);
}

// The keys choose seat s: Space until it is the chosen one.
void spaceTo(int16_t s)
{
    for (int i = 0; i < kSeats && bleacherMarker != s; ++i)
        key(kSpace);
}

int16_t rightSeat();

// While the game waits: the keys send a right critter into the first free
// gap.
void sendRight()
{
    if (animSeq == 7 && rightSeat() >= 0) {
        spaceTo(rightSeat());
        key(kEnter);
    }
}

// The seat holding a critter right for the first free gap.
int16_t rightSeat()
{
    const int16_t gap = int16_t(firstFreeGap() - paradeStart);
    for (int16_t s = 0; s < bleacherCount; ++s)
        if (bleacherSeqPos[s] >= kSeatSeated && (paradeAttribute & kFree || (bleacherIndex[s] & paradeMask[gap])))
            return s;
    return -1;
}

int16_t wrongSeat()
{
    for (int16_t s = 0; s < bleacherCount; ++s)
        if (bleacherSeqPos[s] >= kSeatSeated && !(bleacherIndex[s] & 0xE000))
            return s;
    return -1;
}

// Every picture the game names, 40 x 40 (12 steps of one cel) unless
// said.
std::vector<tools::ContainerResource> pictures()
{
    std::vector<tools::ContainerResource> r;
    const auto add = [&](int16_t id, int w, int h, int colour) {
        r.push_back({"ASEQ", uint16_t(id), "", frameplayer::steps(12, w, h, colour)});
    };
    add(24408, 640, 480, 10);
    for (int16_t id : {5000, 5001, 5002, 5003, 5004, 5010, 5011})
        add(id, 40, 60, 20);
    add(212, 60, 50, 21);
    add(504, 110, 70, 22);
    add(6120, 40, 10, 23);
    add(6100, 30, 10, 24);
    for (int16_t id : {5050, 5051, 5052, 6850, 7840, 7350, 6340, 5024, 5031, 5032, 5033, 5040, 5043, 5045, 5046})
        add(id, 30, 30, 25);
    for (int16_t base : {6121, 6621, 7121, 7621, 5621, 5124})
        for (int16_t v = 0; v < (base < 6000 ? 1 : 5); ++v)
            for (int16_t pose : {0, 90, 100, 110, 140, 200, 210, 220, 230})
                add(int16_t(base + v + pose), 40, 40, 30 + base / 500);
    return r;
}

class ParadeGameTest : public frameplayer::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        dataFile_ = data_.write("DATA.DAT", qmxtest::buildContainer(pictures()));
    }

    void TearDown() override
    {
        child = Child();
        GameTest::TearDown();
    }

    void play() { playGame(start, 6); }
};

TEST_F(ParadeGameTest, ANewChildsFirstProblemIsTheOneTheRandomSequenceGivesByHand)
{
    child.limit = 2;
    play();
    const std::vector<int> seats = [] {
        std::vector<int> out;
        for (int16_t s = 0; s < bleacherCount; ++s)
            out.push_back(critterId(bleacherIndex[s]));
        return out;
    }();

    // By hand, from the sequence's start: the families 0 to 7, one of the
    // first five replaced by 8, eight swaps, turned until the first is 6 or
    // below; the problem from the first family; the seats shuffled.
    ResetDispatcher();
    std::vector<int> order(kFamilies);
    std::iota(order.begin(), order.end(), 0);
    order[size_t(xRandom(5))] = 8;
    for (size_t i = 0; i < order.size(); ++i)
        std::swap(order[i], order[size_t(xRandom(kFamilies))]);
    while (order.front() > 6)
        std::rotate(order.begin(), order.begin() + 1, order.end());
    const int pattern = xRandom(4) + 4 * order.front();
    std::rotate(order.begin(), order.begin() + 1, order.end());
    std::vector<int> expected;
    for (int f = kPlaces + 1; f < kFields; ++f)
        if (paradePattern[pattern][f] != kNone)
            expected.push_back(paradePattern[pattern][f] & 0xFF);
    for (size_t i = 0; i < expected.size(); ++i)
        std::swap(expected[i], expected[size_t(xRandom(int16_t(expected.size())))]);

    EXPECT_EQ(level, 0);
    EXPECT_EQ(gCurrPattern, pattern);
    EXPECT_EQ(std::vector<int>(paradeAvail, paradeAvail + kFamilies), order);
    EXPECT_EQ(seats, expected);
    EXPECT_EQ(gToGWfrom, 1);
}

TEST_F(ParadeGameTest, ARightParadeIsJudgedCountedAndStepsTheMeter)
{
    child.each = sendRight;
    child.done = [] { return seen(25) && animSeq == 2; };
    play();
    ASSERT_TRUE(seen(26));
    // Welcome, intro, whistle, the judging's salutes, praise.
    EXPECT_EQ(heard(18242), 1);
    EXPECT_EQ(heard(9200), 1);
    EXPECT_EQ(heardWithin(18227, 18236), 1);
    EXPECT_EQ(heard(9210), 0);
    EXPECT_EQ(GetNumProbPerLevel(kGame, 0), 1);
    EXPECT_EQ(gUser->numCorrect[kGame][0], 1);
    EXPECT_EQ(gUser->gameCount[kGame], 1);
    EXPECT_EQ(GetUserKeyPos(kGame), 1);
    EXPECT_EQ(heard(25001), 1);
    // A new problem follows without the welcome.
    EXPECT_EQ(animSeq, 2);
    EXPECT_EQ(heard(18242), 1);
}

TEST_F(ParadeGameTest, AWrongParadeIsCarriedAwayAndTheRightOneAfterItCountsNoMark)
{
    static int16_t wrongFrom = -1;
    static int16_t pattern = -1;
    static int16_t stateAfterCarry = 0;
    wrongFrom = pattern = -1;
    stateAfterCarry = 0;
    child.each = [] {
        if (animSeq != 7)
            return;
        if (wrongFrom < 0) {
            wrongFrom = wrongSeat();
            pattern = gCurrPattern;
            ASSERT_GE(wrongFrom, 0);
            spaceTo(wrongFrom);
            key(kEnter);
        } else if (gWrongCount == 1) {
            stateAfterCarry = bleacherSeqPos[wrongFrom];
            sendRight();
        }
    };
    child.done = [] { return seen(25) && animSeq == 2; };
    play();
    ASSERT_TRUE(seen(17));
    EXPECT_EQ(heard(9210), 1);
    EXPECT_EQ(heardWithin(18247, 18253), 1);
    // At level 0 the smart help names the attribute, and the wrong critter
    // is right for no gap: its seat stays empty.
    EXPECT_EQ(heard(19202) + heard(19201), 1);
    EXPECT_EQ(stateAfterCarry, kSeatGone);
    EXPECT_EQ(gUser->zntAttempted[kGame][0], 1);
    EXPECT_EQ(GetNumProbPerLevel(kGame, 0), 1);
    EXPECT_EQ(gUser->numCorrect[kGame][0], 0);
    EXPECT_EQ(gUser->gameCount[kGame], 0);
    EXPECT_EQ(GetUserKeyPos(kGame), 0);
    EXPECT_EQ(heard(25001), 0);
    EXPECT_EQ(TestGame(kGame, pattern), 0);
}

TEST_F(ParadeGameTest, WrongMarchersDropBackIntoTheSeatsTheyCameFrom)
{
    // 1/12: four variant-3 seats; 13 in the first gap and 43 in the second
    // are both wrong, and each is right for the other gap.
    child.level = 1;
    child.before = [] { onlyRecord(1, 12); };
    static std::vector<int> before;
    static std::vector<int> after;
    static bool sawDropping = false;
    before.clear();
    after.clear();
    sawDropping = false;
    child.each = [] {
        if (animSeq == 7 && before.empty()) {
            for (int16_t s = 0; s < bleacherCount; ++s)
                before.push_back(critterId(bleacherIndex[s]));
            for (int16_t id : {13, 43}) {
                const int16_t s = seatOf(id);
                clickOn(gObject[s]);
                clickOn(gObject[s]);
            }
        }
        sawDropping = sawDropping || animSeq == 23;
        if (animSeq == 19 && after.empty()) {
            for (int16_t s = 0; s < bleacherCount; ++s) {
                after.push_back(critterId(bleacherIndex[s]));
                EXPECT_EQ(bleacherSeqPos[s], kSeatSeated) << s;
                // The seat shows its own critter again.
                EXPECT_EQ(gObject[s].anim, aoList[patternEntry(seatField[s], kSeated)]) << s;
            }
        }
    };
    child.done = [] { return !after.empty() && seen(21); };
    play();
    ASSERT_EQ(gCurrPattern, 12);
    EXPECT_TRUE(sawDropping);
    EXPECT_EQ(after, before);
    EXPECT_EQ(paradeSelected, 0);
    EXPECT_EQ(paradeIndex[4], 0);
    EXPECT_EQ(paradeIndex[5], 0);
    // Saucers at level 1, and the help for a continued sequence.
    EXPECT_EQ(heard(19204), 1);
}

TEST_F(ParadeGameTest, AnEmptySeatClickedTakesBackTheCritterThatLeftIt)
{
    // 2/10: 44, 34 and 24 share variant 4; 44 and 34 go into the first two
    // gaps; 44's empty seat takes back 44, not the later 34.
    child.level = 2;
    child.before = [] { onlyRecord(2, 10); };
    static int16_t seat44 = -1;
    static bool done = false;
    seat44 = -1;
    done = false;
    child.each = [] {
        if (animSeq != 7 || done)
            return;
        seat44 = seatOf(44);
        for (int16_t id : {44, 34}) {
            const int16_t s = seatOf(id);
            clickOn(gObject[s]);
            clickOn(gObject[s]);
        }
        ASSERT_EQ(bleacherSeqPos[seat44], kSeatEmpty);
        // Above the empty seat's picture, within the grown rectangle.
        const FRAME f = gObject[seat44].next->f;
        click(int16_t(f.xL + 2), int16_t(f.yT - 15));
        done = true;
    };
    child.done = [] { return done; };
    play();
    ASSERT_EQ(gCurrPattern, 10);
    EXPECT_EQ(bleacherSeqPos[seat44], kSeatSeated);
    EXPECT_EQ(critterId(paradeIndex[3]), 0);
    EXPECT_EQ(critterId(paradeIndex[4]), 34);
    EXPECT_EQ(paradeSelected, 1);
}

TEST_F(ParadeGameTest, LevelThreeSixSpacesAndEntersArePraisedAndCountedRight)
{
    child.level = 3;
    child.each = [] {
        if (animSeq == 7)
            for (int i = 0; i < 6; ++i) {
                key(kSpace);
                key(kEnter);
            }
    };
    child.done = [] { return seen(24); };
    play();
    ASSERT_TRUE(seen(24));
    EXPECT_FALSE(seen(17));
    EXPECT_EQ(heardWithin(18227, 18236), 1);
    EXPECT_EQ(gUser->numCorrect[kGame][3], 1);
    EXPECT_EQ(GetNumProbPerLevel(kGame, 3), 1);
    // Each marcher's salute is the performing one of level 3.
    EXPECT_EQ(heardWithin(8308, 8319), 6 + 6);
}

TEST_F(ParadeGameTest, TheMetersHalfStepMarchesForwardAndTheFullOneLeaves)
{
    struct Row {
        const char* what;
        int8_t keyPos;
        bool allOtherKeys;
        QMXPROC left;
    };
    const Row rows[] = {
        {"half: forward, then the next problem", 3, false, nullptr},
        {"full: to the scene", 7, false, SceneDriver},
        {"the twentieth key: to the gateway", 7, true, GateWayDriver},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        child = Child();
        InitPlayerRec();
        child.keyPos = row.keyPos;
        static bool all = false;
        static int16_t cycles = 0;
        static int16_t forward = 0;
        all = row.allOtherKeys;
        cycles = forward = 0;
        child.before = [] {
            if (!all)
                return;
            for (int g = 0; g < kGames; ++g)
                for (int k = 0; k < kGameLevels; ++k)
                    gUser->keyAvail[g][k] = int8_t(!(g == kGame && k == 0) ? 1 : 0);
        };
        child.each = [] {
            sendRight();
            if (animSeq == 25) {
                cycles = std::max(cycles, marchCount);
                forward = marchForward;
            }
        };
        child.done = [] { return seen(25) && animSeq == 2; };
        play();
        EXPECT_EQ(child.left, row.left);
        EXPECT_EQ(forward, 1);
        EXPECT_GE(cycles, 7);
        if (row.left) {
            EXPECT_EQ(gTransitionFlag, 30);
            EXPECT_GE(gTransitionSound, 32025);
            EXPECT_LE(gTransitionSound, 32026);
            EXPECT_EQ(gMapFlag, -1);
            EXPECT_EQ(GetUserKey(kGame, 0), 1);
            EXPECT_EQ(gJustGotTicket, 1);
        } else {
            EXPECT_EQ(GetUserKeyPos(kGame), 4);
            EXPECT_EQ(animSeq, 2);
        }
    }
}

TEST_F(ParadeGameTest, TheOverlaysLevelChangeStartsAProblemOfTheNewLevelAtOnce)
{
    static bool changed = false;
    changed = false;
    child.each = [] {
        if (animSeq == 7 && !changed) {
            // What closing the grown-ups' overlay leaves.
            SetUserLevel(kGame, 2);
            RestoreBackground();
            changed = true;
        }
    };
    child.done = [] { return changed && animSeq == 2; };
    play();
    ASSERT_TRUE(changed);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(paradeStart, 3);
    EXPECT_EQ(gapCount(), 3);
}

TEST_F(ParadeGameTest, KeysInTheWaitingStateChooseSendAndAskForHelp)
{
    static std::vector<int16_t> marks;
    static int16_t hintState = 0;
    marks.clear();
    hintState = 0;
    child.each = [] {
        if (animSeq != 7)
            return;
        if (marks.empty()) {
            key(kSpace);
            marks.push_back(bleacherMarker);
            key(kSpace);
            marks.push_back(bleacherMarker);
            key(kKeyF1);
            hintState = animSeq;
        } else if (hintState && marks.size() == 2) {
            // After the hint: Ctrl+C sends the chosen critter.
            key(kCtrlC);
            marks.push_back(paradeSelected);
        }
    };
    child.done = [] { return marks.size() == 3; };
    play();
    EXPECT_EQ(marks, (std::vector<int16_t>{0, 1, 1}));
    EXPECT_EQ(hintState, 5);
    // The first hint of the problem's level-0 hint lists.
    EXPECT_TRUE(seen(6));
    EXPECT_EQ(heard(18137) + heard(18156) + heard(18160) + heard(18141), 1);
}

TEST_F(ParadeGameTest, CtrlLShowsTheLevelAndEscOrTheExitSignLeavesToTheScene)
{
    struct Row {
        const char* what;
        void (*leave)();
    };
    const Row rows[] = {
        {"Esc", [] { key(kEscape); }},
        {"the exit sign, during the welcome", [] { click(560, 420); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        child = Child();
        child.level = 2;
        static void (*leave)() = nullptr;
        leave = row.leave;
        child.each = [] {
            if (child.frames == 30)
                key(kCtrlL);
            if (child.frames == 40)
                leave();
        };
        play();
        EXPECT_NE(eventLog().find("message-box \"V.A.R.D.O.\" \"Current Level - 2\""), std::string::npos);
        EXPECT_EQ(child.left, SceneDriver);
        EXPECT_EQ(gTransitionFlag, 23);
        EXPECT_GE(gTransitionSound, 32025);
        EXPECT_LE(gTransitionSound, 32026);
        // The dispose chose a short welcome for the next visit.
        EXPECT_GE(gWelcomeFlag, 1);
        EXPECT_LE(gWelcomeFlag, 3);
    }
}

TEST_F(ParadeGameTest, ClicksOnAnEmptyPlaceTheHostAndTheMarchingParade)
{
    static std::vector<int16_t> after;
    after.clear();
    child.each = [] {
        if (animSeq == 7 && after.empty()) {
            // No critter chosen: the empty place asks for the hint 22.
            clickOn(gObject[6 + firstFreeGap()]);
            after.push_back(animSeq);
        } else if (animSeq == 7 && after.size() == 1) {
            // The host: a hint.
            clickOn(gObject[12]);
            after.push_back(animSeq);
        } else if (animSeq == 7 && after.size() == 2) {
            const int16_t s = rightSeat();
            clickOn(gObject[s]);
            clickOn(gObject[6 + firstFreeGap()]);
            after.push_back(animSeq);
        } else if (animSeq == 25 && after.size() == 3) {
            // A click while the parade marches ends the problem.
            click(5, 5);
            after.push_back(animSeq);
        }
    };
    child.done = [] { return after.size() == 4; };
    play();
    EXPECT_EQ(after, (std::vector<int16_t>{6, 5, 8, 26}));
    EXPECT_EQ(heard(18254), 1);
}

TEST_F(ParadeGameTest, TheClickThatEndsTheMarchRestartsTheFortySecondHelp)
{
    static uint32_t clickedAt = 0;
    static uint32_t helpAt = 0;
    clickedAt = helpAt = 0;
    child.limit = 20000;
    child.each = [] {
        if (clickedAt == 0) {
            sendRight();
            if (animSeq == 25) {
                click(5, 5);
                clickedAt = timerGetMilliSecondCount();
            }
        } else if (helpAt == 0 && heardWithin(19208, 19209) > 0) {
            helpAt = timerGetMilliSecondCount();
        }
    };
    child.done = [] { return helpAt != 0; };
    play();
    ASSERT_NE(clickedAt, 0u);
    ASSERT_NE(helpAt, 0u);
    // The next problem's help comes 40 s after the click, not after the
    // critter sent before the march.
    EXPECT_GE(helpAt, clickedAt + 40000);
    EXPECT_LE(helpAt, clickedAt + 42000);
}

} // namespace
