// The canoe game run by the test program on a small data file: a child of
// the test's own opens canoes by the mouse handler; the pair's closing
// time, the names said, a finished board's progress and key meter, the
// way out and the dissolve of the board are checked.
#include "activities.h"
#include "canoematch.h"
#include "dispatchtest.h"
#include "gateway.h"
#include "keycodes.h"
#include "playerrec.h"
#include "scene.h"
#include "screeninit.h"
#include "zntprogress.h"

#include "tests/qmx/animtest.h"
#include "tests/qvpw32/gametest.h"

#include "animlist.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "wapplic.h"
#include "wscreen.h"

#include <algorithm>
#include <functional>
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
    // The level and key position go into the player's record before the game starts. A hook left
    // empty is skipped, and left stays null if the game never asked for another driver.
    int16_t level = 0;
    int16_t keyPos = 0;
    // Ends a run whose awaited state never comes, so that such a test fails on its checks and does
    // not hang.
    int limit = 3000;
    std::function<void()> before;
    std::function<void()> each;
    std::function<bool()> done;
    int frames = 0;
    QMXPROC left = nullptr;
};
GameRun game;
// The idle procedure the game installed for itself. observe stands in its place and calls it once
// a frame.
QMXPROC gameIdle = nullptr;
// When the current frame started.
uint32_t frameStart = 0;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

// One frame: the clock is read, the test player ticks, the game takes its step, and then the
// test's child acts on the state that step left. Anything the child does is therefore answered by
// the game in the next frame at the earliest, apart from what the handlers do at once.
void observe()
{
    frameStart = now();
    frameplayer::tick();
    gameIdle();
    ++game.frames;
    if (game.each)
        game.each();
    // The driver the game wants next is noted and taken out of gMainNewProc, and the run ends
    // here. The test can then compare where the game would have gone without that driver being
    // started.
    if (gMainNewProc) {
        game.left = gMainNewProc;
        gMainNewProc = nullptr;
        gQuitFlag = -1;
        return;
    }
    if (game.frames >= game.limit || (game.done && game.done()))
        gQuitFlag = -1;
}

void start()
{
    // The record has to be filled before the game is initialised, since the level and the
    // sub-level of the first board follow from it.
    SetUserLevel(canoe::kGame, game.level);
    SetUserKeyPos(canoe::kGame, game.keyPos);
    InitCanoeMatch();
    // Runs between the initialisation and the driver, so what it sets is not undone by
    // InitCanoeMatch and is in place when the game starts.
    if (game.before)
        game.before();
    CanoeMatchDriver();
    // Read after the driver has run, because that is when the game's own idle procedure is in
    // place. Taken earlier, observe would call the wrong one.
    gameIdle = gMainIdleProc;
    gMainIdleProc = observe;
}

void clickAt(int16_t x, int16_t y)
{
    // The handler takes the position from the globals, so they are set first. It is called
    // directly, which means that the effect of the click can be checked in the very next
    // statement.
    gMouseX = x;
    gMouseY = y;
    gMouseHandler();
}

void click(int16_t canoe)
{
    // A point 20 to the right of and 20 below the canoe's stored position.
    clickAt(int16_t(canoe::aoObjPos[canoe][0] + 20), int16_t(canoe::aoObjPos[canoe][1] + 20));
}

// The game waits for the child with no pair open.
bool ready()
{
    // State 8 alone is not enough, because the game is also in it while a judged pair still waits
    // to be closed.
    return canoe::animSeq == 8 && !canoe::gUpdateDrap;
}

// The canoe that matches canoe i.
int16_t partner(int16_t i)
{
    // Compares pictures and not states, so it also finds a partner that is open or already
    // matched. The result is -1 if there is none.
    for (int16_t j = 0; j < canoe::kCanoes; ++j)
        if (j != i && canoe::ObjectA[j] == canoe::ObjectA[i] && canoe::ObjectB[j] == canoe::ObjectB[i])
            return j;
    return -1;
}

// The first closed canoe from i on.
int16_t closedFrom(int16_t i)
{
    for (int16_t j = i; j < canoe::kCanoes; ++j)
        if (canoe::gCloseDrap[j] == canoe::kClosed)
            return j;
    return -1;
}

