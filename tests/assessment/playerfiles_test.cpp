// The results file: where begin puts the recording, what record and end
// write, whether the file holds it, and where the finish clears the mark
// (also at the end of a run whose recording nobody kept).
#include "formats/players.h"
#include "host/system/eventlog.h"
#include "tests/assessment/resultsfixture.h"
#include "tests/support/tool_run.h"
#include "tools/lib/player_record_writer.h"
#include "tests/support/unprivileged.h"

#include <sys/stat.h>

#include <cstdlib>
#include <set>

namespace {

namespace fs = std::filesystem;
using assessmenttest::Keys;
using PlayerFilesTest = assessmenttest::ResultsTest;

const std::vector<std::string> kKeys{"preAssessment", "act1", "act2", "act9", "act12"};

TEST_F(PlayerFilesTest, BeginRecordEndWriteTheFileThatTakesTheMark)
{
    struct Case {
        const char* name;
        bool installUsers;  // the install folder has its users folder
        Keys install, current;
    };
    const Keys untouched{{"preAssessment", "empty"}, {"act1", "3"}, {"act2", "empty"}, {"act9", "2"}, {"act12", "2"}};
    // The levels wait for no child until the confirmation keeps them.
    const Keys recorded{{"preAssessment", "empty"}, {"act1", "2"}, {"act2", "empty"}, {"act9", "empty"}, {"act12", "2"}};
    const Case cases[] = {
        // A level of activity 12 from an earlier run stays.
        {"the install folder takes it", true, recorded, {}},
        {"no users folder there", false, {}, recorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "d/users");
        if (c.installUsers)
            results("d", {{"act1", "3"}, {"act9", "2"}, {"act12", "2"}});
        results("c", {{"act1", "3"}, {"act9", "2"}, {"act12", "2"}});
        resetPaths();
        resetPlayerFiles();
        EXPECT_EQ(installPath(), "D:\\");
        installedAt("D:\\\\elsewhere");
        beginResults();
        recordResult(1, 2);
        endResults();
        if (c.installUsers) {
            EXPECT_EQ(read("d", kKeys), c.install);
            EXPECT_EQ(read("c", kKeys), untouched);
            EXPECT_EQ(installPath(), "D:\\");
        } else {
            EXPECT_EQ(read("c", kKeys), c.current);
            EXPECT_FALSE(fs::exists(file("d")));
            // The install path is read again on its next request.
            EXPECT_EQ(installPath(), "D:\\elsewhere\\");
        }
        installedAt("D:\\\\");
    }
}

TEST_F(PlayerFilesTest, AReadOnlyInstallFileSendsTheRecordingToTheCurrentFolder)
{
    results("d", {{"act1", "3"}});
    const std::string install = file("d");
    ::chmod(install.c_str(), 0444);
    fs::create_directories(folder_ / "c/users");
    for (const char* path : {"", "/c", "/c/users", "/d", "/d/users"})
        ::chmod((folder_.path() + path).c_str(), 0777);
    EXPECT_EXIT(
        {
            if (!testsupport::dropRootRights())
                std::_Exit(2);
            beginResults();
            recordResult(1, 3);
            endResults();
            finishAssessment();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(read("d", {"preAssessment", "act1"}), (Keys{{"preAssessment", "empty"}, {"act1", "3"}}));
    EXPECT_EQ(read("c", {"preAssessment", "act1"}), (Keys{{"preAssessment", "empty"}, {"act1", "3"}}));
    ::chmod(install.c_str(), 0644);
}

TEST_F(PlayerFilesTest, ARecordingIsKeptOnlyWhereAFileHoldsItWhole)
{
    // A results file whose every record holds another key.
    std::vector<tools::VariableRecord> full;
    for (int i = 0; i < tools::kGlobalsFileSlots; ++i)
        full.push_back({"key" + std::to_string(i), "x"});
    struct Case {
        const char* name;
        bool installFull, currentFull;
        bool kept;
        const char* where;  // the file holding the recording, "" none
    };
    const Case cases[] = {
        {"room in the install folder", false, false, true, "d"},
        {"the install file full", true, false, true, "c"},
        {"both full", true, true, false, ""},
    };
    const Keys recorded{{"preAssessment", "empty"}, {"act1", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results("d", c.installFull ? full : std::vector<tools::VariableRecord>{});
        results("c", c.currentFull ? full : std::vector<tools::VariableRecord>{});
        resetPaths();
        resetPlayerFiles();
        EXPECT_FALSE(resultsKept());
        beginResults();
        recordResult(1, 2);
        endResults();
        EXPECT_EQ(resultsKept(), c.kept);
        for (const char* where : {"d", "c"}) {
            if (std::string(where) == c.where)
                EXPECT_EQ(read(where, {"preAssessment", "act1"}), recorded) << where;
            else
                EXPECT_NE(read(where, {"preAssessment", "act1"}), recorded) << where;
        }
    }
}

TEST_F(PlayerFilesTest, OnlyTheKeptRecordingOutlastsTheRun)
{
    struct Case {
        const char* name;
        void (*decide)();  // null: nothing decided before the end
        const char* preAssessment;
    };
    const Case cases[] = {
        {"kept", [] { EXPECT_TRUE(keepResults()); }, "1"},
        {"finished", &finishAssessment, "empty"},
        {"left undecided", nullptr, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results("d", {});
        ASSERT_TRUE(tools::writePlayerRecord(folder_ / "d/users/user1GP.DAT", tools::newPlayerRecord()));
        resetPlayerFiles();
        startWithAnn();
        beginResults();
        recordResult(2, 3);
        endResults();
        if (c.decide)
            c.decide();
        // Every way the program ends.
        finishResultsNotKept();
        EXPECT_EQ(read("d", {"preAssessment", "act2"}), (Keys{{"preAssessment", c.preAssessment}, {"act2", "3"}}));
        // Kept results name their child and the record they were made for,
        // the one beside them.
        if (std::string(c.preAssessment) == "1") {
            EXPECT_EQ(read("d", {"preAssessmentUser"}).at("preAssessmentUser"), "user1");
            const std::string stamp = read("d", {"preAssessmentRecord"}).at("preAssessmentRecord");
            EXPECT_EQ(stamp, formats::playerRecordStamp(host::openFile, "D:\\users\\user1GP.DAT"));
            EXPECT_NE(stamp, "none");
        }
    }
    // Without a recording in the run nothing is touched.
    results("d", {{"preAssessment", "1"}, {"act1", "3"}});
    resetPlayerFiles();
    finishResultsNotKept();
    EXPECT_EQ(read("d", {"preAssessment"}), (Keys{{"preAssessment", "1"}}));
}

// The launcher (qvusers) adds and signs in children while the
// pre-assessment runs: none is lost, and the results wait only when the
// roster still names the child they were made for.
TEST_F(PlayerFilesTest, AnotherProgramsSignInsAndAddsDuringARun)
{
    if (!testsupport::toolBuilt("qvusers"))
        GTEST_SKIP() << "qvusers not built";
    const hosttest::ScopedEnv driveC{"QVHOST_DRIVE_C", (folder_ / "c").c_str()};
    struct Case {
        const char* name;
        const char* pick;    // chosen in this run; null none
        const char* before;  // the launcher's commands before the pick
        const char* after;   // and after the game
        const char* child;   // whose results wait; "" none
    };
    const Case cases[] = {
        {"no pick, nothing else", nullptr, "", "", "user1"},
        {"no pick, another child signed in", nullptr, "", "signin Iris", ""},
        {"no pick, another added, Ann signed in again", nullptr, "", "signin Iris signin Ann", "user1"},
        {"Zoe picked, then Zed signed in elsewhere", "Zoe", "", "signin Zed", ""},
        {"Zed added elsewhere, then Zoe picked", "Zoe", "signin Zed", "", "user3"},
    };
    const auto launcher = [this](const std::string& commands) {
        if (!commands.empty()) {
            EXPECT_EQ(testsupport::runTool("qvusers", "'" + folder_ / "c" + "' " + commands).exitCode, 0);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results("d", {});
        resetPlayerFiles();
        startWithAnn();
        roster::open();
        launcher(c.before);
        if (c.pick) {
            EXPECT_EQ(roster::addOrSelect(c.pick).what, roster::Added::added);
        }
        beginResults();
        recordResult(1, 2);
        endResults();
        launcher(c.after);
        EXPECT_EQ(keepResults(), *c.child != 0);
        finishResultsNotKept();
        roster::close();
        EXPECT_EQ(read("d", {"preAssessment"}).at("preAssessment"), *c.child ? "1" : "empty");
        if (*c.child) {
            EXPECT_EQ(read("d", {"preAssessmentUser"}).at("preAssessmentUser"), c.child);
        }
        // Every child of either program is on the roster, each once.
        std::set<std::string> names;
        roster::open();
        roster::setScanPosition(1);
        while (const auto player = roster::nextPlayer())
            EXPECT_TRUE(names.insert(player->name).second) << player->name;
        std::set<std::string> expected{"Ann"};
        for (const char* name : {"Iris", "Zed", "Zoe"})
            if (std::string(c.before).find(name) != std::string::npos ||
                std::string(c.after).find(name) != std::string::npos || (c.pick && std::string(c.pick) == name))
                expected.insert(name);
        EXPECT_EQ(names, expected);
        roster::close();
    }
}

// Ann removed (the launcher's removal, qvusers remove) while the
// pre-assessment plays for her, before its results file's first open or
// after the game, or her number another child's since: no results are
// kept for her (none waits for the child her number goes to), the log
// says why, and she is told nothing.
TEST_F(PlayerFilesTest, AChildRemovedWhileSheIsAssessedHasNoResultsKept)
{
    struct Case {
        const char* name;
        bool removed;
        bool afterOpen;
        bool numberReused;
    };
    const Case cases[] = {
        {"still on the roster", false, false, false},
        {"removed before the results file's first open", true, false, false},
        {"removed after the game", true, true, false},
        {"removed, her number another child's, signed in", true, true, true},
    };
    const std::string events = folder_ / "events.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results("d", {});
        resetPlayerFiles();
        startWithAnn();
        std::filesystem::remove(events);
        host::openEventLog(events);
        const auto removeAnn = [] {
            EXPECT_EQ(host::removePlayer(roster::files(), 1, "Ann", std::string::npos).outcome,
                      host::RosterOutcome::Done);
        };
        if (c.removed && !c.afterOpen)
            removeAnn();
        beginResults();
        recordResult(1, 2);
        endResults();
        if (c.removed && c.afterOpen)
            removeAnn();
        if (c.numberReused)
            writeRoster({{"totalUsers", "1"}, {"currentUser", "user1"}, {"newUserID", "2"}, {"user1", "Zed"}});
        EXPECT_EQ(keepResults(), !c.removed);
        EXPECT_EQ(resultsChildGone(), c.removed);
        finishResultsNotKept();
        host::openEventLog("");
        EXPECT_EQ(read("d", {"preAssessment"}).at("preAssessment"), c.removed ? "empty" : "1");
        EXPECT_EQ(hosttest::readText(events).find(": user1 is not on the roster\n") != std::string::npos, c.removed)
            << hosttest::readText(events);
    }
}

TEST_F(PlayerFilesTest, RecordAndEndWithoutBeginDoNothing)
{
    results("d", {{"act1", "3"}});
    recordResult(1, 2);
    endResults();
    EXPECT_EQ(read("d", {"preAssessment", "act1"}), (Keys{{"preAssessment", "empty"}, {"act1", "3"}}));
    EXPECT_FALSE(fs::exists(file("c")));
}

TEST_F(PlayerFilesTest, TheFinishClearsTheMark)
{
    struct Case {
        const char* name;
        bool record;                   // begin, record and end in this run
        bool installUsers;
        std::vector<tools::VariableRecord> install;  // before
        Keys installAfter, currentAfter;
    };
    const Case cases[] = {
        // The remembered file, though activity 1 was not recorded.
        {"remembered, no activity 1", true, true, {}, {{"preAssessment", "empty"}, {"act2", "2"}}, {}},
        {"remembered, current folder", true, false, {}, {}, {{"preAssessment", "empty"}, {"act2", "2"}}},
        {"no recording, act1 in the install file", false, true,
         {{"preAssessment", "1"}, {"act2", "3"}, {"act1", "3"}}, {{"preAssessment", "empty"}, {"act2", "3"}}, {}},
        {"no recording, no act1 there", false, true, {{"preAssessment", "1"}, {"act2", "3"}},
         {{"preAssessment", "1"}, {"act2", "3"}}, {{"preAssessment", "empty"}, {"act2", "empty"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "d/users");
        fs::remove_all(folder_ / "c/users");
        fs::create_directories(folder_ / "c/users");
        if (c.installUsers)
            results("d", c.install);
        resetPaths();
        resetPlayerFiles();
        if (c.record) {
            beginResults();
            recordResult(2, 2);
            endResults();
        }
        finishAssessment();
        EXPECT_EQ(read("d", {"preAssessment", "act2"}), c.installAfter);
        EXPECT_EQ(read("c", {"preAssessment", "act2"}), c.currentAfter);
    }
}

} // namespace
