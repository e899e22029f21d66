// The roster's operations through the one module every program calls: each
// operation (list, add, sign in, remove) on a users folder in each of the
// conditions a family's folder may be in, with what lies on disk after and
// what is logged; the removal's all-or-nothing, a kill between its saves
// included; and the one rule that picks a child's file among its case
// variants.
#include "host/system/roster.h"

#include "formats/fnv1a.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/safe_save.h"
#include "tests/host/temp_folder.h"
#include "tests/support/unprivileged.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host::RosterOutcome;

// Anna (user1) and Otto (user2); results wait for Anna.
const std::vector<tools::VariableRecord> kRoster = {{"totalUsers", "2"},
                                                    {"currentUser", "user1"},
                                                    {"newUserID", "3"},
                                                    {"user1", std::string("Anna\0" "00/00/00\0", 14)},
                                                    {"user2", std::string("Otto\0" "03/14/00\0", 14)}};
const std::vector<tools::VariableRecord> kGlobals = {
    {"currentUser", "user1"}, {"preAssessment", "1"}, {"preAssessmentUser", "user1"}, {"act1", "3"}};
// Anna's files, and files that are not hers.
const std::vector<std::string> kAnnasFiles = {"user1GP.DAT", "user1.dat", "user1P1.DAT"};
const std::vector<std::string> kOtherFiles = {"user2GP.dat", "user10GP.DAT", "user1GP.BAK", "notes.txt"};

std::string outcomeName(RosterOutcome outcome)
{
    switch (outcome) {
    case RosterOutcome::Done:
        return "done";
    case RosterOutcome::Unreadable:
        return "unreadable";
    case RosterOutcome::NotSaved:
        return "not saved";
    case RosterOutcome::NoNumber:
        return "no number";
    case RosterOutcome::NotListed:
        return "not listed";
    }
    return "?";
}

// As a network folder answers a lock asked on a descriptor open for reading.
int wantsWriting(int fd)
{
    return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY ? EBADF : 0;
}

int noModes(host::SafeSaveStep step, int)
{
    return step == host::SafeSaveStep::Mode ? ENOSYS : 0;
}

int diskFull(host::SafeSaveStep, int)
{
    return ENOSPC;
}

// A save of the file whose temporary name holds `what` fails.
std::string refusedFile;
int refuseOne(host::SafeSaveStep step, int fd)
{
    if (step != host::SafeSaveStep::Write || fd < 0)
        return 0;
    char target[512] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return std::string(target, size_t(std::max<ssize_t>(n, 0))).find(refusedFile) != std::string::npos ? ENOSPC : 0;
}

// Killed before GLOBALS.DAT's rename: after the roster is saved.
int killAtGlobals(host::SafeSaveStep step, int)
{
    static int renames = 0;
    if (step == host::SafeSaveStep::Rename && ++renames == 2)
        raise(SIGKILL);
    return 0;
}

class PlayersRosterTest : public ::testing::Test {
public:
    fs::path users() const { return fs::path(folder_.path()) / "users"; }

protected:
    void SetUp() override
    {
        fs::create_directories(users());
        fs::create_directories(folder_ / "run");
        ::chmod((folder_ / "run").c_str(), 0700);
        host::paths().mapDrive('D', folder_.path());
        wait_ = host::setPlayersLockWait(100ms);
        host::openEventLog(folder_ / "events.log");
    }
    void TearDown() override
    {
        host::openEventLog("");
        host::setSafeSaveProbe(nullptr);
        host::setPlayersLockProbe(nullptr);
        host::setPlayersLockWait(wait_);
        host::paths().mapDrive('D', "");
    }

    static host::PlayersFiles files() { return host::playersFilesIn("D:\\users\\"); }

