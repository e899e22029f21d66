// The shape game run by the test program on a small data file: a child of
// the test's own answers at level 0 by the arrow keys, drags objects at
// level 2 with the timeline's button, and uses the keyboard's hiliter; the
// sounds heard, the states passed, the board and the record are checked.
#include "activities.h"
#include "dispatchtest.h"
#include "keycodes.h"
#include "playerrec.h"
#include "scene.h"
#include "shipshape.h"
#include "zntprogress.h"

#include "tests/qmx/animtest.h"
#include "tests/qvpw32/gametest.h"
#include "tests/qvpw32/shippictures.h"

#include "animlist.h"
#include "lipsutil.h"
#include "wapplic.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace dispatchtest;

namespace {

using frameplayer::FramePlayer;
using frameplayer::kFramePlayer;
using frameplayer::player;
using frameplayer::key;

// What the run did and what the test's child does each frame.
struct GameRun {
    // start() puts this and keyPos into the child's record before the game opens, so they must be
    // set before play().
    int16_t level = 0;
    int16_t keyPos = 0;
    // Right answers in a row before the first problem.
    int16_t streak = 0;
    // Jumps to the waiting state 21 on the first frame whose animSeq is not negative, so that a
    // test need not sit through the lead-in.
    bool waitAtOnce = false;
    // Frames after which the run ends in any case; a test whose done never comes true then fails
    // its checks instead of hanging.
    int limit = 20000;
    // Called after the game's own idle step, so it sees the state that this frame left behind.
    std::function<void()> each;
    // Asked after each has run. Left empty, the run goes on until the game asks for another module
    // or the limit is reached.
    std::function<bool()> done;
    int frames = 0;
    // One entry per change, sampled once a frame: 21, 21, 13, 21 is kept as 21, 13, 21. A state
    // entered and left within one idle step does not show.
    std::vector<int16_t> states;
    // The module the game asked for on leaving; stays null when done or the limit ended the run.
    QMXPROC left = nullptr;
};
// Global because start and observe are handed over as plain functions and can carry no state of
// their own.
GameRun game;
QMXPROC gameIdle = nullptr;

// Ends the run through the program's quit flag.
void finish()
{
    gQuitFlag = -1;
}

// Stands in for the game's idle procedure: the clock moves, the game takes its step, and only then
// is the result recorded and shown to the test. The ending is judged last, so each also sees the
// final frame.
void observe()
{
    frameplayer::tick();
    if (game.waitAtOnce && ship::animSeq >= 0) {
        // Cleared first, so the jump happens once and later states follow the game's own course.
        game.waitAtOnce = false;
        ship::prepareHost(15);
        ship::animSeq = 21;
        // A deadline, not a duration: ten seconds from now, which the whimsy test below measures
        // as about 600 frames.
        ship::gElapsedTime = timerGetMilliSecondCount() + 10000;
        ship::hintFlag = 0;
    }
    gameIdle();
    ++game.frames;
    if (game.states.empty() || game.states.back() != ship::animSeq)
        game.states.push_back(ship::animSeq);
    if (game.each)
        game.each();
    // The request is moved into game.left and cleared, so it is kept for the checks. The return
    // skips done, which has no say once the game has left.
    if (gMainNewProc) {
        game.left = gMainNewProc;
        gMainNewProc = nullptr;
        finish();
        return;
    }
    if (game.frames >= game.limit || (game.done && game.done()))
        finish();
}

// The order matters: level, key position and streak must be in the record before the game's
// set-up. The idle procedure can be saved and replaced only after ShipShapeDriver has run, or
// observe would not wrap the game's own step.
void start()
{
    SetUserLevel(ship::kGame, game.level);
    SetUserKeyPos(ship::kGame, game.keyPos);
    gUser->zntInARow[ship::kGame] = game.streak;
    ship::InitShipShape();
    ShipShapeDriver();
    gameIdle = gMainIdleProc;
    gMainIdleProc = observe;
}

bool seen(int16_t state)
{
    return std::find(game.states.begin(), game.states.end(), state) != game.states.end();
}

// Turns a gObject number into the object's code: piece kFirstPiece is the stack entry
// kFirstObject, the next piece the next entry.
int16_t codeOf(int16_t k)
{
    return ship::objectStack[ship::kFirstObject + k - ship::kFirstPiece];
}

// Levels 0 and 1: the object in hand at rest and the game waiting.
bool handReady()
{
    // Equal current and next cels mean that no picture change is pending. Without this check a key
    // could be sent while the object is still moving.
    return ship::animSeq == 21 && ship::objectInfo && ship::objectInfo->curr->cel == ship::objectInfo->next->cel;
}

// objectCount is the offset of the object in hand from the stack's first object. Flag 2 in its
// code sends it to the right cubby, otherwise to the left one. Valid only while an object is in
// hand, so callers ask handReady() first.
int16_t rightKey()
{
    const int16_t code = ship::objectStack[ship::kFirstObject + ship::objectCount];
    return ship::hasFlag(code, 2) ? kKeyRight : kKeyLeft;
}

using frameplayer::steps;

class ShipGameTest : public frameplayer::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Must follow the base set-up and precede play(), since the program reads its pictures
        // from this file.
        dataFile_ = data_.write("DATA.DAT", qmxtest::buildContainer(shippictures::pictures(steps)));
    }

    void TearDown() override
    {
        // Brings back the defaults, so that no test inherits another's callbacks, frame count or
        // states.
        game = GameRun();
        GameTest::TearDown();
    }

    void play(const std::string& timeline = "")
    {
        playGame(start, 6, timeline);
    }

    // Static, so that lambdas without a captured this can call it.
    static int heard(int16_t id)
    {
        return frameplayer::heard(id);
    }
};

