// The pattern game's problems on a record in memory: the table, the talk
// and help chosen for a record, the choosing of critters and their way
// back, the judging, the progress a parade counts, and the sounds and
// speeches chosen from the problem.
#include "patternparade.h"
#include "screeninit.h"

#include "dispatch.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "animlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace parade;

// Fixture for the tests that need a running game. The game keeps its state in globals, so SetUp
// builds a new game and player record for each test and TearDown gives them back. A test calls
// problem() to load a record, send() to fill its gaps from the left, then judge() or the game's
// own rightParade() and wrongParade(), and reads the result from the globals. A later problem() in
// the same test replaces the seats and the parade, but the player record keeps its counts and
// marks.
class ParadeProblemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test's body, but TearDown still runs.
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
        gZNTAutoLeveled = 0;
        ResetDispatcher();
        // The screen's 18 fixed entries, empty: the pattern's follow them.
        cFreeImages();
        // The count matters: patternEntry() and aoCount are checked against 18 as the first index
        // after these entries.
        for (int i = 0; i < 18; ++i)
            cLoadImage(0);
        InitPatternParade();
    }

    void TearDown() override
    {
        cFreeImages();
        DisposeGame();
        gUserIndx = -1;
        ResetDispatcher();
    }

    // Record number of level lvl, set up without the progress calls.
    static void problem(int16_t lvl, int16_t number)
    {
        // setupProblem() takes no arguments and finds its record through these two globals, so
        // both must be set before the call.
        level = lvl;
        gCurrPattern = number;
        setupProblem();
    }

    // Finds the lowest seat whose critter has this id and is still seated, or -1. A critter that
    // was sent off or is chosen no longer matches, so when two seats hold the same id a second
    // call finds the other one. That is how 41 can be sent twice in 1/11.
    static int16_t seatOf(int16_t id)
    {
        for (int16_t s = 0; s < bleacherCount; ++s)
            if (critterId(bleacherIndex[s]) == id && bleacherSeqPos[s] == kSeatSeated)
                return s;
        return -1;
    }

    // The seated critter id goes into the first free gap.
    static int16_t send(int16_t id)
    {
        const int16_t s = seatOf(id);
        EXPECT_GE(s, 0) << id;
        // The seat is chosen first and then emptied into the parade. addToParade() returns the
        // place filled, counted from 0, or -1 if the critter was not taken.
        selectBleacher(s);
        return addToParade(s, firstFreeGap());
    }

    // Runs the whole judging at once. judgeNext() handles one step per call and returns false at
    // the end, so the loop needs no body. Position and wrong count are set to zero first so that
    // nothing from an earlier judging is carried in; afterwards gWrongFlag holds the number of
    // wrong places.
    static bool judge()
    {
        paradePos = 0;
        gWrongFlag = 0;
        while (judgeNext()) {
        }
        return paradeRight();
    }
};

