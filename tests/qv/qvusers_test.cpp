// qvusers run as a user runs it over an install folder on drive C: its
// commands one after another, bad arguments, and a player it adds read by
// the preschool program's plug-in through qvplug.
#include "tests/qvpw/qvpw_fixture.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::runTool;
using testsupport::ToolResult;

class QvusersTest : public ::testing::Test {
protected:
    ToolResult qvusers(const std::string& commands)
    {
        return runTool("qvusers", "'" + install.root / "Quill" + "' " + commands);
    }

    qvpwtest::InstallFixture install;
};

TEST_F(QvusersTest, RunsItsCommandsInOrder)
{
    ToolResult r = qvusers("list signin Zoe birthday 03/14 signin anna signin Bob signin Zoe list");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "new 1\nnew 2\nnew 3\nexisting 1\n"
                     "3 Bob 00/00/00\n1 Zoe 03/14/00\n2 anna 00/00/00\n");
    r = qvusers("remove anna remove anna list");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "removed 2\nnone\n3 Bob 00/00/00\n1 Zoe 03/14/00\n");
    // The current player of the flags gets the birthday in a run of its own.
    r = qvusers("birthday 12/01 list");
    EXPECT_EQ(r.out, "3 Bob 00/00/00\n1 Zoe 12/01/00\n");
    r = qvusers("globals");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "clubHouseFlag 0\npreAssessment 0\nlevels 0 0 0 0 0\n");
}

TEST_F(QvusersTest, RefusesBadArgumentsBeforeRunningAny)
{
    // A command missing its argument or with a bad one stops the list whole.
    for (const std::string args : {"", "list bogus", "list birthday", "list birthday 13/01"}) {
        SCOPED_TRACE(args);
        const ToolResult r = qvusers(args);
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(runTool("qvusers", "'" + install.root / "none" + "' list").exitCode, 2);
    EXPECT_TRUE(std::filesystem::is_empty(install.root / "Quill/Users"));
}

TEST_F(QvusersTest, TheDemoSeedsPlayers)
{
    struct Row {
        const char* seed;
        const char* out;
    };
    const Row rows[] = {
        {"returning", "1 Anna 03/14/00\n2 Otto 00/00/00\nnew 3\n"},
        // Otto removed: his number is not given again.
        {"finale", "1 Anna 03/14/00\n3 Cleo 09/02/00\nnew 4\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seed);
        std::filesystem::remove_all(install.root / "Quill/Users");
        std::filesystem::copy(std::string(QV_BINARY_DIR) + "/demo/seeds/" + row.seed + "/users",
                              install.root / "Quill/Users");
        const ToolResult r = qvusers("list signin Dana");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.out, row.out);
    }
}

TEST_F(QvusersTest, APlayerAddedHereIsListedByThePlugin)
{
    install.writeRegistry("C:\\Quill\\");
    ASSERT_EQ(qvusers("signin Zoe birthday 03/14 signin Bob").exitCode, 0);
    const ToolResult r = runTool("qvplug", "'" + qvpwtest::kPluginPath + "' 2 3:0 3:1");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "0\t2\n0\tZoe\n0\tBob\n");
}

} // namespace