// The test's child: `misses` mismatches first (canoe 0's picture with
// another), then every pair; one opening per ready frame.
struct Child {
    int misses = 0;
    // The second canoe of the pair begun, to be opened at the next ready frame, or -1 when no pair
    // is begun.
    int16_t pending = -1;
    // The canoes opened, in order.
    std::vector<int16_t> opened;
};
Child child;

void open(int16_t i)
{
    click(i);
    // State 12 straight after the click shows that the game accepted it. A click that was not
    // taken is left out of the list, which is later compared with the names spoken.
    if (canoe::animSeq == 12)
        child.opened.push_back(i);
}

void playBoard()
{
    if (!ready())
        return;
    // The second half of a begun pair comes before anything else; otherwise a new first canoe
    // would be opened in its place.
    if (child.pending >= 0) {
        open(child.pending);
        child.pending = -1;
        return;
    }
    const int16_t first = closedFrom(0);
    if (first < 0)
        return;
    int16_t second = partner(first);
    // A wanted mismatch takes the next closed canoe that is not the partner. With canoe 0 first
    // and canoe 1 its partner, the search goes on from 2. This needs a second closed pair, which
    // there is because the misses are used up before the first match.
    if (child.misses > 0) {
        --child.misses;
        second = closedFrom(int16_t(first + 1));
        if (second == partner(first))
            second = closedFrom(int16_t(second + 1));
    }
    open(first);
    child.pending = second;
}

int16_t valueAt(int x, int y)
{
    const VSCREENROWS rows = LockVScreen();
    // The value -1 stands for a screen that could not be locked. It cannot be confused with a
    // mark, since putAt writes unsigned eight-bit values.
    const int16_t value = rows.row0 ? rows.row(y)[x] : int16_t(-1);
    UnlockVScreen();
    return value;
}

void putAt(int x, int y, uint8_t value)
{
    const VSCREENROWS rows = LockVScreen();
    if (rows.row0)
        rows.row(y)[x] = value;
    UnlockVScreen();
}

using frameplayer::steps;

std::vector<tools::ContainerResource> pictures()
{
    std::vector<tools::ContainerResource> r;
    // Gives every id from from to to, both ends included, the same kind of picture sequence, so
    // 26111 to 26115 makes five resources.
    const auto add = [&](int16_t from, int16_t to, int n, int w, int h, int colour) {
        for (int id = from; id <= to; ++id)
            r.push_back({"ASEQ", uint16_t(id), "", steps(n, w, h, colour)});
    };
    add(212, 212, 2, 60, 50, 30);
    add(505, 505, 36, 110, 70, 31);
    add(26001, 26001, 6, 76, 60, 32);
    add(26111, 26115, 3, 76, 60, 33);
    // One range covers all the board animations, 26011 to 26044. It also fills ids that no board
    // uses, which is simpler than listing the ones in use.
    add(26011, 26044, 66, 76, 48, 34);
    add(26101, 26101, 10, 200, 300, 35);
    add(26102, 26102, 2, 200, 300, 36);
    add(26103, 26103, 10, 200, 300, 37);
    add(26104, 26104, 2, 200, 300, 38);
    add(26105, 26106, 3, 200, 300, 38);
    return r;
}

class CanoeGameTest : public frameplayer::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        dataFile_ = data_.write("DATA.DAT", qmxtest::buildContainer(pictures()));
        // The callbacks and counters are globals shared by the tests, so each test starts from
        // fresh ones.
        game = GameRun();
        child = Child();
    }

    void TearDown() override
    {
        game = GameRun();
        // A test here sets this flag and others earn a key, and it must not reach the next test.
        gJustGotTicket = 0;
        GameTest::TearDown();
    }

    void play()
    {
        playGame(start, 2);
    }

    static int heard(int16_t id)
    {
        return frameplayer::heard(id);
    }
};

