// The letters game's texts, problems and speech on a record in memory: the
// six texts read within their sizes and cut where they exceed the game's
// arrays, the choice of the pattern and its doors, the judging of a served
// food, the refused foods, the names on the order card, the speech ids by
// level and the help.
#include "abcdiner.h"

#include "dispatch.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "tests/host/temp_folder.h"

#include "host/system/eventlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace diner;

// A text as a resource holds it: exactly its bytes, no terminating zero,
// so that a read past the end is the sanitizer's to see.
struct Text {
    explicit Text(const std::string& s) : bytes(s.begin(), s.end()) {}
    // An empty text gives a null pointer with size 0, the same pair the readers get in the test
    // that passes no text at all.
    const char* data() const { return bytes.empty() ? nullptr : bytes.data(); }
    uint32_t size() const { return uint32_t(bytes.size()); }
    std::vector<char> bytes;
};

std::string problemLines(int n)
{
    // Line k asks for letter k % 26 and puts its capital behind the first door, so k = 27 gives
    // "bBBCDEF,line". The seven characters before the comma are the problem; the rest shows that
    // text after the comma is ignored.
    std::string out;
    for (int k = 0; k < n; ++k)
        out += std::string(1, char('a' + k % 26)) + char('A' + k % 26) + "BCDEF,line\r";
    return out;
}

class DinerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The game's state is global and shared by all tests, so it is set up anew for each one; a
        // failure here ends SetUp before any text is read into it.
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
        ResetDispatcher();
        host::openEventLog(log_.path() + "/events.log");
        const Text upper("ABCDEFGHIJKLMNOPQRSTUVWXYZ\r");
        const Text lower("abcdefghijklmnopqrstuvwxyz\r");
        readCaseTables(upper.data(), upper.size(), lower.data(), lower.size());
        // The two letters land at places 3 and 4 of the refused foods, after the fixed foods 2 and
        // 3. The refused foods test relies on this.
        const Text bad("QX\r");
        readBadFoods(bad.data(), bad.size());
        std::string names;
        // Each name starts with the letter of its food, and the cycle of 27 repeats for the second
        // variant. k = 1 gives (1 + 25) % 26 = 0, an 'A', and k = 26 gives 'Z'; k = 0 and k = 27
        // belong to '@', which is no letter, and get 'Z' too.
        for (int k = 0; k < kFoodNames; ++k)
            names += std::string(1, char('A' + (k % 27 + 25) % 26)) + "food" + std::to_string(k) + "\r";
        const Text foods(names);
        readFoodNames(foods.data(), foods.size());
        // Tests that set only foodOrdered[0] or leave the level alone count on these zeros;
        // foodCount is also the index of the order line being asked for.
        level = 0;
        foodCount = 0;
        std::fill(std::begin(foodOrdered), std::end(foodOrdered), int16_t(0));
    }

    void TearDown() override
    {
        // TearDown runs before log_ is destroyed, so the log is switched away from the folder's
        // file while the folder still exists.
        host::openEventLog("");
        DisposeGame();
        gUserIndx = -1;
        ResetDispatcher();
    }

    // Collects what follows the marker in each matching log line, in file order; 21 is the
    // marker's length with its trailing blank. The file is read while the log is still open, so an
    // entry counts only once it has reached the file.
    std::vector<std::string> dropped() const
    {
        std::ifstream in(log_.path() + "/events.log");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("letters-line-dropped ");
            if (at != std::string::npos)
                out.push_back(line.substr(at + 21));
        }
        return out;
    }

    hosttest::TempFolder log_;
};