TEST_F(ShipGameTest, LevelZeroRightCubbiesSolveTheProblemAndStepTheKeyStrip)
{
    game.level = 0;
    game.each = [] {
        if (handReady())
            key(rightKey());
    };
    // State 43 counts only after 34 has been seen, so that an earlier 43 cannot end the run before
    // the problem is solved.
    game.done = [] { return seen(34) && ship::animSeq == 43; };
    play();
    ASSERT_TRUE(seen(34));
    EXPECT_EQ(ship::animSeq, 43);
    for (int16_t slot : {3045, 3046, 3047})
        EXPECT_EQ(heard(slot), 2) << slot;
    // The sound that the wrong cubby test hears once must stay silent here.
    EXPECT_EQ(heard(4504), 0);
    EXPECT_EQ(GetNumProbPerLevel(ship::kGame, 0), 1);
    EXPECT_EQ(GetUserKeyPos(ship::kGame), 1);
    EXPECT_EQ(ship::gNumAttempts, 0);
}

TEST_F(ShipGameTest, TheAnswerThatRaisesTheLevelMarksItsPatternInTheNewLevelsSet)
{
    // One right in a row before: this first try raises the level.
    game.level = 0;
    game.streak = 1;
    game.each = [] {
        if (handReady())
            key(rightKey());
    };
    game.done = [] { return ship::animSeq == 35; };
    play();
    ASSERT_EQ(ship::animSeq, 35);
    EXPECT_EQ(GetUserLevel(ship::kGame), 1);
    // The solved problem is counted for level 0, where it was played, although the child now
    // stands at level 1.
    EXPECT_EQ(GetNumProbPerLevel(ship::kGame, 0), 1);
    EXPECT_EQ(GetUserKeyPos(ship::kGame), 1);
    // The new level's set holds the solved pattern alone.
    for (int16_t p = 0; p < 128; ++p)
        EXPECT_EQ(TestGame(ship::kGame, p), p == ship::gCurrPattern ? 1 : 0) << p;
}

TEST_F(ShipGameTest, LevelZeroAWrongCubbyIsCountedRejectedAndMovedToTheEnd)
{
    game.level = 0;
    static int16_t first = 0;
    static bool wrongDone = false;
    // Statics outlive the test body, so the flag is set back before the run for the case that the
    // test is repeated in one process.
    wrongDone = false;
    game.each = [] {
        if (!wrongDone && handReady()) {
            // Read before the key is sent, because the rejection moves this object to the end of
            // the stack.
            first = ship::objectStack[ship::kFirstObject];
            wrongDone = true;
            key(rightKey() == kKeyLeft ? kKeyRight : kKeyLeft);
        }
    };
    game.done = [] { return seen(29) && ship::animSeq == 10; };
    play();
    ASSERT_TRUE(seen(29));
    EXPECT_EQ(ship::gNumAttempts, 1);
    EXPECT_EQ(ship::gWrongCount, 1);
    EXPECT_EQ(heard(4504), 1);
    EXPECT_EQ(heard(4411), 1);
    EXPECT_EQ(heard(24309), 1);
    EXPECT_EQ(ship::objectStack[ship::kStackSize - 1], first);
    // The count has not advanced: the rejected object went to the last entry, and the next one to
    // answer stands at the first.
    EXPECT_EQ(ship::objectCount, 0);
    // The rejection's slot rests again.
    for (int s = 0; s < ship::kSlots; ++s)
        EXPECT_EQ(gObject[s].next->seqPos, 1) << s;
}