TEST_F(CanoeGameTest, AMismatchClosesTwoSecondsAfterItsOpeningOrAtTheNextClickOnACanoe)
{
    struct Row {
        const char* what;
        bool clickWhileWaiting;
    };
    for (const Row row : {Row{"left alone", false}, Row{"a click on a closed canoe", true}}) {
        SCOPED_TRACE(row.what);
        // Static so that the lambdas can use them without captures. They outlive a row of the
        // loop, and for that reason they are all set again below.
        static uint32_t closeTime = 0;
        static uint32_t lastOpen = 0;
        static uint32_t closedAt = 0;
        static uint32_t clicked = 0;
        static int16_t clickedCanoe = -1;
        static bool clickWhileWaiting = false;
        closeTime = lastOpen = closedAt = clicked = 0;
        clickedCanoe = -1;
        clickWhileWaiting = row.clickWhileWaiting;
        game = GameRun();
        game.level = 2;
        game.each = [] {
            // A closeTime of 0 means that the pair has not been opened yet. Both canoes are
            // clicked within this one frame, and the time is read between the clicks because the
            // two seconds run from the second opening.
            if (!closeTime && ready()) {
                const int16_t second = closedFrom(1) == partner(0) ? closedFrom(2) : closedFrom(1);
                click(0);
                const uint32_t at = now();
                click(second);
                closeTime = canoe::gCloseTime;
                EXPECT_EQ(closeTime, at + 2000);
                return;
            }
            if (!closeTime || closedAt)
                return;
            // The flag falls when the game has closed the pair. closedAt then holds the start of
            // that frame, while lastOpen keeps the start of the last frame that still found the
            // pair open.
            if (!canoe::gUpdateDrap) {
                closedAt = frameStart;
                return;
            }
            lastOpen = frameStart;
            if (clickWhileWaiting && !clicked && canoe::animSeq == 8) {
                clicked = frameStart;
                clickedCanoe = closedFrom(2);
                click(clickedCanoe);
            }
        };
        game.done = [] { return closedAt != 0; };
        play();
        ASSERT_NE(closedAt, 0u);
        EXPECT_EQ(canoe::gWrongFlag, 1);
        if (row.clickWhileWaiting) {
            // Closed at the frame after the click, before its time; the
            // clicked canoe stayed shut.
            ASSERT_NE(clicked, 0u);
            EXPECT_EQ(lastOpen, clicked);
            EXPECT_LE(closedAt, closeTime);
            // The click ended the waiting and nothing more: no first canoe is noted, and the
            // clicked one does not count as seen.
            EXPECT_EQ(canoe::firstCard, 0);
            EXPECT_EQ(canoe::gCardViewed[clickedCanoe], 0);
        } else {
            // Waiting at every frame up to the time, closed at the first
            // frame after it.
            EXPECT_LE(lastOpen, closeTime);
            EXPECT_GT(closedAt, closeTime);
            // The two times belong to neighbouring frames, so their distance is one frame, for
            // which 130 ms is the bound.
            EXPECT_LE(closedAt - lastOpen, 130u);
        }
        // Both canoes show their closed picture again, their pieces gone.
        for (int16_t slot : {3, 5})
            EXPECT_LT(gObject[slot].curr->cel, 0) << slot;
        // A negative cel means that nothing is shown in a slot. The pieces must be gone, but the
        // canoe itself has to keep a picture.
        EXPECT_GE(gObject[canoe::kFirstCanoeSlot].curr->cel, 0);
    }
}

TEST_F(CanoeGameTest, EachOpeningNamesItsPicturesAndABoardNamesEveryPictureTwice)
{
    struct Row {
        int16_t level;
        int16_t keyPos;
    };
    for (const Row row : {Row{0, 0}, Row{0, 5}, Row{1, 1}, Row{2, 6}, Row{3, 3}, Row{3, 4}}) {
        SCOPED_TRACE(std::to_string(row.level) + " at key position " + std::to_string(row.keyPos));
        game = GameRun();
        child = Child();
        game.level = row.level;
        game.keyPos = row.keyPos;
        game.each = playBoard;
        // State 17 is reached once the board is finished.
        game.done = [] { return canoe::animSeq == 17; };
        play();
        ASSERT_EQ(canoe::animSeq, 17);
        ASSERT_EQ(child.opened.size(), size_t(2 * canoe::kPairs));
        // Each opening said its top's name (and at level 3 its bottom's).
        std::vector<int16_t> expected;
        // The top's name comes before the bottom's within an opening. At level 3 the ten openings
        // therefore make twenty names, elsewhere ten.
        for (int16_t i : child.opened) {
            expected.push_back(canoe::ObjSndA[i]);
            if (canoe::level == 3)
                expected.push_back(canoe::ObjSndB[i]);
        }
        std::vector<int16_t> names;
        // The names are picked out of all the speech by their id range. Praise, help and hints
        // have ids above 25392 and drop out here.
        for (int16_t id : player.started)
            if (id >= 25201 && id <= 25392)
                names.push_back(id);
        EXPECT_EQ(names, expected);
        // Every canoe was named once: each picture's name twice.
        std::vector<int16_t> board;
        for (int16_t i = 0; i < canoe::kCanoes; ++i) {
            board.push_back(canoe::ObjSndA[i]);
            if (canoe::level == 3)
                board.push_back(canoe::ObjSndB[i]);
        }
        // The canoes were opened pair by pair, not in board order, so the two lists can be
        // compared as collections only after sorting. The order itself was checked just before.
        std::sort(board.begin(), board.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, board);
        EXPECT_EQ(canoe::level, row.level);
        // Key position 3 still belongs to sub-level 1. Finishing the board moves the meter to 4,
        // but the board on the screen keeps the sub-level it was drawn with.
        EXPECT_EQ(canoe::subLevel, row.keyPos < 4 ? 1 : 2);
    }
}

