// The counting game run by the test program on a small data file: a child
// of the test's own opens doors, takes creatures out, sends them back and
// judges by the mouse and the keys; the speech heard, the progress counted,
// the completion bits, the dance, the reward and the way out are checked.
#include "activities.h"
#include "countingclub.h"
#include "dispatchtest.h"
#include "gateway.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "playerrec.h"
#include "scene.h"
#include "screeninit.h"
#include "zntprogress.h"

#include "tests/qvpw32/gametest.h"

#include "animlist.h"
#include "graphhi.h"
#include "wapplic.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using frameplayer::key;
using frameplayer::player;
using frameplayer::steps;

struct GameRun {
    int16_t level = 0;
    int16_t keyPos = 0;
    // Stops a run whose done condition is never met. The test's checks then fail and the run does
    // not go on for ever.
    int limit = 4000;
    std::function<void()> each;
    std::function<bool()> done;
    int frames = 0;
    QMXPROC left = nullptr;
};
GameRun game;
// Set in start from what the game installed, and called by observe once a frame.
QMXPROC gameIdle = nullptr;

// The game's step comes before the test's action, so each sees the state after that step. A
// request for another driver is checked first and ends the run at once, before the limit and the
// done condition are looked at.
void observe()
{
    frameplayer::tick();
    gameIdle();
    ++game.frames;
    if (game.each)
        game.each();
    if (gMainNewProc) {
        game.left = gMainNewProc;
        // Taken away after it has been noted, so that the run ends in the test and not in the next
        // driver.
        gMainNewProc = nullptr;
        gQuitFlag = -1;
        return;
    }
    if (game.frames >= game.limit || (game.done && game.done()))
        gQuitFlag = -1;
}

void start()
{
    // Level and key position are put into the record before the initialisation, because the first
    // problem is made from them.
    SetUserLevel(club::kGame, game.level);
    SetUserKeyPos(club::kGame, game.keyPos);
    InitCountingClub();
    CountingClubDriver();
    // The driver must have run first, since the game's idle procedure is in place only then. From
    // here on observe takes its turn and passes each frame on.
    gameIdle = gMainIdleProc;
    gMainIdleProc = observe;
}

void clickAt(int16_t x, int16_t y)
{
    gMouseX = x;
    gMouseY = y;
    gMouseHandler();
}

void clickDoor(int16_t d)
{
    // Ten to the right of and ten below the door's stored position, to land inside its picture.
    clickAt(int16_t(club::doorPos[d].x + 10), int16_t(club::doorPos[d].y + 10));
}

void clickHost()
{
    clickAt(326, 108);
}

// The talk before the waiting is cut short by a key that does nothing.
bool talkCut()
{
    // States 0 to 7 and 21 count as talk. The result tells the caller that this frame has been
    // used for the key, so it should do nothing else and look again in the next one.
    const int16_t s = club::animSeq;
    if ((s >= 0 && s <= 7) || s == 21) {
        key('x');
        return true;
    }
    return false;
}

// The game waits for the child.
bool idle()
{
    // The state number does not tell enough: in state 8 or 11 the host may still be moving, a door
    // opening or the bush at work. Clicking then would test the game's handling of an early click,
    // not the problem itself.
    return (club::animSeq == 8 || club::animSeq == 11) && club::hostAnimFlag == 0 && !club::doorOpening() &&
           !club::bushBusy();
}

int16_t targetDoorOf()
{
    // For level 0, where one door carries the target itself. The result is -1 if no door does.
    for (int16_t d = 0; d < club::kDoors; ++d)
        if (club::doorValue[d] == club::gTargetNumber)
            return d;
    return -1;
}

