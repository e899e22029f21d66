// qvshapes run as a user runs it: the problems it chooses for a player's
// record at each level (rows, flags, mixing, pictures), the cubby rule's
// answer, and the arguments it refuses without writing anything.
#include "shipshape.h"

#include "tests/host/temp_folder.h"
#include "tests/qvpw/qvpw_fixture.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::runTool;
using testsupport::ToolResult;

struct Problem {
    int level = -1;
    int pattern = -1;
    std::vector<int16_t> objects;
    std::vector<int> pictures;
};

// The problems of the tool's output, each of three lines.
std::vector<Problem> problemsOf(const std::string& out)
{
    std::vector<Problem> all;
    std::istringstream in(out);
    std::string word;
    while (in >> word) {
        if (word == "problem") {
            all.emplace_back();
            in >> all.back().level >> all.back().pattern;
        } else if (word == "objects" && !all.empty()) {
            for (int k = 0; k < 8 && in >> word; ++k)
                all.back().objects.push_back(int16_t(std::stoul(word, nullptr, 16)));
        } else if (word == "pictures" && !all.empty()) {
            for (int k = 0; k < 16 && in >> word; ++k)
                all.back().pictures.push_back(std::stoi(word));
        } else {
            ADD_FAILURE() << "unexpected \"" << word << "\" in " << out;
            break;
        }
    }
    return all;
}

class QvshapesTest : public ::testing::Test {
protected:
    std::string record() const { return install.root / "Quill/Users/user3GP.DAT"; }

    ToolResult qvshapes(const std::string& arguments)
    {
        // The problems' objects set the wait cursor: the tool runs headless
        // by itself, whatever display the environment names.
        return runTool("qvshapes", "--host-event-log='" + logs.path() + "/events.log' " + arguments);
    }
    ToolResult problems(const std::string& count = "") { return qvshapes("problems '" + record() + "' " + count); }

    qvpwtest::InstallFixture install;
    hosttest::TempFolder logs;
};

TEST_F(QvshapesTest, ANewPlayersNineteenProblemsAreTheNineteenLevelZeroPatterns)
{
    const ToolResult r = problems("19");
    ASSERT_EQ(r.exitCode, 0);
    const std::vector<Problem> all = problemsOf(r.out);
    ASSERT_EQ(all.size(), 19U);
    std::set<int> patterns;
    for (const Problem& p : all) {
        EXPECT_EQ(p.level, 0);
        patterns.insert(p.pattern);
        // The model objects label the cubbies; three of each object.
        ASSERT_EQ(p.objects.size(), 8U);
        EXPECT_EQ(std::count(p.objects.begin() + 2, p.objects.end(), p.objects[0]), 3);
        EXPECT_EQ(std::count(p.objects.begin() + 2, p.objects.end(), p.objects[1]), 3);
    }
    EXPECT_EQ(patterns.size(), 19U);
    EXPECT_FALSE(std::filesystem::exists(record()));
    // The same record gives the same problems.
    EXPECT_EQ(problems("19").out, r.out);
}

TEST_F(QvshapesTest, FirstProblemsAtLevelsTwoAndThreeAreTheirRowsMixedWithTheirIcons)
{
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        const std::string assignment = "level=" + std::to_string(level);
        qvpwtest::writeRecord(record(), {assignment.c_str()});
        const std::string before = hosttest::readText(record());
        const ToolResult r = problems();
        ASSERT_EQ(r.exitCode, 0);
        const std::vector<Problem> all = problemsOf(r.out);
        ASSERT_EQ(all.size(), 1U);
        const Problem& p = all[0];
        EXPECT_EQ(p.level, level);
        ASSERT_GE(p.pattern, 0);
        ASSERT_LT(p.pattern, ship::maxpp[level]);
        const int16_t* row = ship::shapesData[ship::count[level] + p.pattern];
        EXPECT_EQ(p.objects[0], row[0]);
        EXPECT_EQ(p.objects[1], row[0]);
        const bool kindMinusOne = row[0] == -1;
        std::multiset<uint16_t> expected;
        for (int k = 2; k < 8; ++k)
            expected.insert(uint16_t(row[k] | (kindMinusOne ? (k < 5 ? 0x8000 : 0x4000) : 0)));
        EXPECT_EQ(std::multiset<uint16_t>(p.objects.begin() + 2, p.objects.end()), expected);
        // The first three floor places hold codes of both groups.
        const std::multiset<uint16_t> group(row + 2, row + 5);
        int fromFirst = 0;
        for (int k = 2; k < 5; ++k)
            fromFirst += group.count(uint16_t(p.objects[size_t(k)] & (kindMinusOne ? 0x3FFF : 0xFFFF))) ? 1 : 0;
        EXPECT_TRUE(fromFirst == 1 || fromFirst == 2) << r.out;
        // The icons of the pattern's four flags (0: an empty entry), then
        // each object's left and right picture.
        const int16_t* icons = ship::categoryIcon[p.pattern + (level == 3 ? 17 : 0)];
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(p.pictures[size_t(n)], icons[n] ? 16500 + icons[n] : 0);
        for (int k = 2; k < 8; ++k) {
            EXPECT_EQ(p.pictures[size_t(2 * k)], 16111 + 2 * (p.objects[size_t(k)] & 0xFF));
            EXPECT_EQ(p.pictures[size_t(2 * k + 1)], 16112 + 2 * (p.objects[size_t(k)] & 0xFF));
        }
        EXPECT_EQ(hosttest::readText(record()), before);
    }
}

TEST_F(QvshapesTest, JudgePrintsTheCubbysCategoryOrNone)
{
    ToolResult r = qvshapes("judge 3 11 A42B 9323 9423");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "result 1 icon 25 sound 24150 word 3029\n");
    r = qvshapes("judge 3 10 a12c 5222 3");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "result 0\n");
}

TEST_F(QvshapesTest, ArgumentsItCannotReadEndWithExitCodeTwoAndWriteNothing)
{
    for (const char* arguments : {"", "judge 1 0 1 2 3", "judge 3 13 1 2 3", "judge 2 0 1 2 G", "problems"}) {
        SCOPED_TRACE(arguments);
        const ToolResult r = qvshapes(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
    }
    for (const char* count : {"x", "3 4"}) {
        SCOPED_TRACE(count);
        const ToolResult r = problems(count);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(record()));
    }
    // A record off the mapped drives.
    hosttest::TempFolder elsewhere;
    EXPECT_EQ(qvshapes("problems '" + elsewhere.path() + "/user1GP.DAT'").exitCode, 2);
}

} // namespace
