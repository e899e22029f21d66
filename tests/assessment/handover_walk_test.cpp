// Whose record the pre-assessment's levels reach, on the demo install with
// the seed "family" (ten children who have played the preschool program):
// the pre-assessment is killed at each moment a child may leave it (after
// adding a child, after the landing, on the confirmation) or ends by the
// confirmation's first button, with USERS.DAT unwritable or no preschool
// program to start; then the preschool program runs for the child the
// roster names. No other child's record changes, and the levels reach a
// record only through the first button. A full name picker refuses a new
// name on screen and picks nobody.
#include "tests/assessment/demowalk.h"
#include "tests/support/child_status.h"

#include "formats/user_info.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using assessmenttest::capturesDiffer;
using assessmenttest::demoFile;
using assessmenttest::demoWalkSettings;
using assessmenttest::fileBytes;
using assessmenttest::ProgramFolder;
using assessmenttest::RunResult;
using assessmenttest::runDemoWalk;
using Lines = std::vector<std::string>;
using Records = std::map<std::string, std::vector<uint8_t>>;

const char* const kUsers = "demo/c/install/users/";

// The picker: "kai" typed and Enter adds Kai; Esc, back to the title and
// "play" at 8700.
const std::string kAddKai = "at 2000 click 400 400\nat 3500 click 70 40\n"
                            "at 5000 key k\nat 5100 key a\nat 5200 key i\nat 5400 key Enter\n";
const std::string kToTheGame = "at 5800 key Esc\nat 7200 click 570 420\nat 8700 click 80 400\n";
// The horn pressed every half second until the game is surely over; the
// confirmation stands by 170 s.
std::string hornUntilTheEnd()
{
    std::string out;
    for (int t = 18000; t <= 150000; t += 500)
        out += "at " + std::to_string(t) + " click 590 420\n";
    return out;
}
// The game left through its exit dialog at once: the confirmation by 22 s.
const std::string kLeaveTheGame = "at 18200 click 60 450\nat 20200 click 250 240\nat 22200 capture confirmation\n";
const std::string kFirstButton = "at 23000 click 180 420\n";

// The progress records of the install's users folder, by file name.
Records progressRecords(const ProgramFolder& folder)
{
    Records out;
    for (const auto& entry : fs::directory_iterator(folder.path(kUsers))) {
        const std::string name = entry.path().filename().string();
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (upper.size() > 6 && upper.compare(upper.size() - 6, 6, "GP.DAT") == 0)
            out[name] = fileBytes(folder, kUsers + name);
    }
    return out;
}

std::string rosterValue(const ProgramFolder& folder, const std::string& key)
{
    return std::string(demoFile(folder, "USERS.DAT", tools::kUsersFileSlots).valueOf(key));
}

std::string resultsValue(const ProgramFolder& folder, const std::string& key)
{
    return std::string(demoFile(folder, "GLOBALS.DAT", tools::kGlobalsFileSlots).valueOf(key));
}

// The preschool program started on the install, as the demo command starts
// it, for the child the roster names: it signs the child in, is closed and
// the quit confirmed.
void runPreschool(const ProgramFolder& folder)
{
    hosttest::writeText(folder.path("preschool.txt"), "at 3000 close\nafter 1000 key y\n");
    const std::string command = "cd '" + folder.path("demo/c/install") + "' && . '" + folder.path("demo/demo.env") +
                                "' && XDG_RUNTIME_DIR='" + folder.path("") +
                                "' QVHOST_DISPLAY=headless QVHOST_CLOCK=virtual QVHOST_STARTS=log QVHOST_TIMELINE='" +
                                folder.path("preschool.txt") + "' QVHOST_EVENT_LOG='" + folder.path("preschool.log") +
                                "' '" + QV_BINARY_DIR + "/programs/QVPW32' >/dev/null 2>&1";
    EXPECT_EQ(testsupport::runCommand("bash -c \"" + command + "\""), 0);
}

