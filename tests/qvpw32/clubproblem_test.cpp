// The counting game's problems and creatures: what the table promises per
// level, the creatures drawn for a problem (in the draws' order), and the
// places of creatures coming out of a door.
#include "countingclub.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace club;

namespace {

// Each level owns one block of rows, starting at count[level] and maxpp[level] long. Level 0 and
// the later levels promise different things about their doors, so the facts about a row are
// gathered first and judged per level afterwards.
TEST(ClubProblems, EveryLevelsRowsKeepTheirPromise)
{
    for (int level = 0; level < kLevels; ++level) {
        // These two stop the test on failure because the loops below lean on them: rows are
        // grouped in threes, and the end of the block must stay inside countingClub.
        ASSERT_EQ(maxpp[level] % 3, 0);
        ASSERT_LE(count[level] + maxpp[level], kRows);
        // Blocks lie end to end. The last level has no next start to compare with, hence the guard
        // on the index.
        if (level + 1 < kLevels) {
            EXPECT_EQ(count[level] + maxpp[level], count[level + 1]);
        }
        for (int r = count[level]; r < count[level] + maxpp[level]; ++r) {
            const int16_t* row = countingClub[r];
            // Three rows in succession share one target. Integer division finds the first of the
            // three: offset 7 gives 7 / 3 * 3 = 6, so offsets 6, 7 and 8 are all compared with row
            // 6 of the block.
            EXPECT_EQ(row[0], countingClub[count[level] + (r - count[level]) / 3 * 3][0]) << "row " << r;
            int sum = 0;
            bool carries = false;
            bool exact = false;
            for (int d = 0; d < kDoors; ++d) {
                EXPECT_GE(row[1 + d], 0);
                EXPECT_LE(row[1 + d], 10);
                sum += row[1 + d];
                carries = carries || row[1 + d] == row[0];
            }
            // Each mask from 1 to 15 is one choice of doors, bit d standing for door d; mask 5
            // adds doors 0 and 2. Mask 0 is left out, since opening nothing is no answer.
            for (int mask = 1; mask < 16; ++mask) {
                int s = 0;
                for (int d = 0; d < kDoors; ++d)
                    if (mask & (1 << d))
                        s += row[1 + d];
                exact = exact || s == row[0];
            }
            // Level 0 needs one door holding the target by itself, and its doors together may
            // exceed the creature limit: its first row, 1 with doors 1, 1, 6, 6, adds up to 14.
            // The other levels must fit all their doors' creatures at once.
            if (level == 0)
                EXPECT_TRUE(carries) << "row " << r;
            else
                EXPECT_LE(sum, kMaxCreatures) << "row " << r;
            // Here it is enough that the doors together reach the target; no set of whole doors
            // has to match it.
            if (level == 1 || level == 3) {
                EXPECT_GE(sum, row[0]) << "row " << r;
            }
            // Whole doors must add up exactly. In the row 10 with doors 1, 1, 1, 7 only mask 15,
            // all four doors, does it.
            if (level == 2) {
                EXPECT_TRUE(exact) << "row " << r;
            }
        }
    }
}

// Answers the queued draws in order and records each draw's range.
std::deque<int16_t> queued;
// Keeping the argument of each draw lets a test pin the number and order of draws, which the
// results alone would not show.
std::vector<int16_t> ranges;
// Stands in for the random source. An empty queue answers 0 but the draw is still recorded, so a
// test may queue fewer values than are asked for. A value too large for its range becomes n - 1.
int16_t scripted(int16_t n)
{
    ranges.push_back(n);
    if (queued.empty())
        return 0;
    const int16_t v = queued.front();
    queued.pop_front();
    return v < n ? v : int16_t(n - 1);
}

// Resets the shared queue and record before choosing, so afterwards ranges holds the draws of this
// one call. The array reference makes the compiler refuse a door list of another length.
Creatures draw(int16_t level, int16_t animal, int16_t previous, const int16_t (&doors)[kDoors],
               std::deque<int16_t> values)
{
    queued = std::move(values);
    ranges.clear();
    return chooseCreatures(level, animal, previous, doors, scripted);
}

TEST(ClubCreatures, DrawsPerLevel)
{
    {
        // Level 0: the movement redrawn off the previous one; every creature
        // the problem's animal and movement; no more draws.
        const int16_t doors[kDoors] = {2, 0, 1, 3};
        // All three queued values are used up before the movement settles. The slots past a door's
        // count stay at -1, which is how door 0 with two creatures and the empty door 1 are told
        // apart from filled places below.
        const Creatures c = draw(0, kTurtle, 2, doors, {1, 4, 2});
        EXPECT_EQ(c.movement, 3);
        EXPECT_EQ(ranges, (std::vector<int16_t>{5, 5, 5}));
        EXPECT_EQ(c.kind[0][0], kindOf(kTurtle, 3));
        EXPECT_EQ(c.kind[0][1], kindOf(kTurtle, 3));
        EXPECT_EQ(c.kind[0][2], -1);
        EXPECT_EQ(c.kind[1][0], -1);
        EXPECT_EQ(c.kind[3][2], kindOf(kTurtle, 3));
    }
    {
        // Level 1: an animal per door, a bear only behind a door of one and
        // only once, a movement per creature; an empty door still draws its
        // animal.
        const int16_t doors[kDoors] = {1, 2, 1, 0};
        // Door 0 holds one, so after its animal (range 3) comes the bear draw (range 7); 5 is not
        // 0, so the bear wins. Door 2 also holds one but draws no 7, the bear being used.
        // Movements come back one higher than drawn, 4 wrapping to 0. The tenth draw, for empty
        // door 3, finds the queue empty.
        const Creatures c = draw(1, kFrog, -1, doors, {3, /*door 0*/ 1, 5, 2, /*door 1*/ 0, 3, 1,
                                                       /*door 2*/ 2, 4});
        EXPECT_EQ(ranges, (std::vector<int16_t>{5, 3, 7, 5, 3, 5, 5, 3, 5, 3}));
        EXPECT_EQ(c.movement, 4);
        EXPECT_EQ(c.kind[0][0], kindOf(kBear, 3));
        EXPECT_EQ(c.kind[1][0], kindOf(kSnake, 4));
        EXPECT_EQ(c.kind[1][1], kindOf(kSnake, 2));
        EXPECT_EQ(c.kind[2][0], kindOf(kFrog, 0));
        EXPECT_EQ(c.kind[3][0], -1);
    }
    {
        // Level 1: the one-in-seven draw of 0 keeps the drawn animal.
        const int16_t doors[kDoors] = {1, 0, 0, 0};
        // The queue reads as movement 0, animal 1 (the turtle), bear draw 0, creature movement 1,
        // which becomes 2. The three empty doors then draw from an empty queue.
        const Creatures c = draw(1, kFrog, -1, doors, {0, 1, 0, 1});
        EXPECT_EQ(c.kind[0][0], kindOf(kTurtle, 2));
    }
    {
        // Level 2: a movement per door, an animal per creature.
        const int16_t doors[kDoors] = {2, 1, 0, 0};
        // Door movements are drawn from 6 and used as they are, unlike the per-creature ones of
        // level 1. Door 0 takes 5, then animals 2 and 1; door 1 takes 4, animal 0, and a bear draw
        // of 3 that replaces it. Empty doors 2 and 3 still draw a movement.
        const Creatures c = draw(2, kSnake, 0, doors, {1, /*door 0*/ 5, 2, 1, /*door 1*/ 4, 0, 3});
        EXPECT_EQ(ranges, (std::vector<int16_t>{5, 6, 3, 3, 6, 3, 7, 6, 6}));
        EXPECT_EQ(c.kind[0][0], kindOf(kFrog, 5));
        EXPECT_EQ(c.kind[0][1], kindOf(kTurtle, 5));
        EXPECT_EQ(c.kind[1][0], kindOf(kBear, 4));
    }
    {
        // Level 3: the problem's animal, a movement per door; door counts
        // beyond the slots kept to ten.
        const int16_t doors[kDoors] = {12, -1, 1, 0};
        // The door of -1 uses up the draw of 1 though it gets no creature; otherwise door 2 would
        // not receive the 5. Slot 9 is the last one a door has, so the 12 must not write past it.
        const Creatures c = draw(3, kBear, 0, doors, {2, 3, 1, 5, 0});
        EXPECT_EQ(c.movement, 2);
        EXPECT_EQ(c.kind[0][9], kindOf(kBear, 3));
        EXPECT_EQ(c.kind[1][0], -1);
        EXPECT_EQ(c.kind[2][0], kindOf(kBear, 5));
    }
}

TEST(ClubCreatures, PlacesOutOfADoor)
{
    struct Case {
        int16_t level;
        int out;
        int left;
        std::vector<int> places;
    };
    // Level 0 ignores the number already out and uses the group's own places: three creatures take
    // 3, 4, 5. Other levels go on from 55 + out. Level 2 sends all that are left, cut at place 64,
    // so 8 out and 4 left give just 63 and 64; levels 1 and 3 send one at a time.
    const Case cases[] = {
        {0, 0, 3, {3, 4, 5}},
        {0, 4, 1, {0}},
        {2, 3, 2, {58, 59}},
        {2, 0, 4, {55, 56, 57, 58}},
        {2, 8, 4, {63, 64}},
        {1, 2, 3, {57}},
        {3, 0, 1, {55}},
        {3, 10, 1, {}},
        {1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // The answer is the number of places written. Only that many are compared, as the rest of
        // the buffer is never set.
        int places[kMaxCreatures];
        const int n = placesOut(c.level, c.out, c.left, places);
        EXPECT_EQ(std::vector<int>(places, places + n), c.places) << c.level << "/" << c.out << "/" << c.left;
    }
}

} // namespace

namespace {

TEST(ClubProblems, AnimalDoorsAndWrongScripts)
{
    struct AnimalCase {
        int16_t target;
        int16_t previous;
        std::deque<int16_t> draws;
        int16_t animal;
        size_t drawn;
    };
    // The number of draws is checked along with the animal, so a bear draw made for a target other
    // than 1 would fail the first and last cases.
    const AnimalCase animals[] = {
        {3, 1, {1, 1, 2}, 2, 3}, // redrawn off the previous animal
        {1, 0, {2, 3}, kBear, 2}, // a target of 1: a bear six times in seven
        {1, 0, {2, 0}, kFrog, 2},
        {2, -1, {0}, kSnake, 1},
    };
    for (const AnimalCase& c : animals) {
        queued = c.draws;
        ranges.clear();
        EXPECT_EQ(chooseAnimal(c.target, c.previous, scripted), c.animal) << c.target << "/" << c.previous;
        EXPECT_EQ(ranges.size(), c.drawn);
    }

    int16_t doors[kDoors] = {1, 2, 3, 4};
    // Door i trades with the door drawn for it, and the range stays 4 throughout rather than
    // shrinking, so a door may be moved again by a later trade.
    queued = {3, 0, 1, 0};
    ranges.clear();
    shuffleDoors(doors, scripted);
    EXPECT_EQ(ranges, (std::vector<int16_t>{4, 4, 4, 4}));
    // 0<->3: 4 2 3 1; 1<->0: 2 4 3 1; 2<->1: 2 3 4 1; 3<->0: 1 3 4 2.
    EXPECT_EQ(std::vector<int16_t>(doors, doors + kDoors), (std::vector<int16_t>{1, 3, 4, 2}));

    struct WrongCase {
        int16_t level;
        int16_t previous;
        bool tooFew;
        std::deque<int16_t> draws;
        int16_t script;
    };
    // At level 0 a draw equal to the previous script is redrawn: with previous 0, draws 0 and 1
    // give 1. Level 1 may repeat itself, answering 3 after 3. Too few creatures leads to scripts 6
    // and 7 in the cases here.
    const WrongCase wrongs[] = {
        {0, 0, false, {0, 1}, 1}, {0, 2, false, {0}, 0}, {2, 3, true, {1, 1}, 7},
        {1, 3, false, {0, 1}, 3},  {3, -1, true, {0, 0}, 6},
    };
    for (const WrongCase& c : wrongs) {
        queued = c.draws;
        EXPECT_EQ(wrongScript(c.level, c.previous, c.tooFew, scripted), c.script) << c.level << "/" << c.previous;
    }
}

TEST(ClubProblems, SpokenHelpAndHints)
{
    struct HelpCase {
        int16_t level;
        int wrongs;
        bool tooMany;
        int16_t target;
        int16_t draw;
        int16_t speech;
    };
    // Levels 0 and 3 have no such speech and answer 0. At level 1 the first wrong answer already
    // differs by direction, 16602 for too many and 16603 for too few.
    const HelpCase helps[] = {
        {1, 1, true, 5, 0, 16602},  {1, 2, true, 5, 0, 16622},  {2, 2, true, 5, 1, 16625},
        {2, 3, true, 5, 0, 16608},  {1, 1, false, 4, 0, 16603}, {2, 2, false, 4, 0, 16615},
        {0, 1, true, 4, 0, 0},      {3, 2, false, 4, 0, 0},
    };
    for (const HelpCase& c : helps) {
        queued = {c.draw};
        EXPECT_EQ(smartHelpSpeech(c.level, c.wrongs, c.tooMany, c.target, scripted), c.speech)
            << c.level << "/" << c.wrongs << "/" << c.tooMany;
    }
    struct HintCase {
        int16_t level;
        int out;
        int16_t count;
        int16_t script;
    };
    // With some creatures out, levels 1 and 2 move from script 27 to 28 on the second hint, while
    // levels 0 and 3 move from 28 to 30. Nothing out leads to 26 or 25 instead.
    const HintCase hints[] = {
        {0, 0, 1, 26}, {3, 0, 2, 25}, {1, 2, 1, 27}, {2, 2, 2, 28},
        {0, 1, 1, 28}, {0, 1, 2, 30}, {3, 4, 1, 28}, {3, 4, 2, 30},
    };
    for (const HintCase& c : hints)
        EXPECT_EQ(hintScript(c.level, c.out, c.count), c.script) << c.level << "/" << c.out << "/" << c.count;
}

} // namespace

namespace {

TEST(ClubProblems, Judging)
{
    struct Case {
        int16_t level;
        int16_t target;
        int out;
        int16_t selected;
        int16_t value;
        int16_t state;
        bool right;
    };
    // A matching number out celebrates at levels 0 and 2 but asks for a count at 1 and 3. A
    // negative target accepts 2 out, yet not 0. With nothing out, only level 0 looks at the
    // selected door: 4 against a target of 4 counts out, 6 is wrong, and no selection brings the
    // instruction.
    const Case cases[] = {
        {0, 4, 4, 1, 4, kStateCelebrate, true},  {2, 6, 6, 2, 3, kStateCelebrate, true},
        {1, 5, 5, 0, 2, kStateCountAgain, true}, {1, 5, 4, 0, 2, kStateWrong, false},
        {2, 6, 7, 2, 3, kStateWrong, false},     {3, -7, 2, 1, 1, kStateCountAgain, true},
        {0, 4, 0, 1, 4, kStateCountOut, false},  {0, 4, 0, 2, 6, kStateWrong, false},
        {0, 4, 0, -1, 0, kStateInstruction, false}, {3, -7, 0, 1, 1, kStateInstruction, false},
        {2, 6, 0, 1, 6, kStateInstruction, false},
    };
    for (const Case& c : cases) {
        const Judgement j = judge(c.level, c.target, c.out, c.selected, c.value);
        EXPECT_EQ(j.state, c.state) << c.level << "/" << c.out << "/" << c.selected;
        EXPECT_EQ(j.right, c.right) << c.level << "/" << c.out << "/" << c.selected;
    }
}

} // namespace

namespace {

TEST(ClubCreatures, BushSoundsAndEyes)
{
    struct Case {
        int16_t hideFlag;
        int16_t position;
        bool first;
        bool playing;
        int16_t draw;
        int16_t sound;
    };
    // The first pair shows the first call overriding the draw: a draw of 1 gives 16567 at first
    // and 16562 later. With flag 1 a draw of 0 is silence, and a sound still playing suppresses
    // the one at position 11.
    const Case cases[] = {
        {-1, 2, true, false, 1, 16567},  {-1, 2, false, false, 1, 16562}, {-1, 2, false, false, 0, 16567},
        {-1, 11, false, false, 0, 0},    {1, 2, false, false, 3, 16560},  {1, 2, false, false, 0, 0},
        {1, 11, false, false, 1, 16545}, {1, 11, false, true, 1, 0},      {0, 2, true, false, 0, 0},
        {1, 5, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        queued = {c.draw};
        EXPECT_EQ(bushSound(c.hideFlag, c.position, c.first, c.playing, scripted), c.sound)
            << c.hideFlag << "@" << c.position;
    }
    EXPECT_FALSE(eyesShown(2, 0, 5, false));
    // Zero as the second argument hides the eyes even when it equals the third. Past that, level 2
    // shows them at once, while level 0 waits for the two to be equal or for the last flag.
    EXPECT_FALSE(eyesShown(0, 0, 0, true));
    EXPECT_TRUE(eyesShown(2, 3, 5, false));
    EXPECT_TRUE(eyesShown(0, 5, 5, false));
    EXPECT_FALSE(eyesShown(0, 4, 5, false));
    EXPECT_TRUE(eyesShown(0, 4, 5, true));
}

} // namespace

namespace {

TEST(ClubProblems, GroupsAndRows)
{
    // The number of groups grows with the second argument: 5 at first, then 10, but 8 at level 2.
    // In threes that makes 24 rows, which fits the case below where pattern 24 answers the same
    // row as 23.
    EXPECT_EQ(groupsOpen(0, 0), 5);
    EXPECT_EQ(groupsOpen(2, 2), 5);
    EXPECT_EQ(groupsOpen(0, 3), 10);
    EXPECT_EQ(groupsOpen(2, 7), 8);
    EXPECT_EQ(groupsOpen(3, 3), 10);
    struct Case {
        int16_t level;
        int16_t pattern;
        std::vector<int16_t> row;
    };
    const Case cases[] = {
        {0, 0, {1, 1, 1, 6, 6}},   {1, 19, {7, 3, 3, 3, 1}}, {2, 23, {10, 1, 1, 1, 7}},
        {3, 29, {10, 3, 4, 2, 1}}, {2, 24, {10, 1, 1, 1, 7}}, {3, -1, {1, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The answer points at five values in a table, the target followed by the four doors.
        const int16_t* row = problemRow(c.level, c.pattern);
        EXPECT_EQ(std::vector<int16_t>(row, row + 5), c.row) << c.level << "/" << c.pattern;
    }
}

} // namespace
