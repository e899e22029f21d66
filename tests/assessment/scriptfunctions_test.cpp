// "RandomNumber", the file-name functions and the corral switch, called as
// scripts call them.
#include "Assessment/scriptfunctions.h"

#include "omscriptargs.h"
#include "omtrinket.h"
#include "rvar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

void call(void (*function)(OMLinkArgument), const std::vector<std::string>& args)
{
    OMScriptArgs::clear();
    for (const std::string& a : args)
        OMScriptArgs::add(a.c_str());
    OMScriptArgs::rewind();
    function(0);
}

// How often each RESULT came in n calls.
std::map<int32_t, int> draws(const std::vector<std::string>& args, int n)
{
    std::map<int32_t, int> counts;
    for (int i = 0; i < n; ++i) {
        call(builtin::randomNumber, args);
        RVar* result = RVarTable::instance().at(RVarTable::kResult);
        if (!result)
            return {};
        ++counts[result->integer()];
    }
    return counts;
}

TEST(RandomNumberTest, DrawsBetweenItsBoundsAvoidingOne)
{
    // The table with its system variables, RESULT among them.
    RVarTable::instance().reset();
    std::srand(11);
    EXPECT_EQ(draws({"5", "5"}, 20), (std::map<int32_t, int>{{5, 20}}));

    // Bounds in either order: every value from 1 to 9.
    const std::map<int32_t, int> nine = draws({"9", "1"}, 900);
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine.begin()->first, 1);
    EXPECT_EQ(nine.rbegin()->first, 9);

    // A draw of 2 becomes 3: 3 comes twice as often as 1, 2 never.
    std::map<int32_t, int> three = draws({"1", "3", "2"}, 3000);
    EXPECT_EQ(three.count(2), 0u);
    ASSERT_EQ(three.size(), 2u);
    const double ratio = double(three[3]) / three[1];
    EXPECT_GT(ratio, 1.7);
    EXPECT_LT(ratio, 2.3);

    // An excluded value outside the bounds excludes nothing.
    EXPECT_EQ(draws({"1", "3", "7"}, 300).size(), 3u);
    EXPECT_EQ(draws({"-2", "-1", "-2"}, 50), (std::map<int32_t, int>{{-1, 50}}));
    // The widest bounds draw without overflowing.
    EXPECT_FALSE(draws({"-2147483648", "2147483647"}, 50).empty());
    RVarTable::instance().clear();
}

TEST(FileNameFunctionsTest, KeepTheirArgumentCut)
{
    call(builtin::keepFileName<FileNameKind::wav>, {"music.wav"});
    call(builtin::keepFileName<FileNameKind::txt>, {std::string(40, 't')});
    EXPECT_EQ(keptFileName(FileNameKind::wav), "music.wav");
    EXPECT_EQ(keptFileName(FileNameKind::txt), std::string(31, 't'));
    EXPECT_EQ(keptFileName(FileNameKind::ao), "");
}

TEST(CorralSwitchTest, SetsTheTrinketLayersSwitch)
{
    call(builtin::setCorralTrinketNormalization, {"0"});
    EXPECT_EQ(OMTrinket::getCorralNormalization(), 0);
    call(builtin::setCorralTrinketNormalization, {"1"});
    EXPECT_EQ(OMTrinket::getCorralNormalization(), 1);
}

} // namespace
