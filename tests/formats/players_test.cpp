#include "formats/players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(PlayersTest, CurrentUserNumber)
{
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
    const std::vector<int32_t> numbers =
        formats::playerKeyNumbersIn(file.capacity(), [&file](int32_t i) -> const formats::RDATA& { return file.record(i); });
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 3, 10}));
}

TEST(PlayersTest, PlayerFileNames)
{
    const std::vector<std::string> names = formats::playerFileNames(3);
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