// The doors of level 2 whose numbers add up to the target.
std::vector<int16_t> level2Doors()
{
    // Tries each choice of the four doors, one bit to a door. With the values 2, 3, 4 and 1 and
    // the target 5, masks 1 and 2 give 2 and 3, and mask 3 gives 2 + 3 = 5, so doors 0 and 1 are
    // returned. Doors without a positive value are passed over.
    for (int mask = 1; mask < 16; ++mask) {
        int sum = 0;
        std::vector<int16_t> doors;
        for (int16_t d = 0; d < club::kDoors; ++d)
            if (mask & (1 << d) && club::doorValue[d] > 0) {
                sum += club::doorValue[d];
                doors.push_back(d);
            }
        // The check for an empty list keeps a target of 0 from being met by no doors at all.
        if (sum == club::gTargetNumber && !doors.empty())
            return doors;
    }
    return {};
}

// One action of a child who gets the problem right; false while the game
// is busy.
bool playRight()
{
    if (talkCut() || !idle())
        return false;
    const int16_t out = club::gCreatureCount;
    // The time to ask for judging. At level 3 one creature out is enough because any group is
    // right there; elsewhere the number out must equal the target. This comes before the doors, or
    // the child would go on and take out too many.
    if (out > 0 && (club::level == 3 || out == club::gTargetNumber)) {
        clickHost();
        return true;
    }
    switch (club::level) {
    case 0:
        clickDoor(targetDoorOf());
        return true;
    case 2:
        // The choice is worked out anew at each call and stays the same, because doorValue keeps a
        // door's number even after its creatures have come out. Position 1 marks a door that is
        // still shut, so an opened one is not clicked again.
        for (int16_t d : level2Doors()) {
            if (club::doorSeqPos[d] == 1) {
                clickDoor(d);
                return true;
            }
        }
        return false;
    default:
        for (int16_t d = 0; d < club::kDoors; ++d) {
            // doorNumber is what is still behind the door and falls as creatures come out, unlike
            // doorValue. The first door with any left is clicked until it is empty.
            if (club::doorNumber[d] > 0) {
                clickDoor(d);
                return true;
            }
        }
        return false;
    }
}

// The speech ids heard, from the first of from on.
std::vector<int16_t> heardIn(int16_t from, int16_t to)
{
    std::vector<int16_t> out;
    // Both ends of the range count. The order of speaking and any repeats are kept, so callers can
    // check sequences as well as numbers.
    for (int16_t id : player.started)
        if (id >= from && id <= to)
            out.push_back(id);
    return out;
}

std::vector<tools::ContainerResource> pictures()
{
    std::vector<tools::ContainerResource> r;
    // Adds one sequence for each id in the range, both ends included.
    const auto add = [&](int16_t from, int16_t to, int n, int w, int h, int colour) {
        for (int id = from; id <= to; ++id)
            r.push_back({"ASEQ", uint16_t(id), "", steps(n, w, h, colour)});
    };
    add(212, 212, 2, 80, 60, 30);
    add(501, 501, 36, 110, 70, 31);
    add(11001, 11001, 18, 20, 10, 32);
    add(11002, 11002, 1, 80, 60, 33);
    add(11003, 11004, 14, 80, 60, 33);
    add(11005, 11007, 25, 34, 28, 34);
    add(11010, 11017, 10, 60, 80, 35);
    add(11020, 11023, 10, 60, 80, 36);
    add(11051, 11054, 6, 28, 70, 37);
    add(11520, 11520, 1, 10, 10, 38);
    // Four sets of six ids each: 11100 to 11105, and the same again from 11200, 11300 and 11400.
    for (int16_t base : {11100, 11200, 11300, 11400})
        add(base, int16_t(base + 5), 8, 44, 40, 39);
    add(11601, 11603, 6, 28, 70, 40);
    add(11604, 11604, 4, 64, 48, 40);
    add(11701, 11704, 6, 40, 40, 41);
    return r;
}