    void write(const char* name, const std::vector<tools::VariableRecord>& records, int32_t slots)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, slots, bytes, error)) << error;
        hosttest::writeText((users() / name).string(), std::string(bytes.begin(), bytes.end()));
    }
    formats::VariablesFile read(const char* name, int32_t slots) const
    {
        const std::string text = hosttest::readText((users() / name).string());
        return formats::VariablesFile::fromBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, slots,
                                                 0);
    }
    // The family's folder: the roster, the results waiting for Anna, her
    // files and others'.
    void family()
    {
        fs::remove_all(users());
        fs::create_directories(users());
        write("USERS.DAT", kRoster, formats::kRosterSlots);
        write("GLOBALS.DAT", kGlobals, formats::kGlobalsSlots);
        for (const auto* names : {&kAnnasFiles, &kOtherFiles})
            for (const std::string& name : *names)
                hosttest::writeText((users() / name).string(), name);
    }
    // Every entry of the users folder with a hash of its bytes.
    std::map<std::string, std::string> onDisk() const
    {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(users()))
            out[entry.path().filename().string()] =
                entry.is_directory() ? "<folder>"
                                     : std::to_string(formats::fnv1a64(hosttest::readText(entry.path().string())));
        return out;
    }
    std::string log() const { return hosttest::readText(folder_ / "events.log"); }

    // Runs op here, or, when `nobody` and this process is root (whose rights
    // no mode stops), in a child without root's rights; its text.
    static std::string run(bool nobody, const std::function<std::string()>& op)
    {
        if (!nobody || ::geteuid() != 0)
            return op();
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            const std::string text = testsupport::dropRootRights() ? op() : "<root rights kept>";
            (void)!::write(out[1], text.data(), text.size());
            std::_Exit(0);
        }
        ::close(out[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return text;
    }
    // The folder open to the user the child becomes.
    void openToAll()
    {
        ::chmod(folder_.path().c_str(), 0777);
        ::chmod(users().c_str(), 0777);
        for (const auto& entry : fs::directory_iterator(users()))
            ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
    }

    hosttest::TempFolder folder_;
    std::chrono::milliseconds wait_{};
};

// Each operation in each condition of the folder: the outcome, and on disk
// either the change whole or nothing changed; what is logged.
TEST_F(PlayersRosterTest, EachOperationInEachConditionOfTheFolder)
{
    struct Condition {
        const char* what;
        std::function<void(PlayersRosterTest&)> prepare;
        bool nobody;
        // Outcomes of list, add, sign in, remove ("read N" for the list:
        // its state and how many players).
        std::vector<std::string> outcomes;
        const char* logged = nullptr;
    };
    const hosttest::ScopedEnv runtime{"XDG_RUNTIME_DIR", (folder_ / "run").c_str()};
    const Condition conditions[] = {
        {"free", [](PlayersRosterTest&) {}, false, {"read 2", "done 3", "done 2", "done 1"}},
        {"USERS.DAT read-only", [](PlayersRosterTest& t) { ::chmod((t.users() / "USERS.DAT").c_str(), 0444); }, true,
         {"read 2", "not saved", "not saved", "not saved"}, "variables-file not written back: D:\\users\\USERS.DAT"},
        {"USERS.DAT unreadable", [](PlayersRosterTest& t) { ::chmod((t.users() / "USERS.DAT").c_str(), 0); }, true,
         {"unreadable", "unreadable", "unreadable", "unreadable"},
         "variables-file not read: D:\\users\\USERS.DAT: Permission denied"},
        {"a folder in GLOBALS.DAT's place",
         [](PlayersRosterTest& t) {
             fs::remove(t.users() / "GLOBALS.DAT");
             fs::create_directory(t.users() / "GLOBALS.DAT");
         },
         false, {"read 2", "unreadable", "unreadable", "unreadable"},
         "variables-file not read: D:\\users\\GLOBALS.DAT: Is a directory"},
        // The records and the results stay: numbers 1 (files, results) and
        // 2 (files) are not given again.
        {"the roster lost with records there", [](PlayersRosterTest& t) { fs::remove(t.users() / "USERS.DAT"); }, false,
         {"missing 0", "done 3", "not listed", "not listed"}},
        {"two spellings of a record",
         [](PlayersRosterTest& t) { hosttest::writeText((t.users() / "user1GP.dat").string(), "user1GP.dat"); }, false,
         {"read 2", "done 3", "done 2", "done 1"}},
        {"a lock that wants a descriptor open for writing",
         [](PlayersRosterTest&) { host::setPlayersLockProbe(&wantsWriting); }, false,
         {"read 2", "done 3", "done 2", "done 1"}},
        {"no modes", [](PlayersRosterTest&) { host::setSafeSaveProbe(&noModes); }, false,
         {"read 2", "done 3", "done 2", "done 1"}},
        {"a full disk", [](PlayersRosterTest&) { host::setSafeSaveProbe(&diskFull); }, false,
         {"read 2", "not saved", "not saved", "not saved"}, "variables-file not written back: D:\\users\\USERS.DAT"},
    };
    const std::function<std::string()> operations[] = {
        [] {
            const host::Roster roster = host::readRoster(files());
            return roster.state == host::PlayersFileState::Unreadable
                       ? std::string("unreadable")
                       : std::string(roster.state == host::PlayersFileState::Read ? "read " : "missing ") +
                             std::to_string(roster.players.size());
        },
        [] {
            const host::RosterChange c =
                host::addPlayer(files(), "Zed", std::string("Zed\0" "00/00/00\0", 13), host::HandOver::Globals);
            return outcomeName(c.outcome) + (c.done() ? " " + std::to_string(c.number) : "");
        },
        [] {
            const host::RosterChange c = host::signIn(files(), 2, "Otto", 12, host::HandOver::Globals);
            return outcomeName(c.outcome) + (c.done() ? " " + std::to_string(c.number) : "");
        },
        [] {
            const host::RosterChange c = host::removePlayer(files(), 1, "Anna", 12);
            return outcomeName(c.outcome) + (c.done() ? " " + std::to_string(c.number) : "");
        },
    };
    for (const Condition& condition : conditions) {
        for (size_t op = 0; op < 4; ++op) {
            SCOPED_TRACE(std::string(condition.what) + ", operation " + std::to_string(op));
            family();
            fs::remove(folder_ / "events.log");
            host::openEventLog(folder_ / "events.log");
            if (condition.nobody)
                openToAll();
            condition.prepare(*this);
            const std::map<std::string, std::string> before = onDisk();
            EXPECT_EQ(run(condition.nobody, operations[op]), condition.outcomes[op]);
            host::setSafeSaveProbe(nullptr);
            host::setPlayersLockProbe(nullptr);
            ::chmod((users() / "USERS.DAT").c_str(), 0644);
            const std::map<std::string, std::string> after = onDisk();
            if (condition.outcomes[op].rfind("done", 0) != 0) {
                EXPECT_EQ(after, before);
            } else if (op == 1) {
                const formats::VariablesFile roster = read("USERS.DAT", formats::kRosterSlots);
                EXPECT_EQ(roster.valueOf("user3"), "Zed");
                EXPECT_EQ(roster.valueOf("currentUser"), "user3");
                EXPECT_EQ(roster.valueOf("newUserID"), "4");
                EXPECT_EQ(read("GLOBALS.DAT", formats::kGlobalsSlots).valueOf("currentUser"), "user3");
            } else if (op == 2) {
                EXPECT_EQ(read("USERS.DAT", formats::kRosterSlots).valueOf("currentUser"), "user2");
                EXPECT_EQ(read("GLOBALS.DAT", formats::kGlobalsSlots).valueOf("currentUser"), "user2");
            } else if (op == 3) {
                const formats::VariablesFile roster = read("USERS.DAT", formats::kRosterSlots);
                EXPECT_EQ(roster.scanVariable("user1"), -1);
                EXPECT_EQ(roster.valueOf("currentUser"), "0");
                EXPECT_EQ(roster.valueOf("totalUsers"), "1");
                // Every spelling of her files goes, and none of others'.
                std::set<std::string> left;
                for (const auto& [name, bytes] : after)
                    left.insert(name);
                EXPECT_EQ(left, (std::set<std::string>{"GLOBALS.DAT", "USERS.DAT", "user2GP.dat", "user10GP.DAT",
                                                       "user1GP.BAK", "notes.txt"}));
            }
            // The waiting results are used up by a sign-in or with their
            // child, and by nothing that did not come about.
            if (after.count("GLOBALS.DAT") && after.at("GLOBALS.DAT") != "<folder>")
                EXPECT_EQ(std::string(read("GLOBALS.DAT", formats::kGlobalsSlots).valueOf("preAssessment")),
                          condition.outcomes[op].rfind("done", 0) == 0 && op > 0 ? "empty" : "1");
            const std::string text = log();
            if (condition.logged && op > 0)
                EXPECT_NE(text.find(std::string(" ") + condition.logged + "\n"), std::string::npos) << text;
            EXPECT_EQ(text.find("not locked"), std::string::npos) << text;
        }
    }
}

