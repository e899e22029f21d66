// qvusers run as a user runs it over an install folder on drive C: its
// commands one after another, changes it could not make, bad arguments,
// and a player it adds read by the preschool program's plug-in through
// qvplug.
#include "tests/qvpw/qvpw_fixture.h"
#include "tests/support/tool_run.h"

#include "tests/host/temp_folder.h"

#include "formats/variables_file.h"
#include "tools/lib/variables_writer.h"
#include "tests/support/held_elsewhere.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // A name is matched as the sign-in screen matches it: case and
    // trailing blanks aside.
    ToolResult r =
        qvusers("list signin Zoe birthday 03/14 signin anna signin Bob signin Zoe signin ZOE signin 'zoe  ' list");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "new 1\nnew 2\nnew 3\nexisting 1\nexisting 1\nexisting 1\n"
                     "3 Bob 00/00/00\n1 Zoe 03/14/00\n2 anna 00/00/00\n");
    // The same name removes the player the sign-in signs in.
    r = qvusers("remove 'ANNA ' remove anna list");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "removed 2\nnone\n3 Bob 00/00/00\n1 Zoe 03/14/00\n");
    // The current player of the flags gets the birthday in a run of its own.
    r = qvusers("birthday 12/01 list");
    EXPECT_EQ(r.out, "3 Bob 00/00/00\n1 Zoe 12/01/00\n");
    r = qvusers("globals");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "clubHouseFlag 0\npreAssessment 0\nlevels 0 0 0 0 0\n");
    // A name longer than the list shows is removed by the whole of it.
    r = qvusers("signin 'Christabel Quill' remove 'Christabel Quill' list");
    EXPECT_EQ(r.out, "new 4\nremoved 4\n3 Bob 00/00/00\n1 Zoe 12/01/00\n");
}

// Another program holds the players' lock past the wait (a short one):
// each change is said on stderr, naming the file, with exit code 3, and
// nothing is printed that the files do not hold, the current child's
// sign-in included (the files name her already, but the flags she would
// use up are not); let go, the same commands work and no number is given
// twice.
TEST_F(QvusersTest, AChangeItCouldNotMakeIsSaidAndEndsWith3)
{
    ASSERT_EQ(qvusers("signin Anna signin Otto signin Ida").out, "new 1\nnew 2\nnew 3\n");
    const std::string users = install.root / "Quill/Users";
    // The tool made the file: its name is the programs' own, lower case.
    const std::string before = hosttest::readText(users + "/users.dat");
    ASSERT_FALSE(before.empty());
    std::optional<testsupport::HeldElsewhere> held(std::in_place, users);
    ASSERT_TRUE(held->held());
    for (const std::string command : {"signin Ida", "signin Bob", "remove Anna"}) {
        SCOPED_TRACE(command);
        const std::string errors = install.root / "errors.txt";
        const ToolResult r = testsupport::commandOutput(testsupport::toolCommand("qvusers") +
                                                        " --host-players-lock-wait=100 '" + install.root / "Quill" +
                                                        "' " + command + " 2>'" + errors + "'");
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.out, "");
        const std::string said = hosttest::readText(errors);
        EXPECT_EQ(said.rfind("qvusers: " + users + "/users.dat could not be saved: ", 0), 0u) << said;
        EXPECT_EQ(hosttest::readText(users + "/users.dat"), before);
    }
    held.reset();
    const ToolResult r = qvusers("signin Bob remove Anna list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "new 4\nremoved 1\n4 Bob 00/00/00\n3 Ida 00/00/00\n2 Otto 00/00/00\n");
}

