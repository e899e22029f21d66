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
#include "tests/host/accounts.h"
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
#include <sstream>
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
    case RosterOutcome::NotPutBack:
        return "not put back";
    case RosterOutcome::NoNumber:
        return "no number";
    case RosterOutcome::NotListed:
        return "not listed";
    }
    return "?";
}

std::string resultsName(host::ResultsTaken taken)
{
    switch (taken) {
    case host::ResultsTaken::None:
        return "none";
    case host::ResultsTaken::Used:
        return "used";
    case host::ResultsTaken::Stale:
        return "stale";
    case host::ResultsTaken::Unstamped:
        return "unstamped";
    case host::ResultsTaken::Dropped:
        return "dropped";
    case host::ResultsTaken::NotSaved:
        return "not saved";
    case host::ResultsTaken::NotPutBack:
        return "not put back";
    case host::ResultsTaken::Unreadable:
        return "unreadable";
    }
    return "?";
}

int noModes(host::SafeSaveStep step, int)
{
    return step == host::SafeSaveStep::Mode ? ENOSYS : 0;
}

int diskFull(host::SafeSaveStep, int)
{
    return ENOSPC;
}

// A server whose lock service is down (while other machines may hold
// locks), and one that takes no lock asked so.
int noLocks(int)
{
    return ENOLCK;
}
int locksInvalid(int)
{
    return EINVAL;
}

// A disk that fails a read past the first 4096 bytes of a file.
int failsMidFile(uint64_t readSoFar)
{
    return readSoFar >= 4096 ? EIO : 0;
}

// The temporary file a save writes, by its descriptor ("" for none).
std::string writtenFile(host::SafeSaveStep step, int fd)
{
    if (step != host::SafeSaveStep::Write || fd < 0)
        return std::string();
    char target[512] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return std::string(target, size_t(std::max<ssize_t>(n, 0)));
}

// A save of the file whose temporary name holds `what` fails.
std::string refusedFile;
int refuseOne(host::SafeSaveStep step, int fd)
{
    const std::string name = writtenFile(step, fd);
    return !name.empty() && name.find(refusedFile) != std::string::npos ? ENOSPC : 0;
}