// Checks the constant table alone, so it needs no fixture.
TEST(ParadeTableTest, EveryGapOfEveryRecordHasARightCritterInTheSeats)
{
    const int gaps[kLevels] = {1, 2, 3, 6};
    for (int lvl = 0; lvl < kLevels; ++lvl) {
        // count[] is the index of a level's first record and maxpp[] its number of records, so
        // each level must end where the next begins and the last must end at kRecords. It is fatal
        // because the loop below indexes the table with these numbers.
        ASSERT_EQ(count[lvl] + maxpp[lvl], lvl + 1 < kLevels ? count[lvl + 1] : kRecords);
        for (int n = 0; n < maxpp[lvl]; ++n) {
            const uint16_t* r = paradePattern[count[lvl] + n];
            const std::string at = std::to_string(lvl) + "/" + std::to_string(n);
            int places = 0;
            int empty = 0;
            // Fields 1 to kPlaces are the parade's places: kNone is no place at all, 0 is a gap to
            // fill, and anything else is a marcher already given.
            for (int f = 1; f <= kPlaces; ++f) {
                if (r[f] == kNone)
                    continue;
                ++places;
                if (r[f] == 0)
                    ++empty;
                else
                    EXPECT_EQ(empty, 0) << at << ": a given marcher after a gap";
            }
            EXPECT_EQ(empty, gaps[lvl]) << at;
            int seats = 0;
            uint16_t answers = 0;
            for (int f = kPlaces + 1; f < kFields; ++f) {
                if (r[f] == kNone)
                    continue;
                ++seats;
                // The top three bits of a seat's word mark the gaps its critter is right for. They
                // are collected over all seats and compared with each gap's mask below.
                answers = uint16_t(answers | (r[f] & 0xE000));
                EXPECT_GE(kindOf(r[f]), 1) << at;
                EXPECT_LE(kindOf(r[f]), 4) << at;
                EXPECT_GE(variantOf(r[f]), 1) << at;
                EXPECT_LE(variantOf(r[f]), 5) << at;
            }
            EXPECT_GE(seats, 4) << at;
            EXPECT_LE(seats, 6) << at;
            if (lvl < 3) {
                for (int g = 0; g < gaps[lvl]; ++g)
                    EXPECT_TRUE(answers & paradeMask[g]) << at << " gap " << g;
            } else {
                // Level 3 is free play: no seat carries a mark, and the record says so in its
                // first field.
                EXPECT_EQ(r[0], kFree) << at;
                EXPECT_EQ(answers, 0) << at;
            }
        }
    }
}

TEST_F(ParadeProblemTest, TheAttributeChoosesTheSpeechAndTheTalkLists)
{
    struct Case {
        int16_t level;
        int16_t number;
        int16_t attributeID;
        int16_t hintFlag;
        std::set<int16_t> intro;
    };
    const Case cases[] = {
        {0, 0, 18103, 0, {0}},        // variant 4
        {0, 20, 18106, 8, {0}},       // 16
        {0, 24, 18105, 8, {0}},       // 32
        {0, 28, 18107, 2, {17, 18}},  // 64: its own introductions
        {0, 32, 18109, 2, {17, 18}},  // 128
        {1, 0, 0, 10, {4}},           // 512
        {1, 12, 0, 12, {4}},          // 1024 at level 1: two hints on
        {2, 0, 0, 14, {6}},
        {3, 0, 0, 18, {11}},
    };
    for (const Case& c : cases) {
        // Starts the round of introductions again, so that each case sees the first one of its
        // level whatever ran before it.
        InitPatternParade();
        problem(c.level, c.number);
        EXPECT_EQ(attributeID, c.attributeID) << c.level << "/" << c.number;
        EXPECT_EQ(gHintFlag, c.hintFlag) << c.level << "/" << c.number;
        EXPECT_TRUE(c.intro.count(gIntroFlag)) << c.level << "/" << c.number << ": " << gIntroFlag;
    }
    // The introductions go round within the level: 4 at level 0, 2 at
    // level 1, 5 at level 2, 6 at level 3.
    const int16_t firsts[kLevels] = {0, 4, 6, 11};
    const int16_t rounds[kLevels] = {4, 2, 5, 6};
    for (int16_t lvl = 0; lvl < kLevels; ++lvl) {
        InitPatternParade();
        std::vector<int16_t> seen;
        // One step more than the round is long, to see it wrap: level 1 must give 4, 5 and then 4
        // again.
        for (int i = 0; i <= rounds[lvl]; ++i) {
            // Level 0 stays on record 0, whose attribute uses the common introductions; records
            // such as 28 or 32 would give 17 or 18 instead.
            problem(lvl, lvl == 0 ? int16_t(0) : int16_t(1));
            seen.push_back(gIntroFlag);
        }
        for (int i = 0; i < rounds[lvl]; ++i)
            EXPECT_EQ(seen[size_t(i)], firsts[lvl] + i) << "level " << lvl;
        EXPECT_EQ(seen.back(), firsts[lvl]) << "level " << lvl;
    }
}