TEST_F(ShipGameTest, AFullKeyStripEndsTheGameWithTheLevelsFinalReward)
{
    game.level = 0;
    // One problem short of a full strip: the single right problem takes it from 7 to 8. No done is
    // set, so the run ends when the game asks for the scene.
    game.keyPos = 7;
    game.each = [] {
        if (handReady())
            key(rightKey());
    };
    play();
    EXPECT_EQ(game.left, SceneDriver);
    EXPECT_EQ(gTransitionFlag, 30);
    EXPECT_GE(gTransitionSound, 32033);
    EXPECT_LE(gTransitionSound, 32035);
    EXPECT_TRUE(seen(42));
    EXPECT_EQ(GetUserKeyPos(ship::kGame), 8);
    EXPECT_EQ(GetUserKey(ship::kGame, 0), 1);
    EXPECT_EQ(GetNumProbPerLevel(ship::kGame, 0), 1);
}

TEST_F(ShipGameTest, KeyPositionFourGivesTheHalfKeyRewardThenTheNextProblem)
{
    game.level = 0;
    // The solved problem moves the strip from 3 to 4, the position that gives the half-key reward.
    game.keyPos = 3;
    static std::set<int16_t> loaded;
    loaded.clear();
    game.each = [] {
        // Gathers the animations loaded beyond the fixed entries and the pictures. A set is used
        // because the same ones are met on many frames of states 38 and 39; empty list entries are
        // passed over.
        if (ship::animSeq == 38 || ship::animSeq == 39)
            for (int i = ship::kFixedEntries + ship::kPictures; i < aoCount; ++i)
                if (aoList[i])
                    loaded.insert(aoList[i]->ResourceId);
        if (handReady())
            key(rightKey());
    };
    game.done = [] { return seen(40) && ship::animSeq == 43; };
    play();
    EXPECT_TRUE(seen(38));
    EXPECT_TRUE(loaded.count(15109));
    // Either of the two animations will do; the test does not fix which one the game picks.
    EXPECT_TRUE(loaded.count(15095) || loaded.count(15096));
    EXPECT_EQ(GetUserKeyPos(ship::kGame), 4);
    EXPECT_EQ(ship::animSeq, 43);
}

TEST_F(ShipGameTest, EscLeavesToTheSceneWithTransitionTwentyTwo)
{
    game.level = 1;
    game.each = [] {
        // The frame count has already gone up when each runs and never repeats, so equality sends
        // the key exactly once.
        if (game.frames == 200)
            key(kEscape);
    };
    play();
    EXPECT_EQ(game.left, SceneDriver);
    // Leaving early gives 22, where the finished strip gives 30.
    EXPECT_EQ(gTransitionFlag, 22);
    EXPECT_GE(gTransitionSound, 32033);
    EXPECT_LE(gTransitionSound, 32035);
}

// Level 2: object k starts on floor place k - 10 (40 x 40, bottom on the
// place's line); the left cubby's slots stand at (79, 295), (99, 225),
// (79, 155), 60 x 70.
constexpr const char* kOnObject0 = "248 330";
constexpr const char* kOnObject1 = "318 330";