TEST_F(DinerTest, TheTextsAreReadWithinTheirSizesAndCutToWhatTheGameHolds)
{
    struct Row {
        const char* what;
        std::string count;
        std::string lines;
        int16_t kept;
        std::vector<std::string> dropped;
    };
    const Row rows[] = {
        {"a count above the lines present", "250", problemLines(3), 3, {}},
        {"a count above 200", "250\r", problemLines(210), 200, {}},
        {"a smaller count", "2", problemLines(5), 2, {}},
        {"no digits", "x12", problemLines(5), 0, {}},
        {"a six-character line", "3", "aABCDE\rbBCDEFG\rcABCDEF", 2, {"1"}},
        {"a lower-case door letter", "3", "aABCDEF\rbBCdEFG\r\rcABCDEF", 1, {"2", "3"}},
        {"an upper-case asked letter and a door below '@'", "3", "AABCDEF\rbBC?EFG\rcABCDEF,x", 1, {"1", "2"}},
        {"the part before the comma only", "2", "aAB,CDEF\rb,BCDEFGH\n", 0, {"1", "2"}},
        {"the last line without an end", "1", "zZ@ABCD", 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host::openEventLog("");
        // Without removing the file between the two openings, lines dropped in earlier rows could
        // show up in this row's list.
        std::remove((log_.path() + "/events.log").c_str());
        host::openEventLog(log_.path() + "/events.log");
        const Text count(row.count);
        const Text lines(row.lines);
        readProblems(lines.data(), lines.size(), readCount(count.data(), count.size()));
        EXPECT_EQ(iNumProblems, row.kept);
        EXPECT_EQ(dropped(), row.dropped);
        for (int k = 0; k < iNumProblems; ++k)
            EXPECT_EQ(std::strlen(probList[k]), size_t(kProblemChars)) << k;
    }
    // Still holds the last row's only problem, which also shows that '@' is accepted as a door
    // character.
    EXPECT_STREQ(probList[0], "zZ@ABCD");

    // No text at all: nothing read.
    readProblems(nullptr, 0, 5);
    // The count of 5 asks for more than there is, and the problems of the last row must not
    // survive the call.
    EXPECT_EQ(iNumProblems, 0);
    EXPECT_EQ(readCount(nullptr, 0), 0);
}

TEST_F(DinerTest, RefusedLettersCaseTablesAndNamesAreCutToTheirArrays)
{
    // Seven refused letters: five are kept (the list's places 3 to 7).
    const Text bad("ABCDEFG\r");
    readBadFoods(bad.data(), bad.size());
    EXPECT_STREQ(BadFoodList, "ABCDE");
    // A food number is twice the letter code plus the variant, the code being the capital minus
    // 63. 'E' gives 6, so its variant 1 is food 13, found at place 7; 'F' was cut and gives 0,
    // meaning not refused.
    EXPECT_EQ(isBadFood(2 * ('E' - 63) + 1), 7);
    EXPECT_EQ(isBadFood(2 * ('F' - 63) + 1), 0);

    // Case tables of 26 and 25: the shorter holds.
    const Text upper("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const Text lower("abcdefghijklmnopqrstuvwxy\r");
    readCaseTables(upper.data(), upper.size(), lower.data(), lower.size());
    // 'Z' has no partner in the shorter table, so it keeps its case while 'A' and 'P' are lowered:
    // "ZAP" becomes "Zap".
    EXPECT_EQ(iMax_Char, 25);
    char out[kNameSize];
    convertName("ZAP", true, false, out, sizeof out);
    EXPECT_STREQ(out, "Zap");

    // 50 names: the last four are empty, and a variant without a name is
    // never behind a door.
    std::string names;
    // Name 7 carries a second part after a comma, which must not become part of the name.
    for (int k = 0; k < 50; ++k)
        names += "N" + std::to_string(k) + (k == 7 ? ",second part\r" : "\r");
    const Text foods(names);
    readFoodNames(foods.data(), foods.size());
    // The first 27 names are variant 0 of codes 1 to 27, the next 27 variant 1. Code 23 in variant
    // 1 is therefore name 27 + 22 = 49, the last one given, and code 8 in variant 0 is name 7.
    EXPECT_STREQ(nameOf(2 * 23 + 1), "N49");
    EXPECT_STREQ(nameOf(2 * 8), "N7");
    for (int16_t c = 24; c <= 27; ++c)
        EXPECT_STREQ(nameOf(int16_t(2 * c + 1)), "") << c;
    // Food 1 has code 0 and food 56 has code 28, just outside the codes 1 to 27 on either side;
    // both give an empty name.
    EXPECT_STREQ(nameOf(1), "");
    EXPECT_STREQ(nameOf(56), "");
    // 'Y' and 'Z' have codes 26 and 27, whose variant 1 names are among the four empty ones, so
    // the check below has doors to look at.
    const Text line("aYZ@ABC\r");
    readProblems(line.data(), line.size(), 1);
    for (int run = 0; run < 8; ++run) {
        selectProblem(0);
        for (int d = 1; d <= kDoors; ++d)
            if (probInfo[d] >= 24) {
                // probInfo holds the asked letter's code at 0, the door codes at 1 to 6, the asked
                // variant at 7 and the door variants at 8 to 13; door d's variant is thus at 7 +
                // d.
                EXPECT_EQ(probInfo[7 + d], 0) << int(probInfo[d]);
            }
    }
}

TEST_F(DinerTest, ThePatternsComeInTheSameOrderEachRunAndCompletedOnesAreSkipped)
{
    const Text lines(problemLines(120));
    readProblems(lines.data(), lines.size(), 120);
    const auto run = [] {
        // Restarts the random draws, so the shuffle and the choices after it repeat exactly.
        // Without it the second run would go on from where the first one stopped.
        ResetDispatcher();
        ShuffleAvails();
        std::vector<int> patterns;
        for (int k = 0; k < 25; ++k) {
            selectProblem(0);
            patterns.push_back(gCurrPattern);
        }
        return patterns;
    };
    const std::vector<int> first = run();
    EXPECT_EQ(run(), first);
    // Only the first 20 of the 25 choices must differ; the later five may repeat earlier patterns.
    EXPECT_EQ(std::set<int>(first.begin(), first.begin() + 20).size(), 20u);

    // All completed but one: that one comes next, whatever the order.
    for (int16_t p = 0; p < kPatterns; ++p)
        if (p != 13)
            MarkGame(kGame, p);
    // Choosing a pattern does not complete it, so the only one left must come up each time.
    for (int k = 0; k < 3; ++k) {
        selectProblem(0);
        EXPECT_EQ(gCurrPattern, 13);
    }
    // All completed: the twentieth look stays.
    MarkGame(kGame, 13);
    // Read before the call, so the expectation does not depend on what selectProblem does to the
    // list. With every pattern completed, the entry at the end of probAvail is the one taken.
    const int16_t front = probAvail[kPatterns - 1];
    selectProblem(0);
    EXPECT_EQ(gCurrPattern, front);
}

TEST_F(DinerTest, TheAskedFoodIsBehindADoorAndTheBandFollowsTheLevel)
{
    std::string text;
    for (int k = 0; k < 120; ++k) {
        const char asked = char('a' + (k * 7) % 26);
        text += std::string(1, asked) + char(asked - 32) + "@BCDE\r";
    }
    const Text lines(text);
    readProblems(lines.data(), lines.size(), 120);
    for (int16_t lvl = 0; lvl < 4; ++lvl) {
        level = lvl;
        ResetDispatcher();
        ShuffleAvails();
        for (int k = 0; k < 20; ++k) {
            selectProblem(0);
            const int entry = 3 * gCurrPattern + probType[0] + (lvl > 1 ? 60 : 0);
            // Small letters lose 95 and capitals 63, so both cases give the same code: 'h' and 'H'
            // are both 9.
            EXPECT_EQ(probInfo[0], probList[entry][0] - 95);
            // The doors may come in any order, and a letter can occur twice, as in "bB@BCDE"; a
            // multiset ignores the order but still counts the repeats.
            std::multiset<int> doors(probInfo + 1, probInfo + 7);
            std::multiset<int> expected;
            for (int i = 1; i <= kDoors; ++i)
                expected.insert(probList[entry][i] - 63);
            EXPECT_EQ(doors, expected);
            bool found = false;
            for (int d = 1; d <= kDoors; ++d)
                found = found || (probInfo[d] == probInfo[0] && probInfo[7 + d] == probInfo[7]);
            EXPECT_TRUE(found) << entry;
        }
    }
}

TEST_F(DinerTest, AServedFoodIsRightByItsVariantBelowLevelTwoAndByItsLetterAbove)
{
    struct Row {
        int16_t level;
        int16_t served;
        bool right;
        // The order line after the call. From level 2 on, a right food of the other variant
        // replaces the ordered one: 21 served for 20 shares code 10, so the line becomes 21. A
        // wrong food leaves it alone.
        int16_t line;
    };
    // The line asks food 20 (letter code 10, variant 0).
    const Row rows[] = {{0, 20, true, 20}, {1, 21, false, 20}, {2, 21, true, 21},
                        {3, 21, true, 21}, {3, 22, false, 20}, {2, 2, false, 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "level " << row.level << " food " << row.served);
        level = row.level;
        foodCount = 1;
        foodOrdered[1] = 20;
        EXPECT_EQ(rightFood(row.served), row.right);
        EXPECT_EQ(foodOrdered[1], row.line);
    }
}

TEST_F(DinerTest, RefusedFoodsAndTheirSounds)
{
    // The list: 2, 3, then the variant-1 foods of Q and X.
    EXPECT_EQ(isBadFood(2), 1);
    EXPECT_EQ(isBadFood(3), 2);
    EXPECT_EQ(isBadFood(2 * ('Q' - 63) + 1), 3);
    EXPECT_EQ(isBadFood(2 * ('X' - 63) + 1), 4);
    // Only variant 1 of a listed letter is refused; variant 0 of 'Q' is an ordinary food.
    EXPECT_EQ(isBadFood(2 * ('Q' - 63)), 0);
    EXPECT_EQ(isBadFood(1), 0);
    EXPECT_EQ(isBadFood(0), 0);
    // From place 3 on the sound is 8132 plus the place. The first two places draw theirs at
    // random, so the loop below gathers many draws and expects all five ids between them.
    EXPECT_EQ(sndBadFood(3), 8135);
    EXPECT_EQ(sndBadFood(7), 8139);
    std::set<int> firstTwo;
    for (int k = 0; k < 60; ++k)
        firstTwo.insert(sndBadFood(int16_t(1 + k % 2)));
    EXPECT_EQ(firstTwo, (std::set<int>{8130, 8131, 8132, 8133, 8134}));
}

TEST_F(DinerTest, NamesOnTheCardFollowTheCaseOption)
{
    struct Row {
        const char* name;
        bool caps;
        bool wrong;
        const char* shown;
    };
    // The caps option alone decides in these rows: when set, the whole name is lowered, and the
    // wrong flag changes nothing either way.
    const Row rows[] = {{"Apple pie", false, false, "Apple pie"}, {"Apple pie", true, false, "apple pie"},
                        {"Ice CREAM", true, true, "ice cream"},   {"Ice CREAM", false, true, "Ice CREAM"},
                        {"", true, false, ""}};
    for (const Row& row : rows) {
        char out[kNameSize];
        convertName(row.name, row.caps, row.wrong, out, sizeof out);
        EXPECT_STREQ(out, row.shown) << row.name;
    }
    // A name longer than the card's buffer is cut, ended by a zero.
    char small[6];
    // Six bytes hold five letters and the ending zero.
    convertName("Watermelon", true, false, small, sizeof small);
    EXPECT_STREQ(small, "water");
}

// The draws of xRandom(2) arranged so that the next one gives r.
void nextCoin(int16_t r)
{
    // Looks for the shortest run of discarded draws after which the next one is r. Testing a draw
    // uses it up, so on a match the dispatcher is reset and the same number discarded again,
    // leaving r still to come. This needs ResetDispatcher to restart the same sequence.
    for (int skip = 0;; ++skip) {
        ResetDispatcher();
        for (int k = 0; k < skip; ++k)
            xRandom(2);
        if (xRandom(2) != r)
            continue;
        ResetDispatcher();
        for (int k = 0; k < skip; ++k)
            xRandom(2);
        return;
    }
}

TEST_F(DinerTest, TheHelpSaysTheLevelsIdsWithTheArticleOfTheAskedLetter)
{
    // Letter speech: 6796 + 2c at levels 0 and 2, 6797 + 2c at 1 and 3.
    for (int16_t lvl = 0; lvl < 4; ++lvl)
        EXPECT_EQ(letterSpeech(10, lvl), lvl % 2 ? 6817 : 6816) << lvl;
    EXPECT_EQ(leadIn(0), 6300);
    EXPECT_EQ(leadIn(3), 6310);

    struct Row {
        const char* what;
        bool idle;
        int16_t level;
        int16_t attempts;
        int16_t open;
        int16_t coin;
        int16_t food;
        // The whole of helpList: the speaker first, then the speech ids, the unused places zero.
        // All zeros means no help is given. In these rows a food's name is 12098 plus its number,
        // so food 20 is 12118.
        std::vector<int16_t> help;
    };
    // Food 20: "i" (an), food 18: "h" (an), food 22: "j" (a).
    const Row rows[] = {
        {"level 2, idle, i", true, 2, 0, 0, 0, 20, {kWaiter, 11111, 12118, 0, 0, 0}},
        {"level 2, idle, j", true, 2, 0, 0, 0, 22, {kWaiter, 11112, 12120, 0, 0, 0}},
        {"level 2, idle, open", true, 2, 0, 1, 0, 22, {kWaiter, 11110, 0, 0, 0, 0}},
        {"level 0, idle, open, 0", true, 0, 0, 1, 0, 20, {kCook, 12704, 17516, 12705, 0, 0}},
        {"level 0, idle, open, 1", true, 0, 0, 1, 1, 20, {kCook, 17516, 12703, 0, 0, 0}},
        {"level 3, idle", true, 3, 0, 0, 1, 20, {kCook, 12711, 0, 0, 0, 0}},
        {"level 0, first failure", false, 0, 1, 0, 1, 20, {0, 0, 0, 0, 0, 0}},
        {"level 0, second failure", false, 0, 2, 0, 1, 20, {kWaiter, 11101, 12118, 0, 0, 0}},
        {"level 1, first failure, h", false, 1, 1, 0, 0, 18, {kWaiter, 11104, 12116, 11105, 6814, 0}},
        {"level 1, first failure, j", false, 1, 1, 0, 0, 22, {kWaiter, 11104, 12120, 11106, 6818, 0}},
        {"level 1, later", false, 1, 2, 0, 0, 22, {kCook, 12706, 0, 0, 0, 0}},
        {"level 2, waiter", false, 2, 1, 0, 1, 22, {kWaiter, 11109, 6819, 0, 0, 0}},
        {"level 2, cook", false, 2, 2, 0, 0, 22, {kCook, 12709, 12609, 0, 0, 0}},
        {"level 2, third", false, 2, 3, 0, 1, 22, {kCook, 12710, 0, 0, 0, 0}},
        {"level 3, second", false, 3, 2, 0, 0, 20, {kCook, 12712, 17516, 12713, 0, 0}},
        {"level 3, cook, i", false, 3, 1, 0, 0, 20, {kCook, 12714, 12608, 12715, 0, 0}},
        {"level 3, cook, j", false, 3, 3, 0, 0, 22, {kCook, 12716, 12609, 12717, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        level = row.level;
        foodCount = 0;
        foodOrdered[0] = row.food;
        cabinetOpen = row.open;
        gNumAttempts = row.attempts;
        // Comes last before the help is made, because any xRandom call in between would use up the
        // arranged draw.
        nextCoin(row.coin);
        if (row.idle)
            CreateIdleHelp();
        else
            CreateSmartHelp();
        EXPECT_EQ(std::vector<int16_t>(std::begin(helpList), std::end(helpList)), row.help);
    }
}

TEST_F(DinerTest, TheInstructionAndTheRecitalNameTheOrder)
{
    foodOrdered[0] = 20;
    for (int16_t lvl = 0; lvl < 4; ++lvl) {
        level = lvl;
        setupInstruction();
        // Level 0 names the food itself, while the other levels give its letter, 12598 plus the
        // code: 12608 for code 10.
        const std::vector<int16_t> expected = lvl == 0   ? std::vector<int16_t>{3, 16100, 17516, 0}
                                              : lvl == 2 ? std::vector<int16_t>{3, 16102, 12608, 0}
                                                         : std::vector<int16_t>{3, 16101, 12608, 0};
        EXPECT_EQ(std::vector<int16_t>(std::begin(instructList), std::end(instructList)), expected) << lvl;
    }

    // Line 2 failed: it is skipped, and the closing remark is 17111.
    foodOrdered[1] = 20;
    foodOrdered[2] = 45;
    // Fills every line first, so that the one marked failed next is the only one left out.
    std::fill(std::begin(foodColor), std::end(foodColor), kHighlighted);
    foodColor[1] = kFailed;
    gWrongFlag = 1;
    setupRecital();
    ASSERT_EQ(pickupList[0], 4);
    // The opening remark is drawn from three, so only its range is checked.
    EXPECT_GE(pickupList[1], 16131);
    EXPECT_LE(pickupList[1], 16133);
    const std::vector<int16_t> rest(pickupList + 2, pickupList + 11);
    // Line i's name is at pickupList[3 + 2 * i], as 17110 plus the food: 17130 for food 20 and
    // 17155 for food 45. A failed line keeps its two places, both set to -9999, so the later lines
    // do not move up.
    EXPECT_EQ(rest, (std::vector<int16_t>{-2, 17130, -2, -9999, -9999, 17155, -2, 17111, 0}));
    gWrongFlag = 0;
    foodColor[1] = kHighlighted;
    setupRecital();
    EXPECT_EQ(pickupList[9], 17113);
    // With the failure undone, the second line's name is back in the place that held -9999.
    EXPECT_EQ(pickupList[5], 17130);
}

} // namespace