TEST_F(ParadeProblemTest, AParadeIsRightWhenEveryGapHoldsACritterMarkedForIt)
{
    struct Case {
        int16_t level;
        int16_t number;
        std::vector<int16_t> fill;
        bool right;
        int wrong;
    };
    // The order of fill is the order of the gaps. In the second 2/0 case 45 is right for the first
    // gap, while 35 and 21 have changed places, which makes two wrong.
    const Case cases[] = {
        {0, 0, {24}, true, 0},
        {0, 0, {21}, false, 1},
        {0, 1, {34}, true, 0},           // either marked critter is right
        {1, 0, {14, 21}, true, 0},
        {1, 0, {21, 14}, false, 2},      // right critters, wrong places
        {1, 11, {41, 41}, true, 0},      // marked for both gaps
        {2, 0, {45, 21, 35}, true, 0},
        {2, 0, {45, 35, 21}, false, 2},
        {3, 7, {44, 34, 14, 14, 34, 44}, true, 0}, // free: always right
    };
    for (const Case& c : cases) {
        problem(c.level, c.number);
        for (int16_t id : c.fill)
            send(id);
        EXPECT_EQ(paradeSelected, gapCount());
        // Filling the last gap moves the sequence on by itself; the test never sets it here.
        EXPECT_EQ(animSeq, 8) << "the judging starts";
        EXPECT_EQ(judge(), c.right) << c.level << "/" << c.number;
        EXPECT_EQ(gWrongFlag, c.wrong) << c.level << "/" << c.number;
        int16_t places[kPlaces];
        // The wrong places are counted a second way, from the parade itself, and must agree with
        // the count kept during the judging. The array needs room for kPlaces entries because at
        // level 3 every place is a gap.
        EXPECT_EQ(countWrongPlaces(places), c.wrong);
    }
}

TEST_F(ParadeProblemTest, AMarcherGoesBackToTheSeatItCameFrom)
{
    // 1/12: all four seats hold variant-3 critters (43, 33 right for the
    // first gap, 13, 23 for the second).
    problem(1, 12);
    ASSERT_EQ(bleacherCount, 4);
    animSeq = 7;
    // Seats are looked up before sending, since seatOf() no longer finds a critter once it has
    // left.
    const int16_t from33 = seatOf(33);
    const int16_t from23 = seatOf(23);
    // Places 0 to 3 are given marchers, so the two gaps are places 4 and 5.
    EXPECT_EQ(send(33), 4);
    EXPECT_EQ(send(23), 5);
    // Taking back by 33's empty seat returns 33, not the later 23.
    EXPECT_EQ(removeFromParade(from33), 4);
    EXPECT_EQ(bleacherSeqPos[from33], kSeatSeated);
    EXPECT_EQ(bleacherSeqPos[from23], kSeatEmpty);
    // The marchers behind a removed one don't close up: 23 stays at place 5, and place 4 becomes
    // the first free gap again.
    EXPECT_EQ(critterId(paradeIndex[5]), 23);
    EXPECT_EQ(paradeIndex[4], 0);
    EXPECT_EQ(paradeSelected, 1);
    // A seated critter's seat takes nothing back.
    EXPECT_EQ(removeFromParade(from33), -1);

    // Judged wrong: each wrong marcher drops back into its own seat when it
    // is right for another gap, else stays away.
    problem(1, 12);
    const int16_t seat13 = seatOf(13);
    const int16_t seat43 = seatOf(43);
    // Each critter is right for the other one's gap: 13 lands in the first and 43 in the second,
    // so both are wrong yet both may return.
    send(13);
    send(43);
    EXPECT_FALSE(judge());
    int16_t places[kPlaces];
    ASSERT_EQ(countWrongPlaces(places), 2);
    // Wrong places are listed from the back of the parade, so the first entry is place 5, where 43
    // stands.
    EXPECT_EQ(places[0], 5);
    EXPECT_EQ(restoreBleacher(places[0]), seat43);
    EXPECT_EQ(restoreBleacher(places[1]), seat13);
    EXPECT_EQ(bleacherSeqPos[seat43], kSeatDropping);
    EXPECT_EQ(bleacherSeqPos[seat13], kSeatDropping);
    EXPECT_EQ(paradeSelected, 0);

    problem(0, 0);
    const int16_t seat21 = seatOf(21);
    send(21);
    EXPECT_FALSE(judge());
    ASSERT_EQ(countWrongPlaces(places), 1);
    EXPECT_EQ(restoreBleacher(places[0]), seat21);
    // 21 is marked for no gap of this record, so its seat is lost for the rest of the problem
    // instead of being filled again.
    EXPECT_EQ(bleacherSeqPos[seat21], kSeatGone);
}