// A change's second save fails, and so does every save of its first file
// after the first (the put-back), as a disk filling up: the files whose
// temporary names hold these, and the first file's saves so far (each
// operation starts at none).
struct PutBackRefused {
    const char* second;
    const char* first;
    int firstWrites = 0;
} putBackRefused{"", ""};
int refuseSecondAndPutBack(host::SafeSaveStep step, int fd)
{
    const std::string name = writtenFile(step, fd);
    if (name.find(putBackRefused.second) != std::string::npos)
        return ENOSPC;
    return name.find(putBackRefused.first) != std::string::npos && ++putBackRefused.firstWrites > 1 ? ENOSPC : 0;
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
    void write(const char* name, const std::vector<tools::VariableRecord>& records, int32_t slots)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, slots, bytes, error)) << error;
        hosttest::writeText((users() / name).string(), std::string(bytes.begin(), bytes.end()));
    }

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

    formats::VariablesFile read(const char* name, int32_t slots) const
    {
        const std::string text = hosttest::readText((users() / name).string());
        return formats::VariablesFile::fromBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, slots,
                                                 0);
    }
    // The family's folder: the roster, the results waiting for Anna (made
    // for her record as it is), her files and others'.
    void family()
    {
        fs::remove_all(users());
        fs::create_directories(users());
        write("USERS.DAT", kRoster, formats::kRosterSlots);
        for (const auto* names : {&kAnnasFiles, &kOtherFiles})
            for (const std::string& name : *names)
                hosttest::writeText((users() / name).string(), name);
        const std::string record = hosttest::readText((users() / "user1GP.DAT").string());
        std::vector<tools::VariableRecord> globals = kGlobals;
        globals.push_back({"preAssessmentRecord",
                           formats::playerRecordStamp(formats::ByteView{
                               reinterpret_cast<const uint8_t*>(record.data()), record.size()})});
        write("GLOBALS.DAT", globals, formats::kGlobalsSlots);
    }
    // Every entry of the users folder with a hash of its bytes (the lock
    // file aside).
    std::map<std::string, std::string> onDisk() const
    {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(users()))
            if (entry.path().filename() != host::kPlayersLockName)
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
        // its state and how many players) and the sign-in's use of the
        // results waiting for Anna.
        std::vector<std::string> outcomes;
        const char* logged = nullptr;
        // The lock could not be had, or went without: logged so.
        bool notLocked = false;
        // The names the roster and GLOBALS.DAT stand for; files that stay.
        const char* roster = "USERS.DAT";
        const char* globals = "GLOBALS.DAT";
        std::vector<std::string> untouched = {};
        // An entry of the users folder ("" the folder itself) given this
        // mode for the operation alone (-1: none).
        const char* refused = "";
        int mode = -1;
        // A removal deletes her files (a folder that takes no new file
        // deletes none either).
        bool filesGo = true;
    };
    // As root the rows run as nobody, for whom root's folder of mode 700 is
    // another user's; the folder's owner is refused only by mode 000.
    const int othersFolder = ::geteuid() == 0 ? 0700 : 0;
    const Condition conditions[] = {
        {"free", [](PlayersRosterTest&) {}, false, {"read 2", "done 3", "done 2", "done 1", "used"}},
        {"USERS.DAT read-only", [](PlayersRosterTest&) {}, true, {"read 2", "not saved", "not saved", "not saved", "used"},
         "variables-file not written back: D:\\users\\USERS.DAT", false, "USERS.DAT", "GLOBALS.DAT", {}, "USERS.DAT",
         0444},
        {"USERS.DAT unreadable", [](PlayersRosterTest&) {}, true,
         {"unreadable", "unreadable", "unreadable", "unreadable", "unreadable"},
         "variables-file not read: D:\\users\\USERS.DAT: Permission denied", false, "USERS.DAT", "GLOBALS.DAT", {},
         "USERS.DAT", 0},
        // Neither listed nor searched: nothing is taken for a missing file.
        {"another user's folder", [](PlayersRosterTest&) {}, true,
         {"unreadable", "unreadable", "unreadable", "unreadable", "unreadable"}, "Permission denied", true, "USERS.DAT",
         "GLOBALS.DAT", {}, "", othersFolder},
        // Its files may be written, in place: the roster stands in for the
        // lock file it cannot take. Her files cannot be deleted: they stay,
        // logged and named to the caller.
        {"a folder that takes no new file", [](PlayersRosterTest&) {}, true,
         {"read 2", "done 3", "done 2", "done 1, 3 kept (Permission denied)", "used"}, nullptr, false, "USERS.DAT",
         "GLOBALS.DAT", {}, "", 0555, false},
        {"a read error mid-file", [](PlayersRosterTest&) { host::setPlayersReadProbe(&failsMidFile); }, false,
         {"unreadable", "unreadable", "unreadable", "unreadable", "unreadable"}, "Input/output error"},
        {"a folder in GLOBALS.DAT's place",
         [](PlayersRosterTest& t) {
             fs::remove(t.users() / "GLOBALS.DAT");
             fs::create_directory(t.users() / "GLOBALS.DAT");
         },
         false, {"read 2", "unreadable", "unreadable", "unreadable", "unreadable"},
         "variables-file not read: D:\\users\\GLOBALS.DAT: Is a directory"},
        // The records and the results stay: numbers 1 (files, results) and
        // 2 (files) are not given again; results for no current child are
        // dropped.
        {"the roster lost with records there", [](PlayersRosterTest& t) { fs::remove(t.users() / "USERS.DAT"); }, false,
         {"missing 0", "done 3", "not listed", "not listed", "dropped"}},
        // The newest is hers: the results were made for the other.
        {"two spellings of a record",
         [](PlayersRosterTest& t) { hosttest::writeText((t.users() / "user1GP.dat").string(), "user1GP.dat"); }, false,
         {"read 2", "done 3", "done 2", "done 1", "stale"}},
        // An old install's copies beside the live files, spelled otherwise:
        // every name stands for the live file, however it is spelled.
        {"two spellings of the roster and GLOBALS.DAT",
         [](PlayersRosterTest& t) {
             fs::rename(t.users() / "USERS.DAT", t.users() / "users.dat");
             fs::rename(t.users() / "GLOBALS.DAT", t.users() / "globals.dat");
             t.write("USERS.DAT", {{"totalUsers", "1"}, {"currentUser", "user1"}, {"user1", "Old"}},
                     formats::kRosterSlots);
             t.write("GLOBALS.DAT", {{"currentUser", "user1"}}, formats::kGlobalsSlots);
             for (const char* name : {"USERS.DAT", "GLOBALS.DAT"})
                 fs::last_write_time(t.users() / name, fs::last_write_time(t.users() / "users.dat") - 1h);
         },
         false, {"read 2", "done 3", "done 2", "done 1", "used"}, nullptr, false, "users.dat", "globals.dat",
         {"USERS.DAT", "GLOBALS.DAT"}},
        // The results wait until her record takes them.
        {"Anna's record read-only", [](PlayersRosterTest&) {}, true, {"read 2", "done 3", "done 2", "done 1", "not saved"},
         nullptr, false, "USERS.DAT", "GLOBALS.DAT", {}, "user1GP.DAT", 0444},
        // The flag, emptied first, cannot be put back either: the results
        // are lost, and the outcome says so.
        {"Anna's record and the flag's put-back not saved",
         [](PlayersRosterTest&) {
             putBackRefused = {"user1GP.DAT", "GLOBALS.DAT"};
             host::setSafeSaveProbe(&refuseSecondAndPutBack);
         },
         false, {"read 2", "done 3", "done 2", "done 1", "not put back"}},
        // Refused locks: nothing is saved, and that is said.
        {"locks refused with ENOLCK", [](PlayersRosterTest&) { host::setPlayersLockProbe(&noLocks); }, false,
         {"read 2", "not saved", "not saved", "not saved", "not saved"},
         "variables-file not locked: %USERS%: .players.lock: No locks available", true},
        {"locks refused with EINVAL", [](PlayersRosterTest&) { host::setPlayersLockProbe(&locksInvalid); }, false,
         {"read 2", "not saved", "not saved", "not saved", "not saved"},
         "variables-file not locked: %USERS%: .players.lock: Invalid argument", true},
        {"no modes", [](PlayersRosterTest&) { host::setSafeSaveProbe(&noModes); }, false,
         {"read 2", "done 3", "done 2", "done 1", "used"}},
        {"a full disk", [](PlayersRosterTest&) { host::setSafeSaveProbe(&diskFull); }, false,
         {"read 2", "not saved", "not saved", "not saved", "not saved"},
         "variables-file not written back: D:\\users\\USERS.DAT"},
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
            std::string kept;
            if (!c.notDeleted.empty())
                kept = ", " + std::to_string(c.notDeleted.size()) + " kept (" +
                       host::playersFileReason(c.notDeletedError) + ")";
            return outcomeName(c.outcome) + (c.done() ? " " + std::to_string(c.number) : "") + kept;
        },
        [] {
            // Her record takes the levels, through the safe save.
            const host::WaitingResults r = host::takeResults(files(), 1, [](const formats::VariablesFile& g) {
                const std::string levels = "levels " + std::string(g.valueOf("act1"));
                return host::safeSave(host::recordFileIn("D:\\users\\", 1), levels.data(), levels.size());
            });
            return resultsName(r.taken);
        },
    };
    const hosttest::ScopedEnv runtime{"XDG_RUNTIME_DIR", (folder_ / "run").c_str()};
    for (const Condition& condition : conditions) {
        for (size_t op = 0; op < std::size(operations); ++op) {
            SCOPED_TRACE(std::string(condition.what) + ", operation " + std::to_string(op));
            family();
            fs::remove(folder_ / "events.log");
            host::openEventLog(folder_ / "events.log");
            if (condition.nobody)
                openToAll();
            condition.prepare(*this);
            const std::map<std::string, std::string> before = onDisk();
            const fs::path refused = users() / condition.refused;
            struct stat was {};
            ASSERT_EQ(::stat(refused.c_str(), &was), 0);
            if (condition.mode >= 0)
                ::chmod(refused.c_str(), mode_t(condition.mode));
            const std::string& expected = condition.outcomes[op];
            EXPECT_EQ(run(condition.nobody, operations[op]), expected);
            ::chmod(refused.c_str(), was.st_mode & 07777);
            host::setSafeSaveProbe(nullptr);
            host::setPlayersLockProbe(nullptr);
            host::setPlayersReadProbe(nullptr);
            const std::map<std::string, std::string> after = onDisk();
            const bool done = expected.rfind("done", 0) == 0 || expected == "used";
            // Used up, used or not: the results are gone.
            const bool usedUp = op > 0 && (done || expected == "dropped" || expected == "stale" ||
                                           expected == "not put back");
            if (!usedUp) {
                EXPECT_EQ(after, before);
            } else if (op == 1) {
                const formats::VariablesFile roster = read(condition.roster, formats::kRosterSlots);
                EXPECT_EQ(roster.valueOf("user3"), "Zed");
                EXPECT_EQ(roster.valueOf("currentUser"), "user3");
                EXPECT_EQ(roster.valueOf("newUserID"), "4");
                EXPECT_EQ(read(condition.globals, formats::kGlobalsSlots).valueOf("currentUser"), "user3");
            } else if (op == 2) {
                EXPECT_EQ(read(condition.roster, formats::kRosterSlots).valueOf("currentUser"), "user2");
                EXPECT_EQ(read(condition.globals, formats::kGlobalsSlots).valueOf("currentUser"), "user2");
            } else if (op == 3) {
                const formats::VariablesFile roster = read(condition.roster, formats::kRosterSlots);
                EXPECT_EQ(roster.scanVariable("user1"), -1);
                EXPECT_EQ(roster.valueOf("currentUser"), "0");
                EXPECT_EQ(roster.valueOf("totalUsers"), "1");
                // Every spelling of her files goes, and none of others'.
                std::set<std::string> left;
                for (const auto& [name, bytes] : after)
                    left.insert(name);
                std::set<std::string> kept = {condition.roster, condition.globals, "user2GP.dat", "user10GP.DAT",
                                              "user1GP.BAK", "notes.txt"};
                kept.insert(condition.untouched.begin(), condition.untouched.end());
                if (!condition.filesGo)
                    kept.insert(kAnnasFiles.begin(), kAnnasFiles.end());
                EXPECT_EQ(left, kept);
            } else if (op == 4 && done) {
                EXPECT_EQ(hosttest::readText((users() / "user1GP.DAT").string()), "levels 3");
            } else if (op == 4) {
                EXPECT_EQ(after.at("user1GP.DAT"), before.at("user1GP.DAT"));
                if (expected == "not put back")
                    EXPECT_NE(log().find(" variables-file not written back: D:\\users\\GLOBALS.DAT\n"),
                              std::string::npos)
                        << log();
            }
            for (const std::string& name : condition.untouched)
                EXPECT_EQ(after.at(name), before.at(name)) << name;
            // The waiting results are used up by a sign-in or with their
            // child, and by nothing that did not come about.
            if (after.count(condition.globals) && after.at(condition.globals) != "<folder>")
                EXPECT_EQ(std::string(read(condition.globals, formats::kGlobalsSlots).valueOf("preAssessment")),
                          usedUp ? "empty" : "1");
            const std::string text = log();
            std::string logged = condition.logged ? condition.logged : "";
            if (const size_t at = logged.find("%USERS%"); at != std::string::npos)
                logged.replace(at, 7, users().string());
            // The results' use writes no players' file of its own unless it
            // reads them.
            if (!logged.empty() && op > 0 && (op < 4 || expected == "unreadable"))
                EXPECT_NE(text.find(" " + logged + "\n"), std::string::npos) << text;
            // A file of hers that stays is logged, with why.
            if (op == 3 && done && !condition.filesGo)
                EXPECT_NE(text.find(" variables-file not deleted: D:\\users\\user1.dat: Permission denied\n"),
                          std::string::npos)
                    << text;
            if (!condition.notLocked)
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
        // Neither saved nor put back: she is off the roster, her results and
        // files still there, and the outcome says so.
        {"GLOBALS.DAT not saved, the roster not put back", "user1", "put back", false, "not put back", false, "1"},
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
            putBackRefused = {"GLOBALS.DAT", "USERS.DAT"};
            const bool putBackFails = refusedFile == "put back";
            host::setSafeSaveProbe(putBackFails ? &refuseSecondAndPutBack : row.refused ? &refuseOne : nullptr);
            outcome = outcomeName(host::removePlayer(files(), 1, "Anna", 12).outcome);
            host::setSafeSaveProbe(nullptr);
        }
        EXPECT_EQ(outcome, row.outcome);
        const std::map<std::string, std::string> after = onDisk();
        EXPECT_EQ(read("GLOBALS.DAT", formats::kGlobalsSlots).valueOf("preAssessment"), row.flagAfter);
        const bool offTheRoster = row.removed || row.killed || std::string(row.outcome) == "not put back";
        EXPECT_EQ(read("USERS.DAT", formats::kRosterSlots).scanVariable("user1") >= 0, !offTheRoster);
        for (const std::string& name : kAnnasFiles)
            EXPECT_EQ(after.count(name), row.removed ? 0u : 1u) << name;
        if (!offTheRoster)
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

// Another program holds the lock of a users folder, in another environment
// (its own runtime folder, as a parent's ssh or cron beside the child's
// desktop) or as another account: a change waits for it, then is not made,
// and the reason is logged, each time it is tried; once it is let go, the
// change is made. Whatever the folder: one that takes no new file (its
// roster stands in for the lock file), one where the lock file is made
// while the roster stands in, and one whose lock file is removed while
// held.
TEST_F(PlayersRosterTest, EveryProcessOnAFolderTakesTheSameLockWhateverItsEnvironment)
{
    struct Row {
        const char* what;
        // The users folder's mode while the holder locks it and while the
        // other change is made (-1: as it is); the two run as nobody when
        // that is what refuses them.
        int holderMode;
        int changeMode;
        bool lockFileRemoved;
    };
    const Row rows[] = {
        {"a folder that takes no new file", 0555, 0555, false},
        {"the lock file made while the roster stands in", 0555, 0777, false},
        {"the lock file removed while held", -1, -1, true},
    };
    fs::create_directories(folder_ / "run/other");
    const hosttest::ScopedEnv runtime{"XDG_RUNTIME_DIR", (folder_ / "run").c_str()};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        family();
        fs::remove(folder_ / "events.log");
        host::openEventLog(folder_ / "events.log");
        openToAll();
        const auto folderMode = [this](int mode) {
            if (mode >= 0)
                ::chmod(users().c_str(), mode_t(mode));
        };
        folderMode(row.holderMode);
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("XDG_RUNTIME_DIR", (folder_ / "run/other").c_str(), 1);
            char c = 'r';
            if (row.holderMode < 0 || testsupport::dropRootRights()) {
                const host::PlayersLock lock("D:\\users\\USERS.DAT");
                c = lock.held() ? 'y' : 'n';
                (void)!::write(ready[1], &c, 1);
                (void)!::read(go[0], &c, 1);
            } else {
                (void)!::write(ready[1], &c, 1);
            }
            std::_Exit(0);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        folderMode(row.changeMode);
        if (row.lockFileRemoved)
            fs::remove(users() / host::kPlayersLockName);
        const bool asNobody = row.changeMode == 0555;
        const auto add = [] {
            const int waits = host::playersLockWaits();
            const host::RosterChange zed = host::addPlayer(files(), "Zed", "Zed", host::HandOver::None);
            return outcomeName(zed.outcome) + ", waited " + std::to_string(host::playersLockWaits() - waits);
        };
        const std::map<std::string, std::string> before = onDisk();
        // Given up, then tried again: nothing the first try left lets it in.
        EXPECT_EQ(run(asNobody, add), "not saved, waited 1");
        EXPECT_EQ(run(asNobody, add), "not saved, waited 1");
        EXPECT_EQ(onDisk(), before);
        EXPECT_NE(log().find(" variables-file not locked: " + users().string() + ": held by another program\n"),
                  std::string::npos)
            << log();
        (void)!::write(go[1], "x", 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(run(asNobody, add), "done, waited 0");
        ::chmod(users().c_str(), 0755);
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
    }
}

// Every account that may change a users folder's files saves the files
// another account saved or made (the roster, GLOBALS.DAT, a child's
// record), in the child's install that root changes too and in a family
// group's folder; each file, the lock file included, is left as the folder
// shares it.
TEST_F(PlayersRosterTest, EachAccountOfAFolderSavesTheFilesAnotherSaved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as other accounts";
    using hosttest::Account;
    using hosttest::FamilyFolder;
    using hosttest::kChild;
    using hosttest::kParent;
    using hosttest::kRoot;
    struct Step {
        const Account& who;
        const char* op;
    };
    struct Row {
        const char* what;
        FamilyFolder kind;
        std::vector<Step> steps;
        // Every file's owner (0: any), group and mode after.
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const std::vector<Step> shared = {{kChild, "add Zed"},     {kParent, "add Kim"},      {kChild, "record 4"},
                                      {kParent, "record 4"},   {kChild, "signin 4 Kim"}, {kParent, "remove 3 Zed"},
                                      {kChild, "signin 2 Otto"}};
    const Row rows[] = {
        {"the child's install, root",
         FamilyFolder::Childs,
         {{kRoot, "add Zed"},
          {kChild, "add Kim"},
          {kRoot, "record 4"},
          {kChild, "record 4"},
          {kRoot, "remove 3 Zed"},
          {kChild, "signin 4 Kim"}},
         kChild.uid,
         kChild.gid,
         0644},
        {"a set-group-id folder", FamilyFolder::SharedSetGroup, shared, 0, hosttest::kFamilyGroup, 0660},
        {"a group's folder", FamilyFolder::SharedGroup, shared, 0, hosttest::kFamilyGroup, 0660},
    };
    const auto perform = [](const std::string& op) {
        std::istringstream words(op);
        std::string verb;
        std::string name;
        int32_t n = 0;
        words >> verb;
        if (verb == "add") {
            words >> name;
            return outcomeName(host::addPlayer(files(), name, name, host::HandOver::Globals).outcome);
        }
        words >> n >> name;
        if (verb == "signin")
            return outcomeName(host::signIn(files(), n, name, 12, host::HandOver::Globals).outcome);
        if (verb == "remove")
            return outcomeName(host::removePlayer(files(), n, name, 12).outcome);
        const std::string levels = "levels " + std::to_string(::geteuid());
        return std::string(host::safeSave(host::recordFileIn("D:\\users\\", n), levels.data(), levels.size())
                               ? "done"
                               : "not saved");
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        family();
        hosttest::makeFamilyFolder(folder_.path(), users().string(), row.kind);
        for (const Step& step : row.steps)
            EXPECT_EQ(hosttest::runAs(step.who, [&] { return perform(step.op); }), "done")
                << step.who.name << ": " << step.op;
        EXPECT_TRUE(fs::exists(users() / host::kPlayersLockName));
        for (const auto& entry : fs::directory_iterator(users())) {
            struct stat st {};
            ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
            const std::string name = entry.path().filename().string();
            if (row.owner != 0)
                EXPECT_EQ(st.st_uid, row.owner) << name;
            EXPECT_EQ(st.st_gid, row.group) << name;
            EXPECT_EQ(st.st_mode & 07777, row.mode) << name;
        }
    }
}

// One rule picks a child's file among the case variants a folder holds:
// the one written last, on a tie the first in byte order; with none, the
// name asked. The reader and the safe save open that file whatever the
// caller's spelling, so a caller that does not ask the rule gets it too.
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
        // Asked in a spelling of the caller's own.
        const host::FileRead read = host::lookAtFile("D:\\users\\user1GP.DAT", 64);
        EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), row.variants.empty() ? "" : row.picked);
        ASSERT_TRUE(host::safeSave("D:\\USERS\\user1GP.DAT", "saved", 5));
        EXPECT_EQ(hosttest::readText((users() / row.picked).string()), "saved") << row.picked;
        EXPECT_EQ(std::distance(fs::directory_iterator(users()), fs::directory_iterator()),
                  std::max<std::ptrdiff_t>(1, std::ptrdiff_t(row.variants.size())));
    }
}

} // namespace