class ClubGameTest : public frameplayer::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        dataFile_ = data_.write("DATA.DAT", qmxtest::buildContainer(pictures()));
        game = GameRun();
    }

    void TearDown() override
    {
        game = GameRun();
        // Rewards earned in a test may leave this set, and it is a global that the next test would
        // see.
        gJustGotTicket = 0;
        GameTest::TearDown();
    }

    void play()
    {
        playGame(start, 3);
    }
};

TEST_F(ClubGameTest, Level0AWrongDoorStaysShutAndTheLaterRightAnswerEarnsNoStep)
{
    game.level = 0;
    // The lambdas use these without captures, so they have to be static, and each run must set
    // them again.
    static int16_t wrongDoor = -1;
    static int16_t wrongValue = -1;
    static int16_t attemptsAfter = -1;
    static bool opened = false;
    static bool judged = false;
    wrongDoor = wrongValue = attemptsAfter = -1;
    opened = judged = false;
    game.each = [] {
        // Position 1 is a shut door. Looking in every frame up to the judging also catches a door
        // that opens for a moment and shuts again.
        if (wrongDoor >= 0 && !judged && club::doorSeqPos[wrongDoor] != 1)
            opened = true;
        if (wrongDoor < 0) {
            if (talkCut() || !idle())
                return;
            for (int16_t d = 0; d < club::kDoors && wrongDoor < 0; ++d)
                if (club::doorValue[d] != club::gTargetNumber && club::doorNumber[d] >= 0)
                    wrongDoor = d;
            wrongValue = club::doorValue[wrongDoor];
            clickDoor(wrongDoor);
            // Read straight after the click, so it shows that the wrong door by itself does not
            // count as an attempt.
            attemptsAfter = zntGetNumAttempted(club::kGame, 0);
            EXPECT_EQ(club::gWrongNumber, wrongValue);
            return;
        }
        // States from 23 on belong to the judging and what follows it. From then on the child
        // stops playing, so the next problem is left alone.
        if (!judged && club::animSeq >= 23)
            judged = true;
        if (!judged)
            playRight();
    };
    game.done = [] { return judged && club::animSeq == 4; };
    play();
    ASSERT_TRUE(judged);
    EXPECT_FALSE(opened);
    EXPECT_EQ(attemptsAfter, 0);
    // The problem counts as done but not as right, since the wrong door came first. The meter, the
    // game count and the ten group marks stay at 0 for the same reason.
    EXPECT_EQ(GetNumProbPerLevel(club::kGame, 0), 1);
    EXPECT_EQ(GetNumCorrectPerLevel(club::kGame, 0), 0);
    EXPECT_EQ(GetUserKeyPos(club::kGame), 0);
    EXPECT_EQ(GetUserGameCount(club::kGame), 0);
    EXPECT_EQ(frameplayer::heard(25001), 0);
    for (int16_t g = 0; g < 10; ++g)
        EXPECT_EQ(TestGame(club::kGame, g), 0) << g;
}

TEST_F(ClubGameTest, Level0EnterAfterTheRightDoorBringsItsCreaturesAndJudgesThem)
{
    // The child clicks the right door, presses Enter once it is open, and
    // again whenever the game waits; the group is marked only after the
    // celebration.
    game.level = 0;
    static int16_t door = -1;
    static int enters = 0;
    // Starts at -1 so that the check for 0 at the end also proves that the celebration was
    // reached.
    static int16_t markedAtCelebration = -1;
    static int16_t group = -1;
    door = group = markedAtCelebration = -1;
    enters = 0;
    game.each = [] {
        if (door < 0) {
            if (talkCut() || !idle())
                return;
            door = targetDoorOf();
            clickDoor(door);
            return;
        }
        // The first Enter comes as soon as the door stands open, at position 3, without waiting
        // for idle(). The later ones wait until the game is free. Two are expected in all: one
        // brings the creatures out and one has them judged.
        if (club::animSeq < 23 && ((enters == 0 && club::doorSeqPos[door] == 3) || (enters > 0 && idle()))) {
            key(kEnter);
            ++enters;
        }
        // Three patterns make a group, so patterns 3, 4 and 5 all belong to group 1. The mark is
        // read in state 34 and must still be missing there.
        if (club::animSeq == 34 && markedAtCelebration < 0)
            markedAtCelebration = TestGame(club::kGame, int16_t(club::gCurrPattern / 3));
        // The group is noted in a late state of the same problem, before the next problem can
        // change gCurrPattern.
        if (club::animSeq == 38)
            group = int16_t(club::gCurrPattern / 3);
    };
    game.done = [] { return group >= 0 && club::animSeq == 6; };
    play();
    ASSERT_GE(group, 0);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(GetNumProbPerLevel(club::kGame, 0), 1);
    EXPECT_EQ(GetNumCorrectPerLevel(club::kGame, 0), 1);
    EXPECT_EQ(markedAtCelebration, 0);
    EXPECT_EQ(TestGame(club::kGame, group), 1);
    EXPECT_EQ(GetUserKeyPos(club::kGame), 1);
}