TEST_F(ParadeProblemTest, TheKeyboardsChoiceCyclesThroughSeatsThatHoldACritter)
{
    problem(0, 0);
    animSeq = 7;
    std::vector<int16_t> order;
    // Five steps over four seats, so the last one must wrap from seat 3 to seat 0.
    for (int i = 0; i < 5; ++i) {
        const int16_t s = nextSeatWithCritter();
        selectBleacher(s);
        order.push_back(s);
    }
    EXPECT_EQ(order, (std::vector<int16_t>{0, 1, 2, 3, 0}));
    // Only one seat stays chosen.
    EXPECT_EQ(std::count(bleacherSeqPos, bleacherSeqPos + bleacherCount, kSeatChosen), 1);

    // Only the marker's own seat still holds a critter. The search has to pass over both empty and
    // gone seats and come all the way round to 0 before it may give up with -1.
    bleacherSeqPos[1] = kSeatEmpty;
    bleacherSeqPos[2] = kSeatGone;
    bleacherSeqPos[3] = kSeatGone;
    bleacherSeqPos[0] = kSeatSeated;
    bleacherMarker = 0;
    EXPECT_EQ(nextSeatWithCritter(), 0);
    bleacherSeqPos[0] = kSeatEmpty;
    EXPECT_EQ(nextSeatWithCritter(), -1);
    // A full parade takes no more critters.
    problem(0, 0);
    // Record 0/0 has a single gap, so one critter fills the parade.
    send(24);
    EXPECT_EQ(addToParade(seatOf(21), firstFreeGap()), -1);
}

TEST_F(ParadeProblemTest, ARightParadeCountsStepsTheMeterAndMarksOnlyAtTheFirstTry)
{
    // The player's stored level is separate from the level that problem() sets; both are 1 here,
    // and the counters are read under that level.
    SetUserLevel(kGame, 1);
    problem(1, 3);
    rightParade(nullptr);
    EXPECT_EQ(gUser->numProb[kGame][1], 1);
    EXPECT_EQ(gUser->numCorrect[kGame][1], 1);
    EXPECT_EQ(gUser->zntAttempted[kGame][1], 1);
    EXPECT_EQ(gUser->gameCount[kGame], 1);
    EXPECT_EQ(TestGame(kGame, 3), 1);
    EXPECT_EQ(GetUserKeyPos(kGame), 1);
    // keyIncrement is the meter's new position, not the size of the step; 0 means that it didn't
    // move.
    EXPECT_EQ(keyIncrement, 1);

    // A wrong parade first: attempted, then counted without the mark, the
    // game count or the meter.
    zntPuzzleStart();
    problem(1, 5);
    wrongParade();
    EXPECT_EQ(gWrongCount, 1);
    EXPECT_EQ(gUser->zntAttempted[kGame][1], 2);
    rightParade(nullptr);
    EXPECT_EQ(gUser->numProb[kGame][1], 2);
    EXPECT_EQ(gUser->numCorrect[kGame][1], 1);
    // The wrong parade already counted this attempt, so the right one that follows must not count
    // it again.
    EXPECT_EQ(gUser->zntAttempted[kGame][1], 2);
    EXPECT_EQ(gUser->gameCount[kGame], 1);
    EXPECT_EQ(TestGame(kGame, 5), 0);
    EXPECT_EQ(GetUserKeyPos(kGame), 1);
    EXPECT_EQ(keyIncrement, 0);
    EXPECT_EQ(marchForward, 0);
}