// Starts the walk and kills the program (SIGKILL) once `reached` holds:
// true when the kill ended it, false when it ended before.
bool killWhen(const ProgramFolder& folder, const std::vector<std::string>& settings,
              const std::function<bool()>& reached)
{
    const std::string command = folder.command(settings);
    std::vector<std::string> args = {"/bin/sh", "-c", command};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 120000 && !reached(); ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (ended)
        return false;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool logHolds(const ProgramFolder& folder, const std::string& text)
{
    return hosttest::readText(folder.path("log.txt")).find(text) != std::string::npos;
}

// The seed's ten records stay as they were; Kai's record (player 11) holds
// the pre-assessment's levels or none.
void expectOnlyKaiGotLevels(const ProgramFolder& folder, const Records& before, bool levels)
{
    Records after = progressRecords(folder);
    // The preschool program names a new record "user11GP.dat".
    auto kai = after.find("user11GP.DAT");
    if (kai == after.end())
        kai = after.find("user11GP.dat");
    if (levels || kai != after.end()) {
        ASSERT_NE(kai, after.end());
        const formats::USER_INFO record = formats::readUserInfo({kai->second.data(), kai->second.size()});
        EXPECT_EQ(record.zntOn, levels ? 1 : 0);
        after.erase(kai);
    }
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(after[name] == bytes) << name << " changed";
}

TEST(HandoverWalkTest, AKillAtEveryMomentLeavesTheLevelsToNoOtherChild)
{
    struct Row {
        const char* moment;
        std::string timeline;
        bool kill;
        // When to kill: a line of the event log, or (empty) the results
        // written at the landing.
        const char* killAt;
        bool landed;      // the levels are in GLOBALS.DAT
        bool kaiLevels;   // Kai's record takes them
    };
    const std::string game = kAddKai + kToTheGame + hornUntilTheEnd() + "at 170000 capture confirmation\n";
    const Row rows[] = {
        {"after Kai was added", kAddKai + "at 5600 capture added\n", true, "added.png", false, false},
        {"after the landing", game, true, "", true, false},
        {"on the confirmation", game, true, "confirmation.png", true, false},
        {"the first button, in order", game + "at 171000 click 180 420\n", false, "", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.moment);
        ProgramFolder folder;
        hosttest::writeText(folder.path("walk.txt"), row.timeline);
        const std::vector<std::string> settings =
            demoWalkSettings(folder, folder.path("walk.txt"), "3600000", "family", nullptr);
        const Records before = progressRecords(folder);
        const std::vector<uint8_t> globals = fileBytes(folder, std::string(kUsers) + "GLOBALS.DAT");
        if (row.kill) {
            ASSERT_TRUE(killWhen(folder, settings, [&] {
                return *row.killAt ? logHolds(folder, row.killAt)
                                   : fileBytes(folder, std::string(kUsers) + "GLOBALS.DAT") != globals;
            }));
        } else {
            const RunResult r = folder.run(settings);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.of("program-start").size(), 1u);
        }
        // The roster named Kai before any results existed.
        EXPECT_EQ(rosterValue(folder, "user11"), "Kai");
        EXPECT_EQ(rosterValue(folder, "currentUser"), "user11");
        EXPECT_EQ(rosterValue(folder, "newUserID"), "12");
        EXPECT_EQ(resultsValue(folder, "preAssessment"), row.kaiLevels ? "1" : "empty");
        EXPECT_EQ(resultsValue(folder, "act1") != "empty", row.landed);

        runPreschool(folder);
        expectOnlyKaiGotLevels(folder, before, row.kaiLevels);
        EXPECT_EQ(resultsValue(folder, "preAssessment"), "empty");
    }
}

// The roster cannot take Kai: said at once, Kai is not added, and the
// first button hands the levels to nobody, though the roster names Maya.
TEST(HandoverWalkTest, TheFirstButtonKeepsNoLevelsForAChildTheRosterCouldNotTake)
{
    ProgramFolder folder;
    hosttest::writeText(folder.path("walk.txt"), kAddKai + kToTheGame + kLeaveTheGame + kFirstButton);
    const std::vector<std::string> settings =
        demoWalkSettings(folder, folder.path("walk.txt"), "60000", "family", nullptr);
    const std::string users = folder.path(std::string(kUsers) + "USERS.DAT");
    ::chmod(users.c_str(), 0444);
    // Root writes any file: the program then runs as nobody, in folders
    // nobody may write.
    if (::geteuid() == 0) {
        folder.runAs("setpriv --reuid=65534 --regid=65534 --clear-groups");
        for (const auto& entry : fs::recursive_directory_iterator(folder.path("")))
            if (entry.path() != users)
                fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_write |
                                                  (entry.is_directory() ? fs::perms::others_exec : fs::perms::none),
                                fs::perm_options::add);
        fs::permissions(folder.path(""), fs::perms::others_all, fs::perm_options::add);
    }
    const std::vector<uint8_t> roster = fileBytes(folder, std::string(kUsers) + "USERS.DAT");
    const Records before = progressRecords(folder);
    const RunResult r = folder.run(settings);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.of("message-box"), Lines{"\"Quillmoor Pre-assessment\" \"Unable to save USERS\\\\USERS.DAT\" pressed 1 -> 1"});
    EXPECT_NE(r.trace.find("not added Kai\n"), std::string::npos) << r.trace;
    EXPECT_NE(r.trace.find("all done\nlevels unsaved\n"), std::string::npos) << r.trace;
    EXPECT_EQ(r.of("program-start").size(), 1u);
    EXPECT_TRUE(fileBytes(folder, std::string(kUsers) + "USERS.DAT") == roster);
    EXPECT_EQ(resultsValue(folder, "preAssessment"), "empty");

    runPreschool(folder);
    expectOnlyKaiGotLevels(folder, before, false);
}