TEST_F(ClubGameTest, Level3TheSignShowsTheCountOnlyAtJudgingAndAnyGroupIsRight)
{
    game.level = 3;
    // The sign's number at two moments: before anything is out, when it must be negative, and with
    // a creature out but not yet judged, when it must be 0.
    static int16_t targets[2];
    static int16_t stateAfterEmpty = -1;
    static int phase = 0;
    phase = 0;
    stateAfterEmpty = -1;
    game.each = [] {
        if (talkCut() || !idle())
            return;
        switch (phase) {
        case 0:
            // Judging with nothing out: the instruction, no attempt.
            targets[0] = club::gTargetNumber;
            clickHost();
            // Taken directly after the click on the host, which is handled at once.
            stateAfterEmpty = club::animSeq;
            phase = 1;
            break;
        case 1:
            clickDoor(0);
            phase = 2;
            break;
        case 2:
            targets[1] = club::gTargetNumber;
            // A click on a door need not have brought a creature out yet. In that case the child
            // clicks again and stays in this phase, and targets[1] is read anew each time.
            if (club::gCreatureCount == 0) {
                clickDoor(club::doorNumber[0] > 0 ? 0 : 1);
                break;
            }
            clickHost();
            phase = 3;
            break;
        default:
            break;
        }
    };
    // State 36 lies after the judging, when the sign has its number.
    game.done = [] { return phase == 3 && club::animSeq >= 36; };
    play();
    ASSERT_EQ(phase, 3);
    EXPECT_LT(targets[0], 0);
    EXPECT_EQ(stateAfterEmpty, club::kStateInstruction);
    EXPECT_EQ(targets[1], 0);
    // Judged: the sign shows the one creature out.
    EXPECT_EQ(club::gTargetNumber, 1);
    // The host was clicked twice, but the click with nothing out must not count, so the attempts
    // stand at 1.
    EXPECT_EQ(zntGetNumAttempted(club::kGame, 3), 1);
    EXPECT_EQ(GetNumCorrectPerLevel(club::kGame, 3), 1);
    // The host counted the one creature again: "one".
    EXPECT_EQ(frameplayer::heard(club::numberWord(1)), 1);
}