TEST_F(ShipGameTest, LevelTwoDragsDropWhereReleasedOrCarryToTheNextClick)
{
    struct Row {
        const char* what;
        std::string timeline;
        // Expected contents of the left cubby's slots and of the floor places after the run: an
        // object's number, 10 to 15, or 0 for empty.
        int16_t slot[6];
        int16_t floor[6];
    };
    const std::string at = "at 600 move ";
    // In the fourth row the click at 388 400 takes object 15 from place 5, and the one at 100 330
    // puts it in slot 0. Object 10 then leaves place 0 and is let go at 318 400, over place 4.
    // Object 14 lies there, so 10 goes on to place 5, which 15 had left free. The floor reads 0,
    // 11, 12, 13, 14, 10.
    const Row rows[] = {
        {"held 20 frames: dropped at the release",
         at + kOnObject0 + "\nafter 20 press\nafter 200 move 100 330\nafter 200 release\n",
         {10, 0, 0, 0, 0, 0},
         {0, 11, 12, 13, 14, 15}},
        {"a 5-frame click: carried to the next click",
         at + kOnObject1 + "\nafter 20 press\nafter 80 release\nafter 300 move 120 260\nafter 300 click\n",
         {0, 11, 0, 0, 0, 0},
         {10, 0, 12, 13, 14, 15}},
        {"a taken slot: the next one up",
         at + kOnObject0 + "\nafter 20 click\nafter 200 move 100 330\nafter 200 click\nafter 200 move " +
             kOnObject1 + "\nafter 20 click\nafter 200 move 100 330\nafter 200 click\n",
         {10, 11, 0, 0, 0, 0},
         {0, 0, 12, 13, 14, 15}},
        {"a taken floor place: the next free one, wrapping",
         at + "388 400\nafter 20 click\nafter 200 move 100 330\nafter 200 click\nafter 200 move " + kOnObject0 +
             "\nafter 20 click\nafter 200 move 318 400\nafter 200 click\n",
         {15, 0, 0, 0, 0, 0},
         {0, 11, 12, 13, 14, 10}},
        {"off the stage: back where it was",
         at + kOnObject0 + "\nafter 20 click\nafter 200 move 700 330\nafter 300 move 300 200\n",
         {0, 0, 0, 0, 0, 0},
         {10, 11, 12, 13, 14, 15}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // TearDown runs only after the last row. Without this reset the second row would start
        // with the first one's 200 frames, already at the limit.
        game = GameRun();
        game.level = 2;
        game.waitAtOnce = true;
        // No done is set, so each row gets its 200 frames, enough for the timeline to play out and
        // the drop to settle before the checks.
        game.limit = 200;
        play(row.timeline);
        // Nothing may still be in hand, or the object would be missing from both lists.
        EXPECT_EQ(ship::gDragIndx, 0);
        EXPECT_EQ(ship::objectInfo, nullptr);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(ship::stackAvail[i], row.slot[i]) << "slot " << i;
            EXPECT_EQ(ship::floorAvail[i], row.floor[i]) << "place " << i;
        }
    }
}

// Three objects of a category for each cubby, by their gObject numbers.
void categoryTriples(std::vector<int16_t>& left, std::vector<int16_t>& right)
{
    // Tries the 20 ways to choose three of six, the rest going to the other cubby: a, b, c of 0,
    // 2, 5 sets 10, 12, 15 against 11, 13, 14. If no split fits, left and right stay as they came,
    // which callers with empty vectors can tell by their size.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            for (int c = b + 1; c < 6; ++c) {
                std::vector<int16_t> other;
                for (int k = 0; k < 6; ++k)
                    if (k != a && k != b && k != c)
                        other.push_back(int16_t(10 + k));
                const int16_t one[3] = {codeOf(int16_t(10 + a)), codeOf(int16_t(10 + b)), codeOf(int16_t(10 + c))};
                const int16_t two[3] = {codeOf(other[0]), codeOf(other[1]), codeOf(other[2])};
                // Both halves must form a category. The test is the same with the halves swapped,
                // so a split with object 10 on the right was met earlier with it on the left; left
                // therefore always holds object 10.
                if (ship::cubbyCategory(one, ship::categoryRow()).result &&
                    ship::cubbyCategory(two, ship::categoryRow()).result) {
                    left = {int16_t(10 + a), int16_t(10 + b), int16_t(10 + c)};
                    right = other;
                    return;
                }
            }
}

// The object under the hiliter goes into a cubby by the arrow key.
void keyInto(int16_t k, int16_t side)
{
    // Places the hiliter directly instead of walking it there. Position 0 belongs to the floor,
    // not to the slots 6 to 11, wherever object k really lies.
    ship::gHiliterIndx = int16_t(k - ship::kFirstPiece);
    ship::gFloorIndx = 0;
    key(side == 0 ? kKeyLeft : kKeyRight);
}