// No preschool program to start after the first button: the levels are
// emptied again before the alert, which says so.
TEST(HandoverWalkTest, AFirstButtonWithNoProgramToStartKeepsNoLevels)
{
    ProgramFolder folder;
    fs::remove(folder.path("programs/QVPW32"));
    hosttest::writeText(folder.path("walk.txt"), kAddKai + kToTheGame + kLeaveTheGame + kFirstButton);
    const std::vector<std::string> settings =
        demoWalkSettings(folder, folder.path("walk.txt"), "60000", "family", nullptr);
    const Records before = progressRecords(folder);
    const RunResult r = folder.run(settings);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.of("program-start-failed"), Lines{"QVPW32.exe not-found"});
    EXPECT_EQ(r.of("message-box"),
              Lines{"\"Alert\" \"Unable to launch QVPW32.exe. The levels were not kept.\" pressed 1 -> 1"});
    EXPECT_EQ(rosterValue(folder, "currentUser"), "user11");
    EXPECT_EQ(resultsValue(folder, "preAssessment"), "empty");

    runPreschool(folder);
    expectOnlyKaiGotLevels(folder, before, false);
}

// 99 players: "zed" is refused as it is typed, said below the list, and
// the Enter that follows picks nobody; Down and Enter then pick the
// child's choice.
TEST(HandoverWalkTest, ANewNameOnAFullListIsRefusedOnScreenAndPicksNobody)
{
    ProgramFolder folder;
    hosttest::writeText(folder.path("walk.txt"),
                        "at 2000 click 400 400\nat 3500 click 70 40\nat 5000 capture full\n"
                        "at 5100 key z\nat 5200 key e\nat 5300 key d\nat 5500 capture refused\n"
                        "at 5600 key Enter\nat 5800 key Down\nat 5900 key Enter\n"
                        "at 6500 key Esc\nat 8000 click 570 420\nat 9500 close\n");
    const RunResult r = runDemoWalk(folder, folder.path("walk.txt"), "30000", "family", [](const std::string& demo) {
        std::vector<tools::VariableRecord> records = {
            {"totalUsers", "99"}, {"currentUser", "user1"}, {"newUserID", "100"}};
        for (int n = 1; n <= 99; ++n) {
            char name[8];
            std::snprintf(name, sizeof name, "Kid%03d", n);
            records.push_back({"user" + std::to_string(n), name});
        }
        assessmenttest::writeDemoFile(demo, "USERS.DAT", records, tools::kUsersFileSlots);
    });
    EXPECT_EQ(r.exitCode, 0);
    Lines picks;
    size_t refusals = 0;
    for (const std::string& line : hosttest::splitLines(r.trace)) {
        refusals += line == "list full";
        if (line.rfind("picked ", 0) == 0 || line.rfind("new player", 0) == 0 || line.rfind("not ", 0) == 0)
            picks.push_back(line);
    }
    // Three letters and the Enter after them.
    EXPECT_EQ(refusals, 4u) << r.trace;
    EXPECT_EQ(picks, Lines{"picked Kid002"});
    EXPECT_GT(capturesDiffer(folder, "full", "refused", {0, 320, 640, 370}), 0);
    EXPECT_EQ(rosterValue(folder, "currentUser"), "user2");
    EXPECT_EQ(rosterValue(folder, "totalUsers"), "99");
}

} // namespace