TEST_F(ClubGameTest, Level2ADoorIsCountedOnAndTheBushSendsItsGroupBack)
{
    game.level = 2;
    static int16_t first = -1;
    static int16_t second = -1;
    static int16_t outBefore = 0;
    // Where the list of started sounds ended before the second door was opened. Words counted for
    // the first door lie before it and are left out.
    static size_t heardFrom = 0;
    static std::vector<int16_t> counted;
    static int phase = 0;
    first = second = -1;
    phase = 0;
    counted.clear();
    game.each = [] {
        if (talkCut() || !idle())
            return;
        switch (phase) {
        case 0:
            // Picks the first two doors that have creatures, as a door may have none.
            for (int16_t d = 0; d < club::kDoors; ++d) {
                if (club::doorValue[d] <= 0)
                    continue;
                if (first < 0)
                    first = d;
                else if (second < 0)
                    second = d;
            }
            clickDoor(first);
            phase = 1;
            break;
        case 1:
            // The game is idle again, so the first door's whole group is out by now. The check
            // below compares this count with that door's number.
            outBefore = club::gCreatureCount;
            heardFrom = player.started.size();
            clickDoor(second);
            phase = 2;
            break;
        case 2:
            for (size_t i = heardFrom; i < player.started.size(); ++i)
                if (player.started[i] >= 23178 && player.started[i] <= 23188)
                    counted.push_back(player.started[i]);
            // Tab is the key for the bush. It is pressed after the words have been collected, so
            // nothing said on the way back can get among them.
            key(kTab);
            phase = 3;
            break;
        // Being idle again means that the way back is finished, and the counts can be checked.
        case 3:
            phase = 4;
            break;
        default:
            break;
        }
    };
    game.done = [] { return phase == 4; };
    play();
    ASSERT_EQ(phase, 4);
    EXPECT_EQ(outBefore, club::doorValue[first]);
    std::vector<int16_t> expected;
    // The counting goes on from those already out. With 2 creatures out and 3 behind the second
    // door the words must be three, four and five, not one, two and three.
    for (int n = outBefore + 1; n <= outBefore + club::doorValue[second]; ++n)
        expected.push_back(club::numberWord(n));
    EXPECT_EQ(counted, expected);
    // The second door's whole group went back behind it.
    EXPECT_EQ(club::gCreatureCount, outBefore);
    // The second door has its full number back, while the first one stays empty because its group
    // was not the last to come out.
    EXPECT_EQ(club::doorNumber[second], club::doorValue[second]);
    EXPECT_EQ(club::doorNumber[first], 0);
}

TEST_F(ClubGameTest, TheHalfKeyDancesAndGoesOnTheFullKeyRewardsAndLeaves)
{
    struct Row {
        int16_t level;
        int16_t keyPos;
        bool leaves;
        // A key during the dance's last line cuts it: the game goes on.
        bool cut;
    };
    // A meter at 3 reaches the half key at 4, and one at 7 reaches the full key at 8. The second
    // row differs from the first by having its dance cut short.
    for (const Row row : {Row{1, 3, false, false}, Row{2, 3, false, true}, Row{3, 7, true, false}}) {
        SCOPED_TRACE(std::to_string(row.level) + " at key position " + std::to_string(row.keyPos));
        InitPlayerRec();
        // The sounds heard are counted from the start of the player's list, so each row needs an
        // empty one.
        player = frameplayer::FramePlayer();
        player.frames = 3;
        game = GameRun();
        game.level = row.level;
        game.keyPos = row.keyPos;
        static bool judged = false;
        static bool cut = false;
        static int dancers = -1;
        judged = false;
        cut = row.cut;
        dancers = -1;
        game.each = [] {
            // The upper bound keeps later states out; the judging and the celebration lie between
            // 23 and 45.
            if (club::animSeq >= 23 && club::animSeq < 46)
                judged = true;
            // Every dancer of the set shows its loaded picture.
            if (club::animSeq == 42 && dancers < 0) {
                dancers = 0;
                // The dancers take the first gCreatureCount slots. A slot without an animation
                // would be a dancer that cannot be seen, so all of them must have one. This is
                // looked at once, in the first frame of state 42.
                for (int k = 0; k < club::gCreatureCount; ++k)
                    dancers += gObject[k].anim ? 1 : 0;
                EXPECT_EQ(dancers, club::gCreatureCount);
            }
            if (!judged)
                playRight();
            // The key waits until sound 30209 has started, and cut is cleared so that it is
            // pressed once. The checks for the dance's sounds therefore hold for this row too.
            if (cut && club::animSeq == 42 && frameplayer::heard(30209) == 1) {
                key('x');
                cut = false;
            }
        };
        // For the rows that go on, state 6 after the judging shows that the next problem has
        // begun. The full key's row ends by asking for another driver.
        game.done = [] { return judged && club::animSeq == 6; };
        play();
        ASSERT_TRUE(judged);
        const std::vector<int16_t> dance = heardIn(23192, 23194);
        // One line of the three ids is spoken for a dance, and it may not be the middle one,
        // 23193.
        ASSERT_EQ(dance.size(), 1u);
        EXPECT_NE(dance[0], 23193);
        EXPECT_EQ(frameplayer::heard(30209), 1);
        EXPECT_GT(dancers, 0);
        const std::vector<int16_t> reward = heardIn(23312, 23315);
        if (!row.leaves) {
            EXPECT_EQ(GetUserKeyPos(club::kGame), 4);
            EXPECT_TRUE(reward.empty());
            EXPECT_EQ(game.left, nullptr);
            continue;
        }
        // The whole reward has to be heard, each line once and in this order.
        EXPECT_EQ(reward, (std::vector<int16_t>{23312, 23313, 23314, 23315}));
        EXPECT_EQ(game.left, SceneDriver);
        EXPECT_EQ(gTransitionFlag, 30);
        EXPECT_GE(gTransitionSound, 32007);
        EXPECT_LE(gTransitionSound, 32009);
        EXPECT_EQ(gMapFlag, -1);
        EXPECT_EQ(GetUserKeyPos(club::kGame), 8);
    }
}