TEST_F(ParadeProblemTest, TheMetersHalfAndFullStepsMarchForwardAndTheFullOneEndsTheGame)
{
    struct Case {
        int8_t keyPos;
        int16_t keyIncrement;
        int16_t marchForward;
        int16_t levelIncrement;
    };
    // A step from 2 to 3 is an ordinary one, from 3 to 4 reaches the half, and from 7 fills the
    // meter, which is reported as -1 and also raises levelIncrement.
    for (const Case& c : {Case{2, 3, 0, 0}, Case{3, 4, 1, 0}, Case{7, -1, 1, 1}}) {
        gUser->keyPos[kGame] = c.keyPos;
        zntPuzzleStart();
        problem(0, 0);
        rightParade(nullptr);
        EXPECT_EQ(keyIncrement, c.keyIncrement) << int(c.keyPos);
        EXPECT_EQ(marchForward, c.marchForward) << int(c.keyPos);
        EXPECT_EQ(levelIncrement, c.levelIncrement) << int(c.keyPos);
    }
}

TEST_F(ParadeProblemTest, MoreThanFourMarkedOfALevelOneGroupOfSixMarksTheGroup)
{
    SetUserLevel(kGame, 1);
    struct Case {
        std::vector<int16_t> marked;
        int16_t solved;
        int groupMarked;
    };
    const Case cases[] = {
        {{6, 7, 8, 9}, 10, 6},  // 5 of 6-11: all
        {{6, 7, 8}, 10, 4},     // 4 of 6-11
        {{0, 1, 2, 12}, 4, 4},  // 12 is another group's
    };
    for (const Case& c : cases) {
        ClearGame(kGame);
        // Right parades in a row raise the level, and that empties the marks. Without this reset
        // the third case would be the third right parade running.
        gUser->zntInARow[kGame] = 0;
        for (int16_t m : c.marked)
            MarkGame(kGame, m);
        zntPuzzleStart();
        problem(1, c.solved);
        rightParade(nullptr);
        // Groups are six records in a row starting at a multiple of six; integer division gives
        // the start, so 10 / 6 * 6 is 6.
        const int16_t first = int16_t(c.solved / 6 * 6);
        int marked = 0;
        for (int16_t i = first; i < first + 6; ++i)
            marked += TestGame(kGame, i);
        EXPECT_EQ(marked, c.groupMarked) << c.solved;
    }
}

// With record 4 solved, the whole group 0 to 5 would be complete at level 1. The level change must
// come before the marking, so the new set holds record 4 alone and the old group isn't carried
// over.
TEST_F(ParadeProblemTest, ARightParadeThatChangesTheLevelMarksItsRecordAloneInTheNewSet)
{
    SetUserLevel(kGame, 1);
    // The rest of its group done at level 1: emptied with the old set.
    for (int16_t m : {0, 1, 2, 3, 5})
        MarkGame(kGame, m);
    // Two in a row already, so the parade below is the third and moves the player to level 2.
    gUser->zntInARow[kGame] = 2;
    problem(1, 4);
    rightParade(nullptr);
    EXPECT_EQ(GetUserLevel(kGame), 2);
    for (int16_t i = 0; i < 8; ++i)
        EXPECT_EQ(TestGame(kGame, i), i == 4 ? 1 : 0) << i;
    // The right answer is still credited to level 1, where the problem was played.
    EXPECT_EQ(gUser->numCorrect[kGame][1], 1);
}