// A removal is all or nothing: the roster without the child, then her
// results used up, then her files; a save that does not count leaves her
// with her results and files, and a kill between the saves leaves her
// number to nobody while her files are there.
TEST_F(PlayersRosterTest, ARemovalIsAllOrNothing)
{
    struct Row {
        const char* what;
        const char* resultsFor;
        const char* refused;  // the file whose save fails
        bool killed;
        const char* outcome;
        bool removed;
        const char* flagAfter;
    };
    const Row rows[] = {
        {"results for her", "user1", nullptr, false, "done", true, "empty"},
        {"results for another child", "user2", nullptr, false, "done", true, "1"},
        // Put back: she stays with her results.
        {"GLOBALS.DAT not saved", "user1", "GLOBALS.DAT", false, "not saved", false, "1"},
        {"USERS.DAT not saved", "user1", "USERS.DAT", false, "not saved", false, "1"},
        // Gone from the roster, her results and files still there.
        {"killed before GLOBALS.DAT is saved", "user1", nullptr, true, "", false, "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        family();
        // newUserID names her number: only her files and results keep it
        // from a new child once she is gone.
        std::vector<tools::VariableRecord> roster = kRoster;
        roster[2].value = "1";
        write("USERS.DAT", roster, formats::kRosterSlots);
        write("GLOBALS.DAT",
              {{"currentUser", "user1"}, {"preAssessment", "1"}, {"preAssessmentUser", row.resultsFor}, {"act1", "3"}},
              formats::kGlobalsSlots);
        const std::map<std::string, std::string> before = onDisk();
        std::string outcome;
        if (row.killed) {
            const pid_t child = ::fork();
            if (child == 0) {
                host::setSafeSaveProbe(&killAtGlobals);
                host::removePlayer(files(), 1, "Anna", 12);
                std::_Exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
        } else {
            refusedFile = row.refused ? row.refused : "";
            host::setSafeSaveProbe(row.refused ? &refuseOne : nullptr);
            outcome = outcomeName(host::removePlayer(files(), 1, "Anna", 12).outcome);
            host::setSafeSaveProbe(nullptr);
        }
        EXPECT_EQ(outcome, row.outcome);
        const std::map<std::string, std::string> after = onDisk();
        EXPECT_EQ(read("GLOBALS.DAT", formats::kGlobalsSlots).valueOf("preAssessment"), row.flagAfter);
        EXPECT_EQ(read("USERS.DAT", formats::kRosterSlots).scanVariable("user1") >= 0, !row.removed && !row.killed);
        for (const std::string& name : kAnnasFiles)
            EXPECT_EQ(after.count(name), row.removed ? 0u : 1u) << name;
        if (!row.removed && !row.killed)
            EXPECT_EQ(after, before);
        if (!row.removed) {
            // Her number goes to nobody: a new child gets the next.
            const host::RosterChange zed = host::addPlayer(files(), "Zed", "Zed", host::HandOver::None);
            EXPECT_EQ(zed.number, 3);
        }
    }
    // A listed name the number no longer holds: nothing is removed.
    family();
    const std::map<std::string, std::string> before = onDisk();
    EXPECT_EQ(host::removePlayer(files(), 1, "Ann", 12).outcome, RosterOutcome::NotListed);
    EXPECT_EQ(onDisk(), before);
}

// Another program of this machine holds the lock of a folder whose file
// system wants a descriptor open for writing: it is waited for, then the
// change is not made, and the reason logged.
TEST_F(PlayersRosterTest, OnANetworkFolderTheMachinesProgramsStillWriteOneAtATime)
{
    const hosttest::ScopedEnv runtime{"XDG_RUNTIME_DIR", (folder_ / "run").c_str()};
    host::setPlayersLockProbe(&wantsWriting);
    family();
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const host::PlayersLock lock("D:\\users\\USERS.DAT");
        char c = lock.held() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        std::_Exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    const std::map<std::string, std::string> before = onDisk();
    const int waits = host::playersLockWaits();
    EXPECT_EQ(host::addPlayer(files(), "Zed", "Zed", host::HandOver::None).outcome, RosterOutcome::NotSaved);
    EXPECT_EQ(host::playersLockWaits() - waits, 1);
    EXPECT_EQ(onDisk(), before);
    EXPECT_NE(log().find(" variables-file not locked: " + users().string() + ": held by another program\n"),
              std::string::npos)
        << log();
    (void)!::write(go[1], "x", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(host::addPlayer(files(), "Zed", "Zed", host::HandOver::None).outcome, RosterOutcome::Done);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

// One rule picks a child's file among the case variants a folder holds:
// the one written last, on a tie the first in byte order; with none, the
// name asked.
TEST_F(PlayersRosterTest, AChildsFileIsTheCaseVariantWrittenLast)
{
    struct Row {
        std::vector<std::string> variants;  // oldest first
        bool tie;
        const char* picked;
    };
    const Row rows[] = {
        {{}, false, "user1GP.DAT"},
        {{"user1gp.dat"}, false, "user1gp.dat"},
        {{"user1GP.DAT", "user1GP.dat"}, false, "user1GP.dat"},
        {{"user1GP.dat", "user1GP.DAT"}, false, "user1GP.DAT"},
        {{"user1GP.dat", "USER1GP.DAT"}, true, "USER1GP.DAT"},
    };
    for (const Row& row : rows) {
        fs::remove_all(users());
        fs::create_directories(users());
        const auto time = fs::file_time_type::clock::now() - 1h;
        for (size_t i = 0; i < row.variants.size(); ++i) {
            hosttest::writeText((users() / row.variants[i]).string(), row.variants[i]);
            fs::last_write_time(users() / row.variants[i], time + (row.tie ? 0s : std::chrono::seconds(i)));
        }
        EXPECT_EQ(host::recordFileIn("D:\\users\\", 1), std::string("D:\\users\\") + row.picked) << row.picked;
        EXPECT_EQ(host::recordFileBeside("D:\\users\\GLOBALS.DAT", 1), std::string("D:\\users\\") + row.picked);
    }
}

} // namespace