TEST_F(ClubGameTest, SolvedGroupsMarkOnlyTheirOwnCompletionBits)
{
    game.level = 1;
    static std::vector<int16_t> groups;
    static int16_t judgedPattern = -1;
    groups.clear();
    judgedPattern = -1;
    game.each = [] {
        playRight();
        // State 23 can last several frames. Comparing with the pattern noted last puts each
        // problem into the list once.
        if (club::animSeq == 23 && judgedPattern != club::gCurrPattern) {
            judgedPattern = club::gCurrPattern;
            groups.push_back(int16_t(club::gCurrPattern / 3));
        }
    };
    // After the second group is noted the run goes on until the state falls below 23, because a
    // group is marked late in its problem. Stopping at once would miss the second mark.
    game.done = [] { return groups.size() == 2 && club::animSeq < 23; };
    play();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NE(groups[0], groups[1]);
    for (int16_t g = 0; g < 10; ++g) {
        // All ten groups are looked at, so a mark set on a wrong group shows up as well as one
        // that is lacking.
        const bool solved = g == groups[0] || g == groups[1];
        EXPECT_EQ(TestGame(club::kGame, g) != 0, solved) << g;
    }
    EXPECT_EQ(GetUserGameCount(club::kGame), 2);
    EXPECT_EQ(GetUserKeyPos(club::kGame), 2);
}

TEST_F(ClubGameTest, ALevelChangedInTheOverlayStartsAProblemOfTheNewLevel)
{
    game.level = 0;
    static int phase = 0;
    phase = 0;
    game.each = [] {
        if (phase == 0) {
            if (talkCut() || !idle())
                return;
            // The overlay closed after the grown-ups set level 2.
            SetUserLevel(club::kGame, 2);
            // The level is changed in the record first. Drawing the background again is what the
            // game sees when the overlay closes, and the new level must be in the record by then.
            RestoreBackground();
            phase = 1;
        } else if (phase == 1) {
            phase = 2;
        }
    };
    game.done = [] { return phase == 2; };
    play();
    ASSERT_EQ(phase, 2);
    EXPECT_EQ(club::level, 2);
    EXPECT_GE(club::gTargetNumber, 3);
    // The new problem must start with nobody out.
    EXPECT_EQ(club::gCreatureCount, 0);
}

} // namespace
