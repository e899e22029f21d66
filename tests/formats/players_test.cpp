/*
 * Checks how player numbers turn into registry-style names and back, and how a new number is
 * picked. Table-driven cases feed text or sets of taken numbers to the functions and compare the
 * plain results. A chosen number is then put through the key builder and the current-user reader,
 * so the functions must agree on which numbers are valid.
 */
#include "formats/players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

TEST(PlayersTest, CurrentUserNumber)
{
    // A number of 0 does not say why there is no player: "0" and "empty" give 0 without being
    // refused, while "user1234" gives 0 and is refused. The prefix matches in any case here and
    // leading zeros pass ("User007" is 7), but a fourth digit, a sign, a space or an embedded zero
    // byte is refused.
    struct Case {
        std::string value;
        int number;
        bool refused;
    };
    const Case cases[] = {
        {"user3", 3, false},   {"USER12", 12, false},   {"User007", 7, false},  {"user999", 999, false},
        {"user1234", 0, true}, {"..\\x", 0, true},      {"0", 0, false},        {"empty", 0, false},
        {"user", 0, true},     {"user3 ", 0, true},     {" user3", 0, true},    {"user-3", 0, true},
        {"user+3", 0, true},   {"usr3", 0, true},       {"", 0, true},          {std::string("user3\0", 6), 0, true},
        {"user0", 0, true},    {"user3\\..", 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formats::currentUserNumber(c.value), c.number) << c.value;
        EXPECT_EQ(formats::isRefusedCurrentUser(c.value), c.refused) << c.value;
    }
}

TEST(PlayersTest, PlayerKeyNumber)
{
    // Keys are read more strictly than the current user: lower case only and no leading zero, so
    // each number has one spelling. The range is wider, up to 2147483647; one more would overflow
    // int32_t and gives no number.
    struct Case {
        std::string name;
        std::optional<int32_t> number;
    };
    const Case cases[] = {
        {"user1", 1},          {"user30", 30},         {"user2147483647", 2147483647},
        {"user2147483648", {}}, {"user0", {}},         {"user03", {}},
        {"User3", {}},         {"user", {}},           {"user3x", {}},
        {"totalUsers", {}},    {"newUserID", {}},      {"currentUser", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formats::playerKeyNumber(c.name), c.number) << c.name;
    EXPECT_EQ(formats::playerKey(7), "user7");
}

TEST(PlayersTest, PlayerKeyNumbersAreTheKeysNamedInOrderOnce)
{
    formats::VariablesFile file(8, 0);
    const char* names[] = {"user10", "totalUsers", "user3", "user3", "empty", "user03", "user1"};
    for (int i = 0; i < 7; ++i)
        std::strcpy(file.record(i).variable, names[i]);
    // The explicit return type makes the lambda hand out the record itself; without it, it would
    // return a copy.
    const std::vector<int32_t> numbers =
        formats::playerKeyNumbersIn(file.capacity(), [&file](int32_t i) -> const formats::RDATA& { return file.record(i); });
    // Order is numeric, so 10 follows 3 although "user10" sorts first as text.
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 3, 10}));
}

TEST(PlayersTest, NewPlayerNumber)
{
    // A newUserID within 1-999 that neither a key nor a file holds is taken; otherwise the lowest
    // free number is. The value after it is the number plus one, even if held (500 gives 501).
    // After 999 it is the lowest number still free, or 1000 when there is none.
    struct Case {
        const char* what;
        int32_t newUserID;
        std::set<int32_t> keys;
        std::set<int32_t> files;
        std::optional<std::pair<int32_t, int32_t>> chosen;  // number, newUserID after
    };
    std::set<int32_t> all;
    for (int32_t n = 1; n <= 999; ++n)
        all.insert(n);
    std::set<int32_t> allBut500 = all;
    allBut500.erase(500);
    std::set<int32_t> allBut999 = all;
    allBut999.erase(999);
    const Case cases[] = {
        {"empty file", 0, {}, {}, {{1, 2}}},
        {"newUserID 0", 0, {1, 2}, {}, {{3, 4}}},
        {"newUserID 5", 5, {1, 2}, {}, {{5, 6}}},
        // A number whose files are there is not given, newUserID's included.
        {"newUserID 5, its files present", 5, {}, {5}, {{1, 2}}},
        {"newUserID held", 5, {1, 5}, {}, {{2, 3}}},
        {"newUserID 998", 998, {1}, {}, {{998, 999}}},
        {"newUserID 999", 999, {1, 2}, {}, {{999, 3}}},
        {"newUserID 1000", 1000, {1, 2}, {3}, {{4, 5}}},
        {"newUserID 2147483647", 2147483647, {}, {}, {{1, 2}}},
        {"newUserID negative", -4, {}, {}, {{1, 2}}},
        {"999, the last free", 999, allBut999, {}, {{999, 1000}}},
        {"only 500 free", 1000, allBut500, {}, {{500, 501}}},
        {"all of 1-999 held", 5, all, {}, std::nullopt},
        {"all held by keys or files", 1000, allBut500, {500}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<formats::NewPlayerNumber> chosen = formats::newPlayerNumber(
            c.newUserID, [&c](int32_t n) { return c.keys.count(n) > 0; },
            [&c](int32_t n) { return c.files.count(n) > 0; });
        // Stops on a mismatch, so c.chosen is known to hold a pair when it is read below.
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value()) << c.what;
        if (chosen) {
            EXPECT_EQ(chosen->number, c.chosen->first) << c.what;
            EXPECT_EQ(chosen->newUserID, c.chosen->second) << c.what;
            EXPECT_NE(formats::currentUserNumber(formats::playerKey(chosen->number)), 0) << c.what;
        }
    }
}

TEST(PlayersTest, PlayerFileNames)
{
    const std::vector<std::string> names = formats::playerFileNames(3);
    // 5 general files, 28 P files and 4 G1B files make 37, so P28 sits at index 5 + 27 = 32.
    ASSERT_EQ(names.size(), 37u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7),
              (std::vector<std::string>{"user3.dat", "user3GP.DAT", "user3GK.DAT", "user3G1.DAT", "user3G2.DAT",
                                        "user3P1.DAT", "user3P2.DAT"}));
    EXPECT_EQ(names[32], "user3P28.DAT");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 33, names.end()),
              (std::vector<std::string>{"user3G1B0.DAT", "user3G1B1.DAT", "user3G1B2.DAT", "user3G1B3.DAT"}));
    // Player 30's files are not player 3's.
    for (const std::string& name : formats::playerFileNames(30))
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
}

} // namespace