TEST_F(ParadeProblemTest, SaluteSoundsFollowTheKindVariantAttributeAndLevel)
{
    struct Case {
        int16_t level;
        int16_t number;
        int16_t id;
        int16_t flag;
        int16_t sound;
    };
    // In an id the tens are the kind (1 otter, 2 fox, 3 bear, 4 pig) and the units the variant. In
    // the 9500 range the kinds add 0 to 3 in the order bear, pig, fox, otter, so 24 gives 9500 +
    // 16 for its variant + 2 for the fox. Where the attribute concerns the kind only, the variant
    // adds nothing: 12 gives 9503.
    const Case cases[] = {
        {0, 0, 24, 0, 9500 + 16 + 2},  // variant 4, fox
        {0, 0, 14, 0, 9500 + 16 + 3},  // otter
        {0, 0, 34, 0, 9500 + 16 + 0},  // bear
        {0, 0, 44, 0, 9500 + 16 + 1},  // pig
        {0, 20, 12, 0, 9503},          // 16: the kind only
        {1, 12, 33, 0, 9500},          // 1024
        {0, 0, 24, 1, 8298 + 8 + 1},   // performing: small kinds + 1
        {0, 0, 44, 1, 8298 + 8},
        {2, 0, 11, 0, 9532 + 2 + 1},
        {2, 0, 21, 0, 9532 + 2},
        {2, 0, 35, 0, 9523 + 10 - 1},
        {2, 0, 45, 0, 9523 + 10},
        {3, 0, 15, 0, 8298 + 10 + 10 + 1},
        {3, 0, 45, 0, 8298 + 10 + 10},
    };
    for (const Case& c : cases) {
        problem(c.level, c.number);
        EXPECT_EQ(saluteSound(c.id, c.flag), c.sound) << c.level << "/" << c.number << " " << c.id;
    }
    // The cases above pass the flag by hand; here it is derived from the problem, and attribute 64
    // turns it on.
    problem(0, 28);
    EXPECT_EQ(saluteFlag(), 1);
    problem(0, 0);
    EXPECT_EQ(saluteFlag(), 0);
}

