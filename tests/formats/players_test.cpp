#include "formats/players.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