TEST_F(ShipGameTest, LevelTwoTwoBannersEndTheProblemAndTheDownArrowUndoesACubby)
{
    // The keys put three of a category in each cubby; the right banner's
    // speech ends the problem.
    game.level = 2;
    game.waitAtOnce = true;
    static int step = 0;
    static bool backHome = false;
    static bool raised = false;
    step = 0;
    backHome = raised = false;
    game.each = [] {
        // Keys are sent only while the game waits, and not before frame 30, to let the jump into
        // the waiting state settle.
        if (ship::animSeq != 21 || game.frames < 30)
            return;
        std::vector<int16_t> left;
        std::vector<int16_t> right;
        // Worked out afresh each frame from the object codes; the fixed search order gives the
        // same split as long as those codes stay put.
        categoryTriples(left, right);
        // A failed ASSERT leaves only this lambda, not the test: the run continues and the check
        // is made again on the next frame.
        ASSERT_EQ(left.size(), 3u);
        // Steps 0 to 2 fill the left cubby, 3 takes one object out, 4 puts it back, and 5 to 7
        // fill the right cubby. From step 3 on, each waits until the left banner is at rest at 0.
        if (step < 3) {
            keyInto(left[size_t(step++)], 0);
        } else if (step == 3 && ship::straightened(0) && ship::bannerAnim[0] == 0) {
            // One out by the down arrow: the cubby goes home, its banner up.
            ship::gHiliterIndx = int16_t(ship::stackAvail[2] - ship::kFirstPiece);
            // The first slot position, so that the down arrow acts on an object in the cubby and
            // not on the floor.
            ship::gFloorIndx = 6;
            key(kKeyDown);
            // The key takes effect within the call, so its result can be read in the same frame.
            backHome = !ship::straightened(0);
            raised = ship::bannerAnim[0] == -5;
            ++step;
        } else if (step == 4 && ship::bannerAnim[0] == 0) {
            // Object 10 started on place 0 and is always in the left triple, so that place was
            // free to receive the object taken out. If it is empty after all, left[2] is tried.
            const int16_t out = ship::floorAvail[0] ? ship::floorAvail[0] : left[2];
            keyInto(out, 0);
            ++step;
        } else if (step >= 5 && step < 8 && ship::bannerAnim[0] == 0) {
            keyInto(right[size_t(step++ - 5)], 1);
        }
    };
    game.done = [] { return seen(34); };
    game.limit = 6000;
    play();
    EXPECT_TRUE(backHome);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(seen(47));
    EXPECT_TRUE(seen(34));
    EXPECT_TRUE(ship::straightened(0));
    EXPECT_TRUE(ship::straightened(1));
}

TEST_F(ShipGameTest, LevelTwoTheSecondBannerLandingDuringHelpStillEndsTheProblem)
{
    game.level = 2;
    game.waitAtOnce = true;
    static int step = 0;
    static size_t helpFrom = 0;
    step = 0;
    helpFrom = 0;
    game.each = [] {
        if (game.frames < 30)
            return;
        std::vector<int16_t> left;
        std::vector<int16_t> right;
        categoryTriples(left, right);
        // The first three objects go in on successive waiting frames; the other three wait for the
        // left banner to come to rest.
        if (ship::animSeq == 21 && step < 6 && (step < 3 || ship::bannerAnim[0] == 0)) {
            const int16_t k = step < 3 ? left[size_t(step)] : right[size_t(step - 3)];
            keyInto(k, step < 3 ? 0 : 1);
            ++step;
            // The host's help starts while the last banner comes down.
            if (step == 6) {
                key('1');
                // This frame's state is already recorded, so the mark leaves it out and points at
                // the first change after the help key.
                helpFrom = game.states.size();
            }
        }
    };
    game.done = [] { return seen(34); };
    game.limit = 6000;
    play();
    // Zero would mean that the help key was never pressed, and the list below would then hold the
    // whole run.
    ASSERT_GT(helpFrom, 0u);
    const std::vector<int16_t> after(game.states.begin() + long(helpFrom), game.states.end());
    // Help, back to waiting, and the end without the banner's speech.
    EXPECT_NE(std::find(after.begin(), after.end(), 14), after.end());
    // In the test before, state 47 was passed on the way to the end; here help took its place.
    EXPECT_EQ(std::find(after.begin(), after.end(), 47), after.end());
    EXPECT_EQ(after.back(), 34);
}

TEST_F(ShipGameTest, SpaceFindsAnObjectWithinSevenStepsOverTwelvePositions)
{
    game.level = 2;
    game.waitAtOnce = true;
    static std::vector<int16_t> places;
    places.clear();
    game.each = [] {
        if (ship::animSeq == 21 && game.frames >= 30 && places.size() < 7) {
            key(kSpace);
            places.push_back(ship::gFloorIndx);
            // The hiliter's object and its position must agree after every press.
            EXPECT_EQ(ship::gHiliterIndx + ship::kFirstPiece, ship::floorAvail[ship::gFloorIndx % 6]);
        }
    };
    game.done = [] { return places.size() >= 7; };
    game.limit = 2000;
    play();
    // The slots (6 to 11) are empty: the seventh press wraps to place 0.
    EXPECT_EQ(places, (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 0}));
}

