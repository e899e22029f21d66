// qvusers run as a user runs it over an install folder on drive C: its
// commands one after another, changes it could not make, bad arguments,
// and a player it adds read by the preschool program's plug-in through
// qvplug.
#include "tests/qvpw/qvpw_fixture.h"
#include "tests/support/tool_run.h"

#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// Another program holds the players' lock past the wait: each change is
// said on stderr, naming the file, with exit code 3, and nothing is
// printed that the files do not hold; let go, the same commands work and
// no number is given twice.
TEST_F(QvusersTest, AChangeItCouldNotMakeIsSaidAndEndsWith3)
{
    ASSERT_EQ(qvusers("signin Anna signin Otto signin Ida").out, "new 1\nnew 2\nnew 3\n");
    const std::string users = install.root / "Quill/Users";
    // The tool made the file: its name is the programs' own, lower case.
    const std::string before = hosttest::readText(users + "/users.dat");
    ASSERT_FALSE(before.empty());
    const int folder = ::open(users.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    for (const std::string command : {"signin Bob", "remove Anna"}) {
        SCOPED_TRACE(command);
        const std::string errors = install.root / "errors.txt";
        const ToolResult r = testsupport::commandOutput(testsupport::toolCommand("qvusers") + " '" +
                                                        install.root / "Quill" + "' " + command + " 2>'" +
                                                        errors + "'");
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.out, "");
        const std::string said = hosttest::readText(errors);
        EXPECT_EQ(said.rfind("qvusers: " + users + "/users.dat could not be saved: ", 0), 0u) << said;
        EXPECT_EQ(hosttest::readText(users + "/users.dat"), before);
    }
    ::close(folder);
    const ToolResult r = qvusers("signin Bob remove Anna list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "new 4\nremoved 1\n4 Bob 00/00/00\n3 Ida 00/00/00\n2 Otto 00/00/00\n");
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