TEST_F(CanoeGameTest, AFinishedBoardCountsOneRightAnswerAndStepsTheMeterWhateverItsMismatches)
{
    struct Row {
        const char* what;
        int misses;
        bool finish;
    };
    const Row rows[] = {
        {"no mismatch", 0, true},
        {"three mismatches", 3, true},
        {"a mismatch on a fresh board", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the counts of the row before; otherwise the expected 1 and 0 would add up over
        // the rows.
        InitPlayerRec();
        game = GameRun();
        child = Child();
        child.misses = row.misses;
        game.level = 1;
        static bool finish = false;
        finish = row.finish;
        game.each = [] {
            // The unfinished row: once the wanted mismatch is used up and its second canoe opened,
            // the child stops playing. The run ends when the pair has closed again, which is what
            // ready() waits for.
            if (!finish && child.misses == 0 && child.pending < 0) {
                if (ready())
                    gQuitFlag = -1;
                return;
            }
            playBoard();
        };
        game.done = [] { return canoe::animSeq == 17; };
        play();
        const int16_t n = row.finish ? 1 : 0;
        EXPECT_EQ(GetNumProbPerLevel(canoe::kGame, 1), n);
        EXPECT_EQ(GetNumCorrectPerLevel(canoe::kGame, 1), n);
        // The mismatches must not show up here either: the attempt is the finished board, so three
        // misses still give 1.
        EXPECT_EQ(zntGetNumAttempted(canoe::kGame, 1), n);
        EXPECT_EQ(GetUserKeyPos(canoe::kGame), n);
        EXPECT_EQ(heard(25001), n);
    }
}

TEST_F(CanoeGameTest, KeyPositionFourGivesTheHarderBoardFromTheNextBoardOn)
{
    game.level = 0;
    game.keyPos = 3;
    static std::vector<int16_t> subLevels;
    static std::vector<int16_t> names;
    subLevels.clear();
    names.clear();
    game.each = [] {
        // A change of gCardBackIndex marks a new board. Index and sub-level are packed into one
        // number: index 2 with sub-level 1 is 21, where 21 / 10 gives back the index and 21 % 10
        // the sub-level.
        if (subLevels.empty() || canoe::gCardBackIndex != subLevels.back() / 10) {
            subLevels.push_back(int16_t(canoe::gCardBackIndex * 10 + canoe::subLevel));
            names.push_back(canoe::ObjSndA[0]);
        }
        playBoard();
    };
    // The second entry is made as soon as the second board appears, so that board is not played.
    game.done = [] { return subLevels.size() == 2; };
    play();
    ASSERT_EQ(subLevels.size(), 2u);
    EXPECT_EQ(subLevels[0] % 10, 1);
    EXPECT_EQ(subLevels[1] % 10, 2);
    EXPECT_EQ(GetUserKeyPos(canoe::kGame), 4);
    // The first board's names are the shapes', the second's the coloured
    // shapes'.
    EXPECT_NE(std::find(std::begin(canoe::shapeSndRes), std::end(canoe::shapeSndRes), names[0]),
              std::end(canoe::shapeSndRes));
    EXPECT_EQ(std::find(std::begin(canoe::shapeSndRes), std::end(canoe::shapeSndRes), names[1]),
              std::end(canoe::shapeSndRes));
}

TEST_F(CanoeGameTest, TheMetersLastStepEarnsTheKeyRaisesTheLevelAndLeavesAsAfterAKey)
{
    struct Row {
        const char* what;
        bool finale;
        QMXPROC to;
    };
    const Row rows[] = {
        {"the finale not open: the scene", false, SceneDriver},
        {"the finale open: the gateway", true, GateWayDriver},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InitPlayerRec();
        game = GameRun();
        child = Child();
        game.level = 1;
        game.keyPos = 7;
        static bool finale = false;
        finale = row.finale;
        game.before = [] {
            // Every other ticket earned.
            if (!finale)
                return;
            // Gives the player all the tickets of all the games but the one this board is about to
            // earn. Finishing the board thus completes the set.
            for (int16_t g = 0; g < kGames; ++g)
                for (int16_t k = 0; k < 4; ++k)
                    if (g != canoe::kGame || k != 0)
                        SetUserKey(g, k);
        };
        game.each = playBoard;
        // No done condition is set. The run should end because the game asks for another driver,
        // and if it does not, the frame limit stops it and left stays null.
        play();
        EXPECT_EQ(game.left, row.to);
        EXPECT_EQ(heard(25004), 1);
        EXPECT_EQ(GetUserLevel(canoe::kGame), 2);
        // The board counts for level 1, on which it was played, although the player's level has
        // been raised by now.
        EXPECT_EQ(GetNumProbPerLevel(canoe::kGame, 1), 1);
        EXPECT_EQ(GetNumCorrectPerLevel(canoe::kGame, 1), 1);
        EXPECT_EQ(GetUserKey(canoe::kGame, 0), 1);
        EXPECT_EQ(gTransitionFlag, 30);
        EXPECT_TRUE(gTransitionSound == 25494 || gTransitionSound == 25495) << gTransitionSound;
    }
}

TEST_F(CanoeGameTest, EscLeavesWithTheKeysTransitionOnlyAfterAKeyEarnedOnThisVisit)
{
    struct Row {
        const char* what;
        int16_t justGotTicket;  // Jov holds an earlier ticket
        int pluses;
        int16_t transition;
    };
    // The meter starts at 5. Two steps reach 7 and leave the key unearned, three reach 8 and earn
    // it. The earlier ticket is there to show that the flag alone does not bring the key's
    // transition.
    const Row rows[] = {
        {"a plain visit", 0, 0, 24},
        {"Jov holds an earlier ticket", 1, 0, 24},
        {"'+' short of the key", 0, 2, 24},
        {"'+' up to the key", 0, 3, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InitPlayerRec();
        game = GameRun();
        game.level = 2;
        game.keyPos = 5;
        static int pluses = 0;
        static int16_t justGot = 0;
        pluses = row.pluses;
        justGot = row.justGotTicket;
        // Set after the game's initialisation, as a ticket Jov already holds when the visit
        // begins.
        game.before = [] {
            gJustGotTicket = justGot;
            gTicketLevel = 0;
        };
        game.each = [] {
            if (!ready())
                return;
            // The '+' keys and Esc are all sent in one frame. The counter is static and ends at 0,
            // so a later ready frame would send Esc alone.
            for (; pluses > 0; --pluses)
                key('+');
            key(kEscape);
        };
        play();
        EXPECT_EQ(game.left, SceneDriver);
        EXPECT_EQ(gTransitionFlag, row.transition);
        EXPECT_TRUE(gTransitionSound == 25494 || gTransitionSound == 25495) << gTransitionSound;
        // '+' keeps the game going until Esc.
        EXPECT_EQ(GetUserKeyPos(canoe::kGame), 5 + row.pluses);
    }
}

TEST_F(CanoeGameTest, OpeningAndClosingDissolveTheBoardsPartOfTheStageOnly)
{
    // Marks put into the working screen before each change: the one left
    // of the board stays, the one on the board's part gives way to the
    // background.
    static std::vector<std::pair<int16_t, int16_t>> marks;
    // Steps 0 and 1 open two canoes that do not match, and step 2 is the closing that follows from
    // it.
    static int16_t step = 0;
    marks.clear();
    step = 0;
    game.level = 0;
    game.each = [] {
        if (step >= 3)
            return;
        const bool opening = step < 2 && ready();
        const bool closing = step == 2 && canoe::gUpdateDrap && canoe::animSeq == 8;
        if (!opening && !closing)
            return;
        // The marks are put in right before the change and read right after it in the same frame,
        // so that no other drawing can come between.
        putAt(230, 20, 201);
        putAt(630, 100, 202);
        if (opening) {
            // If canoe 1 is the partner of canoe 0 the second opening takes canoe 2. A match would
            // leave nothing to close in step 2.
            click(step == 0 ? closedFrom(0) : closedFrom(int16_t(partner(0) == 1 ? 2 : 1)));
        } else {
            // The closing comes at this frame's step.
            canoe::gCloseTime = 0;
            gameIdle();
        }
        marks.push_back({valueAt(230, 20), valueAt(630, 100)});
        ++step;
    };
    game.done = [] { return step >= 3; };
    play();
    ASSERT_EQ(marks.size(), 3u);
    // The background's own value at that point is not known to the test, so it asks no more than
    // that the mark be gone.
    for (const auto& [left, board] : marks) {
        EXPECT_EQ(left, 201);
        EXPECT_NE(board, 202);
    }
}

TEST_F(CanoeGameTest, TheOverlaysLevelChangeStartsANewBoardAtOnce)
{
    static int16_t design = -1;
    static int16_t seenLevel = -1;
    design = seenLevel = -1;
    game.level = 1;
    game.each = [] {
        if (design < 0 && ready()) {
            design = canoe::gCardBackIndex;
            // As the overlay leaves it: another level, the background
            // drawn again.
            SetUserLevel(canoe::kGame, 3);
            RestoreBackground();
            return;
        }
        // The changed back design is the sign of a new board. The level is read from the game, not
        // from the record, to show that the new board was drawn for it.
        if (design >= 0 && canoe::gCardBackIndex != design)
            seenLevel = canoe::level;
    };
    game.done = [] { return seenLevel >= 0; };
    play();
    EXPECT_EQ(seenLevel, 3);
    // The run stops in the first frame that shows the new design, and the game is then already
    // waiting for the child.
    EXPECT_EQ(canoe::animSeq, 8);
}

TEST_F(CanoeGameTest, ThirtySecondsWithoutInputBringAHintOrATwitch)
{
    // The first idle action after the game waits, and then the next ones:
    // each comes 30 s after the game waited again.
    static uint32_t waitingSince = 0;
    static std::vector<uint32_t> gaps;
    static std::vector<int16_t> actions;
    waitingSince = 0;
    gaps.clear();
    actions.clear();
    game.level = 2;
    game.keyPos = 2;
    // Six waits of 30 s need more frames than the default limit allows.
    game.limit = 5000;
    game.each = [] {
        // Keeps the first frame of each wait. Later frames of the same wait leave the time alone,
        // and 0 stands for not waiting.
        if (canoe::animSeq == 8) {
            if (!waitingSince)
                waitingSince = frameStart;
            return;
        }
        if (!waitingSince)
            return;
        // State 5 is a hint and state 9 a twitch. The gap is taken in the first frame outside
        // state 8, and clearing the time below makes the next gap start from the next wait.
        if (canoe::animSeq == 5 || canoe::animSeq == 9) {
            gaps.push_back(frameStart - waitingSince);
            actions.push_back(canoe::animSeq);
        }
        waitingSince = 0;
    };
    // Waits until the game is back in state 8 after the sixth action, so that this action's sound
    // has been started too.
    game.done = [] { return actions.size() == 6 && canoe::animSeq == 8; };
    play();
    ASSERT_EQ(actions.size(), 6u);
    for (uint32_t gap : gaps) {
        EXPECT_GE(gap, 30000u);
        EXPECT_LE(gap, 30000u + 130u);
    }
    // Both kinds come, the hints in their order, the twitches with their
    // sounds.
    const int hints = int(std::count(actions.begin(), actions.end(), 5));
    // At least one of each kind is needed among the six. With two hints, 25468 and 25469 must have
    // been heard once each, and the other four actions must have brought four twitch sounds.
    EXPECT_GT(hints, 0);
    EXPECT_LT(hints, 6);
    for (int k = 0; k < hints; ++k)
        EXPECT_EQ(heard(int16_t(25468 + k)), 1) << k;
    int twitches = 0;
    for (int16_t id : {1571, 1572, 1575, 1576, 1577, 1578, 1579})
        twitches += heard(id);
    EXPECT_EQ(twitches, 6 - hints);
}

} // namespace