TEST_F(ShipGameTest, WaitingBringsAWhimsyAfterTenSecondsThenHelpAfterTenMore)
{
    game.level = 2;
    game.waitAtOnce = true;
    static int whimsyAt = -1;
    static int helpAt = -1;
    static int16_t whimsy = 0;
    whimsyAt = helpAt = -1;
    game.each = [] {
        if (whimsyAt < 0 && ship::whimseyFlag == 5) {
            whimsyAt = game.frames;
            // Read on the frame the flag turns 5, while the whimsy is the last animation listed.
            // An empty entry gives 0, which fails the check below.
            whimsy = aoList[aoCount - 1] ? aoList[aoCount - 1]->ResourceId : 0;
        }
        if (helpAt < 0 && ship::animSeq == 13)
            helpAt = game.frames;
    };
    game.done = [] { return helpAt >= 0; };
    game.limit = 3000;
    play();
    ASSERT_GE(whimsyAt, 0);
    ASSERT_GT(helpAt, whimsyAt);
    // 60 frames a second: ten seconds about 600 frames.
    EXPECT_NEAR(whimsyAt, 600, 30);
    EXPECT_TRUE(whimsy == 15510 || whimsy == 15512) << whimsy;
    // Only a lower bound: the second wait may run longer than ten seconds.
    EXPECT_GE(helpAt - whimsyAt, 600);
}

TEST_F(ShipGameTest, FortySecondsOfWaitingAtLevelZeroSpeakTheHelpWithoutAnAttempt)
{
    // The idle cycle is held off, so that only the forty seconds run out.
    game.level = 0;
    game.waitAtOnce = true;
    game.each = [] {
        if (ship::animSeq == 21 && game.frames == 30)
            ship::gSmHelpTime = timerGetMilliSecondCount() + 40000;
        // Pushed ten seconds ahead on every waiting frame, so this deadline never arrives.
        if (ship::animSeq == 21)
            ship::gElapsedTime = timerGetMilliSecondCount() + 10000;
    };
    // Hearing the help is not enough; the run goes on until the game waits again, so an attempt
    // counted on the way back would show.
    game.done = [] { return heard(24308) > 0 && ship::animSeq == 21; };
    game.limit = 4000;
    play();
    EXPECT_EQ(heard(24308), 1);
    EXPECT_EQ(ship::gNumAttempts, 0);
    // Forty seconds: about 2400 frames at 60 a second.
    EXPECT_NEAR(game.frames, 2430, 120);
}

TEST_F(ShipGameTest, AKeyAtLevelThreeShowsTheFloorRewardThenTheFinalRewardAndLeaves)
{
    game.level = 3;
    game.keyPos = 7;
    game.waitAtOnce = true;
    static int step = 0;
    static int16_t floorShown = 0;
    step = 0;
    floorShown = 0;
    // The look at the floor prop comes before the early return below, which leaves in any state
    // but 21 and so would skip state 42.
    game.each = [] {
        // During the final reward the floor prop still shows a loaded
        // animation.
        if (ship::animSeq == 42 && gObject[9].anim)
            for (int i = 0; i < aoCount; ++i)
                if (aoList[i] == gObject[9].anim)
                    floorShown = aoList[i]->ResourceId;
        // The gestures the level's hint loads are the host's loaded ones.
        if (game.frames == 30)
            ship::loadWynAnim(15160);
        if (game.frames < 30 || ship::animSeq != 21 || step >= 6 || (step >= 3 && ship::bannerAnim[0] != 0))
            return;
        std::vector<int16_t> left;
        std::vector<int16_t> right;
        categoryTriples(left, right);
        ASSERT_EQ(left.size(), 3u);
        // Steps 0 to 2 take the left triple and 3 to 5 the right one, so step 4 sends right[1]
        // with the right arrow.
        keyInto(step < 3 ? left[size_t(step)] : right[size_t(step - 3)], step < 3 ? 0 : 1);
        ++step;
    };
    game.limit = 8000;
    play();
    // Stays 0 if the prop's animation is no longer in the list, so this also shows that it was not
    // released before the final reward.
    EXPECT_EQ(floorShown, 15109);
    EXPECT_TRUE(seen(42));
    EXPECT_EQ(game.left, SceneDriver);
    EXPECT_EQ(gTransitionFlag, 30);
    EXPECT_EQ(GetUserKeyPos(ship::kGame), 8);
}

} // namespace