// What cannot be done is said as what it is: no free number (4), no such
// player (1), a players' file there that cannot be read (5, nothing
// changed: a folder, a FIFO, a link that loops or leads out of the drive's
// folder in its place, named as itself, with why, in the event log too),
// a removed player's file that cannot be deleted (3), each its own words;
// a roster lost while the records stay gives none of their numbers again.
TEST_F(QvusersTest, ReasonsAreSaidAsTheyAre)
{
    const std::string users = install.root / "Quill/Users";
    const hosttest::TempFolder outside;
    hosttest::writeText(outside / "GLOBALS.DAT", "");
    std::vector<tools::VariableRecord> full = {{"totalUsers", "0"}, {"currentUser", "0"}, {"newUserID", "1"}};
    for (int i = 0; full.size() < 109; ++i)
        full.push_back({"junk" + std::to_string(i), "x"});
    const std::vector<tools::VariableRecord> anna = {
        {"totalUsers", "1"}, {"currentUser", "user1"}, {"newUserID", "2"}, {"user1", "Anna"}};
    const auto folderFor = [&users](const char* name) {
        return [&users, name] {
            std::filesystem::remove(users + "/" + name);
            std::filesystem::create_directory(users + "/" + name);
        };
    };
    struct Row {
        const char* what;
        std::vector<tools::VariableRecord> roster;
        const char* commands;
        int exitCode;
        std::string said;
        std::string out;
        std::function<void()> prepare;
    };
    const Row rows[] = {
        {"a full roster", full, "signin Dana", 4,
         "qvusers: " + users + "/USERS.DAT has no free number or record: Dana was not added\n", "", nullptr},
        {"a current player removed from the roster meanwhile",
         {{"totalUsers", "0"}, {"currentUser", "0"}, {"newUserID", "4"}}, "birthday 03/14", 1,
         "qvusers: no current player: user3 is not on the player list\n", "", nullptr},
        {"a folder in USERS.DAT's place", anna, "remove Anna", 5,
         "qvusers: " + users + "/USERS.DAT could not be read (Is a directory): the player was not removed\n", "",
         folderFor("USERS.DAT")},
        {"a folder in GLOBALS.DAT's place", anna, "list globals", 5,
         "qvusers: " + users + "/GLOBALS.DAT could not be read (Is a directory): the flags were not read\n",
         "1 Anna -\n", folderFor("GLOBALS.DAT")},
        {"USERS.DAT a link to itself", anna, "signin Dana", 5,
         "qvusers: " + users + "/USERS.DAT could not be read (Too many levels of symbolic links): the sign-in was not "
                               "made\n",
         "",
         [&users] {
             std::filesystem::remove(users + "/USERS.DAT");
             std::filesystem::create_symlink("USERS.DAT", users + "/USERS.DAT");
         }},
        {"a FIFO in USERS.DAT's place", anna, "list", 5,
         "qvusers: " + users + "/USERS.DAT could not be read (not a plain file): no player is listed\n", "",
         [&users] {
             std::filesystem::remove(users + "/USERS.DAT");
             ::mkfifo((users + "/USERS.DAT").c_str(), 0644);
         }},
        // Refused where it lies, not taken for a folder without the files.
        {"GLOBALS.DAT a link out of the drive's folder", anna, "signin Dana", 5,
         "qvusers: " + users + "/GLOBALS.DAT could not be read (a symbolic link out of its drive's folder): the "
                               "sign-in was not made\n",
         "",
         [&users, &outside] {
             std::filesystem::remove(users + "/GLOBALS.DAT");
             std::filesystem::create_symlink(outside / "GLOBALS.DAT", users + "/GLOBALS.DAT");
         }},
        // Off the list, while a file of hers stays: said.
        {"a folder in user1.dat's place", anna, "remove anna", 3,
         "qvusers: " + users + "/user1.dat could not be deleted (Is a directory): the player is off the list, her "
                               "files are kept\n",
         "removed 1\n", [&users] { std::filesystem::create_directory(users + "/user1.dat"); }},
        {"the roster lost, Anna's record there", anna, "signin Zed", 0, "", "new 2\n",
         [&users] {
             std::filesystem::remove(users + "/USERS.DAT");
             hosttest::writeText(users + "/user1GP.DAT", "Anna's record");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(users);
        std::filesystem::create_directories(users);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(row.roster, 109, bytes, error)) << error;
        hosttest::writeText(users + "/USERS.DAT", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(tools::writeVariables({{"currentUser", "user3"}}, 100, bytes, error)) << error;
        hosttest::writeText(users + "/GLOBALS.DAT", std::string(bytes.begin(), bytes.end()));
        if (row.prepare)
            row.prepare();
        const std::string errors = install.root / "errors.txt";
        const std::string events = install.root / "events.log";
        std::filesystem::remove(events);
        const ToolResult r = testsupport::commandOutput(
            testsupport::toolCommand("qvusers") + " --host-event-log='" + events + "' '" + install.root / "Quill" +
            "' " + row.commands + " 2>'" + errors + "'");
        EXPECT_EQ(r.exitCode, row.exitCode);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(hosttest::readText(errors), row.said);
        // A file that cannot be read is logged with why.
        if (row.exitCode == 5) {
            const size_t from = row.said.find(" (") + 2;
            const std::string reason = row.said.substr(from, row.said.find("): ") - from);
            EXPECT_NE(hosttest::readText(events).find(": " + reason + "\n"), std::string::npos)
                << hosttest::readText(events);
        }
    }
}

// A folder in the lock file's place, before any players' file is there
// and with a roster: every change is refused, said with a remedy that
// mends it as printed; the next change is made.
TEST_F(QvusersTest, ALockFileThatIsAFolderIsSaidWithARemedyThatMendsIt)
{
    const std::string users = install.root / "Quill/Users";
    const std::string errors = install.root / "errors.txt";
    for (const bool roster : {false, true}) {
        SCOPED_TRACE(roster ? "a roster" : "no players' file yet");
        std::filesystem::remove_all(users);
        std::filesystem::create_directories(users);
        if (roster) {
            ASSERT_EQ(qvusers("signin Anna").out, "new 1\n");
            std::filesystem::remove(users + "/.players.lock");
        }
        std::filesystem::create_directory(users + "/.players.lock");
        hosttest::writeText(users + "/.players.lock/left", "");
        const ToolResult r = testsupport::commandOutput(testsupport::toolCommand("qvusers") + " '" +
                                                        install.root / "Quill" + "' signin Zoe 2>'" + errors + "'");
        EXPECT_EQ(r.exitCode, 3);
        const std::string said = hosttest::readText(errors);
        const std::string remedy = "remove it: ";
        const size_t at = said.find(remedy);
        ASSERT_NE(at, std::string::npos) << said;
        const std::string command = said.substr(at + remedy.size(), said.find('\n', at) - at - remedy.size());
        EXPECT_EQ(command, "rm -rf '" + users + "/.players.lock'");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(qvusers("signin Zoe").out, roster ? "new 2\n" : "new 1\n");
    }
}

// A users folder its account cannot list: the spelling of a file in it is
// unknown, so the roster and the flags are named as the suite names them,
// whatever their spelling on disk, with the folder as the reason; nothing
// is changed.
TEST_F(QvusersTest, AFolderThatCannotBeListedIsSaidWithTheFileAsTheSuiteNamesIt)
{
    const std::string users = install.root / "Quill/Users";
    ASSERT_EQ(qvusers("signin Anna").out, "new 1\n");
    // The account that runs it passes through to the folder.
    for (const std::string& folder : {install.root.path(), install.root / "Quill"})
        ::chmod(folder.c_str(), 0755);
    const struct {
        const char* roster;  // its spelling on disk
        const char* command;
        const char* said;
    } rows[] = {
        {"USERS.DAT", "list", "USERS.DAT could not be read (its folder cannot be listed: Permission denied): no player is "
                              "listed"},
        {"users.dat", "signin Ben", "USERS.DAT could not be read (its folder cannot be listed: Permission denied): the "
                                    "sign-in was not made"},
        {"USERS.DAT", "globals", "GLOBALS.DAT could not be read (its folder cannot be listed: Permission denied): the "
                                 "flags were not read"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.roster) + " " + row.command);
        ::chmod(users.c_str(), 0755);
        for (const auto& entry : std::filesystem::directory_iterator(users))
            if (entry.path().filename() == "users.dat" || entry.path().filename() == "USERS.DAT")
                std::filesystem::rename(entry.path(), users + "/" + row.roster);
        const std::string before = hosttest::readText(users + "/" + row.roster);
        ::chmod(users.c_str(), 0);
        const ToolResult r = testsupport::commandOutputWithoutRoot(testsupport::toolCommand("qvusers") + " '" +
                                                                   install.root / "Quill" + "' " + row.command + " 2>&1");
        ::chmod(users.c_str(), 0755);
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_EQ(r.out, "qvusers: " + users + "/" + row.said + "\n");
        EXPECT_EQ(hosttest::readText(users + "/" + row.roster), before);
    }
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