TEST_F(ParadeProblemTest, TheSmartHelpFollowsTheLevelTheAttributeAndTheWrongParades)
{
    struct Case {
        int16_t level;
        int16_t number;
        int16_t wrong;
        std::vector<int16_t> list;
    };
    const Case cases[] = {
        {0, 0, 1, {2, 19202, kAttributeSpeech, 0}},
        {0, 28, 1, {2, 19201, kAttributeSpeech, 0}},
        {0, 20, 1, {0, 0, 0, 0}},
        {1, 0, 1, {2, 19203, 0, 0}},
        {1, 0, 2, {2, 19206, 0, 0}},
        {1, 12, 1, {2, 19204, 0, 0}},
        {1, 12, 3, {2, 19205, 0, 0}},
        {2, 0, 1, {2, 19207, 0, 0}},
        {3, 0, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        problem(c.level, c.number);
        // The help depends on how many parades went wrong, so the count is set directly instead of
        // playing them: at 1/0 the first gives 19203 and the second 19206.
        gWrongCount = c.wrong;
        CreateSmartHelp();
        // All four entries are compared, so a list left over from the case before would show, as
        // when 0/20, which has no help, follows 0/28.
        EXPECT_EQ(std::vector<int16_t>(smartHelpSnd, smartHelpSnd + 4), c.list) << c.level << "/" << c.number;
    }
}

TEST_F(ParadeProblemTest, TheWrongParadesSpeechSaysTheAttributesLineOnlyForItsAttributes)
{
    // The seventh speech (18249) belongs to attributes 64 and 128.
    for (int16_t number : {int16_t(0), int16_t(28)}) {
        problem(0, number);
        // The speech is drawn at random, so many draws are collected: enough that a line which may
        // be said is practically certain to turn up, and one that may not would be caught.
        std::set<int16_t> heard;
        for (int i = 0; i < 200; ++i)
            heard.insert(judgedSpeech(false));
        EXPECT_EQ(heard.count(18249), number == 28 ? 1u : 0u);
        EXPECT_EQ(heard.count(18250), 1u);
        for (int16_t s : heard) {
            EXPECT_GE(s, 18247);
            EXPECT_LE(s, 18253);
        }
        const int16_t praise = judgedSpeech(true);
        EXPECT_GE(praise, 18227);
        EXPECT_LE(praise, 18236);
    }
}

TEST(ParadePictureTest, ACrittersPicturesFollowItsKindVariantAndLevel)
{
    struct Case {
        int16_t id;
        int16_t level;
        int16_t base;
        int16_t carried;
    };
    // At levels 0 to 2 these bases start at 6100 for kind 1 and rise by 500 a kind, plus 20 and
    // the variant: 25 gives 6600 + 20 + 5. At level 3 the two cases lie 1000 lower, so 21 goes
    // from 6621 to 5621. The carried offset is 220 for kinds 3 and 4 at level 0 and 230 in the
    // other cases.
    const Case cases[] = {
        {11, 0, 6121, 230}, {25, 1, 6625, 230}, {33, 0, 7123, 220}, {33, 2, 7123, 230},
        {45, 0, 7625, 220}, {21, 3, 5621, 230}, {21, 2, 6621, 230}, {14, 3, 5124, 230},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(critterBase(uint16_t(c.id), c.level), c.base) << c.id;
        EXPECT_EQ(carriedOffset(kindOf(uint16_t(c.id)), c.level), c.carried) << c.id;
    }
}

TEST_F(ParadeProblemTest, ThePatternsPicturesFollowTheFixedEntriesThreeAField)
{
    problem(0, 0);
    // All twelve fields get their three entries, even though this record fills only four seats. An
    // entry's index therefore follows from its field alone: field 7 seated is 18 + 3 * 6 + 1 = 37.
    EXPECT_EQ(aoCount, 18 + 3 * 12);
    EXPECT_EQ(patternEntry(1, kStanding), 18);
    EXPECT_EQ(patternEntry(7, kSeated), 18 + 3 * 6 + 1);
    EXPECT_EQ(patternEntry(12, kChosen), 18 + 3 * 11 + 2);
    // A second problem replaces them.
    problem(1, 0);
    // Entries that were added instead of replaced would make this 90.
    EXPECT_EQ(aoCount, 18 + 3 * 12);
}

TEST_F(ParadeProblemTest, TheMarchMusicFollowsTheKindsInTheParade)
{
    struct Case {
        int16_t level;
        int16_t number;
        int16_t forward;
        std::set<int16_t> music;
    };
    // Nothing is sent, so only the given marchers count: 1/12 also has a pig and a fox in its
    // seats, yet its music is that of bears and otters. Sets are used because several tunes may
    // fit.
    const Case cases[] = {
        {0, 2, 0, {19113, 19114}}, // bears only
        {0, 2, 1, {19112}},
        {0, 16, 0, {19115, 19116}}, // foxes only
        {0, 10, 1, {19105}},        // otters only
        {1, 12, 0, {19101, 19100, 19104, 19103, 19102}}, // bears and otters
        {1, 12, 1, {19106, 19107, 19108}},
    };
    for (const Case& c : cases) {
        problem(c.level, c.number);
        // Set after the problem is loaded and before the music is chosen, since marching forward
        // has tunes of its own.
        marchForward = c.forward;
        const int16_t m = marchMusic();
        EXPECT_TRUE(c.music.count(m)) << c.level << "/" << c.number << ": " << m;
    }
}

} // namespace
