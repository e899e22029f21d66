// The launcher's player data over players files written by the tools'
// writer: the sorted list, signing in a new and an existing player, the
// birthday, removing a player and its files, and the hand-over flags.
#include "players.h"
#include "usersdb.h"

#include "syspaths.h"

#include "tests/host/temp_folder.h"
#include "tests/qvpw32/savefailure.h"
#include "tests/support/held_elsewhere.h"

#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

class PlayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(users());
        const std::string path = host::paths().toWindows(data_.path()).value() + "\\";
        std::strcpy(gDataPath, path.c_str());
        host::openEventLog(data_.path() + "/events.log");
    }

    void TearDown() override
    {
        DisposeGame();
        host::openEventLog("");
        gDataPath[0] = 0;
        gUserIndex = 0;
    }

    fs::path users() const { return fs::path(data_.path()) / "users"; }

    void write(const char* name, const std::vector<tools::VariableRecord>& records, int32_t slots)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, slots, bytes, error)) << error;
        std::ofstream(users() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    formats::VariablesFile read(const char* name, int32_t slots)
    {
        std::ifstream in(users() / name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return formats::VariablesFile::fromBytes({bytes.data(), bytes.size()}, slots, 0);
    }

    std::vector<std::string> listed() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < gGameInfo->count; ++i)
            out.push_back(std::string(gGameInfo->entries[i].name) + " " +
                          std::to_string(gGameInfo->entries[i].number));
        return out;
    }

    hosttest::TempFolder data_;
};

TEST_F(PlayersTest, TheListIsInByteOrderAndEndsWithThePlayersFound)
{
    struct Row {
        const char* total;
        std::vector<tools::VariableRecord> players;
        std::vector<std::string> listed;
    };
    const Row rows[] = {
        {"3", {{"user1", std::string("Zoe\0", 4) + "00/00/00"}, {"user2", "anna"}, {"user4", "Bob"}},
         {"Bob 4", "Zoe 1", "anna 2"}},
        // A count far above the players found lists the players found.
        {"50", {{"user1", "Ada"}, {"user3", "Cy"}}, {"Ada 1", "Cy 3"}},
        // A name longer than 12 characters is cut for the list; equal names
        // keep both, the later one first.
        {"3", {{"user1", "Bartholomew-Jones"}, {"user2", "Eve"}, {"user5", "Eve"}},
         {"Bartholomew- 1", "Eve 5", "Eve 2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.total);
        std::vector<tools::VariableRecord> records = {{"totalUsers", row.total}, {"currentUser", "user1"},
                                                      {"newUserID", "9"}};
        records.insert(records.end(), row.players.begin(), row.players.end());
        write("USERS.DAT", records, 109);
        ReadDatFile();
        EXPECT_EQ(gGameInfo->version, 274);
        EXPECT_EQ(listed(), row.listed);
    }
}

TEST_F(PlayersTest, ANewPlayerTakesNewUserIdAndRemovingKeepsIt)
{
    write("USERS.DAT",
          {{"totalUsers", "1"}, {"currentUser", "user2"}, {"newUserID", "7"}, {"user2", std::string("Ann\0", 4)}},
          109);
    write("GLOBALS.DAT", {{"preAssessment", "1"}, {"clubHouseFlag", "1"}, {"programFlag", "2"}, {"act1", "3"}},
          100);
    ReadDatFile();
    EXPECT_EQ(gSetUser("Tom"), 0);
    EXPECT_EQ(gUserIndex, 7);
    EXPECT_EQ(fs::path(host::paths().toHost(gUserFile).value()), users() / "user7.dat");

    formats::VariablesFile file = read("USERS.DAT", 109);
    EXPECT_EQ(file.valueOf("user7"), "Tom");
    const formats::RDATA& record = file.record(file.scanVariable("user7"));
    EXPECT_EQ(std::string(record.data, 13), std::string("Tom\0" "00/00/00\0\0", 13));
    EXPECT_EQ(file.valueOf("newUserID"), "8");
    EXPECT_EQ(file.valueOf("totalUsers"), "2");
    EXPECT_EQ(file.valueOf("currentUser"), "user7");
    // Signing in uses up the hand-over flags, results included.
    const formats::VariablesFile globals = read("GLOBALS.DAT", 100);
    EXPECT_EQ(globals.valueOf("currentUser"), "user7");
    EXPECT_EQ(globals.valueOf("preAssessment"), "empty");
    EXPECT_EQ(globals.valueOf("clubHouseFlag"), "empty");
    EXPECT_EQ(globals.valueOf("programFlag"), "empty");
    EXPECT_EQ(globals.valueOf("act1"), "3");

    // An existing player: its number, no new key; her sign-in is saved.
    ReadDatFile();
    EXPECT_EQ(gSetUser("Ann"), 1);
    EXPECT_EQ(gUserIndex, 2);
    EXPECT_EQ(gSetupGlobal(0), 2);
    ReadDatFile();
    EXPECT_EQ(gKillUser("Tom"), 1);
    EXPECT_EQ(gKillUser("tom"), 0);
    file = read("USERS.DAT", 109);
    EXPECT_EQ(file.valueOf("user7"), "empty");
    EXPECT_EQ(file.valueOf("newUserID"), "8");
    EXPECT_EQ(file.valueOf("totalUsers"), "1");
}

// The saves that fail: from the first, or the second alone.
int syncs = 0;
bool (*failing)(int) = nullptr;
int failSync(host::SafeSaveStep step, int)
{
    return step == host::SafeSaveStep::Sync && failing(++syncs) ? EIO : 0;
}

// A sign-in counts by what its saves come to: USERS.DAT not saved, or
// saved and GLOBALS.DAT not (nor made, when missing), takes it back, on
// disk and in memory.
TEST_F(PlayersTest, ASignInWhoseSaveFailsIsTakenBack)
{
    struct Row {
        const char* what;
        bool (*failing)(int);
        const char* failed;
        bool globalsMissing;
    };
    const Row rows[] = {
        {"USERS.DAT not saved", [](int) { return true; }, kUsersFile, false},
        {"GLOBALS.DAT not saved", [](int n) { return n == 2; }, kGlobalsFile, false},
        // Made before anything is saved.
        {"GLOBALS.DAT missing and not made", [](int n) { return n == 1; }, kGlobalsFile, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write("USERS.DAT",
              {{"totalUsers", "1"}, {"currentUser", "user2"}, {"newUserID", "7"}, {"user2", std::string("Ann\0", 4)}},
              109);
        write("GLOBALS.DAT", {{"currentUser", "user2"}}, 100);
        if (row.globalsMissing)
            fs::remove(users() / "GLOBALS.DAT");
        ReadDatFile();
        syncs = 0;
        failing = row.failing;
        host::setSafeSaveProbe(failSync);
        EXPECT_EQ(gSetUser("Tom"), 0);
        host::setSafeSaveProbe(nullptr);
        EXPECT_EQ(gPlayersChange().outcome, host::RosterOutcome::NotSaved);
        EXPECT_EQ(gPlayersChange().file, host::playersFileIn(gDBPath(row.failed)));
        EXPECT_EQ(gUserIndex, 0);
        const formats::VariablesFile file = read("USERS.DAT", 109);
        EXPECT_EQ(file.scanVariable("user7"), -1);
        EXPECT_EQ(file.valueOf("newUserID"), "7");
        EXPECT_EQ(file.valueOf("totalUsers"), "1");
        EXPECT_EQ(file.valueOf("currentUser"), "user2");
        if (row.globalsMissing)
            EXPECT_FALSE(fs::exists(users() / "GLOBALS.DAT"));
        else
            EXPECT_EQ(read("GLOBALS.DAT", 100).valueOf("currentUser"), "user2");
    }

    // An existing player's sign-in that holds, the current one's again
    // (nothing to change) too.
    for (int i = 0; i < 2; ++i) {
        ReadDatFile();
        EXPECT_EQ(gSetUserNumber(2), 1);
        EXPECT_EQ(gUserIndex, 2);
    }
    EXPECT_EQ(gSetUserNumber(7), 0);
    EXPECT_EQ(gSetUserNumber(1000), 0);
    // A stale list: number 2 no longer holds the name listed.
    EXPECT_EQ(gSetUserNumber(2, "Bob"), 0);
    EXPECT_EQ(gPlayersChange().outcome, host::RosterOutcome::NotListed);
    EXPECT_EQ(gUserIndex, 0);
}

using testsupport::HeldElsewhere;

std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The start's reads wait once; the current child's sign-in, which would
// use up the results waiting for her, cannot be made and fails, though
// the files already name her.
TEST_F(PlayersTest, UnderALockHeldElsewhereTheStartWaitsOnceAndTheCurrentChildsSignInFails)
{
    using namespace std::chrono_literals;
    const std::chrono::milliseconds wait = host::setPlayersLockWait(100ms);
    write("USERS.DAT",
          {{"totalUsers", "2"}, {"currentUser", "user1"}, {"newUserID", "3"}, {"user1", "Anna"}, {"user2", "Otto"}},
          kUsersSlots);
    write("GLOBALS.DAT",
          {{"currentUser", "user1"}, {"preAssessment", "1"}, {"preAssessmentUser", "user1"}, {"act1", "3"}},
          kGlobalsSlots);
    const std::vector<uint8_t> usersBefore = fileBytes(users() / "USERS.DAT");
    const std::vector<uint8_t> globalsBefore = fileBytes(users() / "GLOBALS.DAT");
    {
        const HeldElsewhere held(users());
        int waits = host::playersLockWaits();
        EXPECT_EQ(ReadPlayersAtStart(), 1);
        EXPECT_EQ(listed(), (std::vector<std::string>{"Anna 1", "Otto 2"}));
        EXPECT_EQ(host::playersLockWaits() - waits, 1);
        waits = host::playersLockWaits();
        EXPECT_EQ(gSetUserNumber(1), 0);
        EXPECT_EQ(gPlayersChange().outcome, host::RosterOutcome::NotSaved);
        EXPECT_EQ(host::playersLockWaits() - waits, 1);
        EXPECT_EQ(gUserIndex, 0);
    }
    EXPECT_EQ(fileBytes(users() / "USERS.DAT"), usersBefore);
    EXPECT_EQ(fileBytes(users() / "GLOBALS.DAT"), globalsBefore);
    // Let go, the same sign-in is made.
    ASSERT_EQ(gSetUserNumber(1), 1);
    EXPECT_EQ(read("GLOBALS.DAT", kGlobalsSlots).valueOf("preAssessment"), "empty");
    host::setPlayersLockWait(wait);
}

TEST_F(PlayersTest, ABirthdayIsStoredWithTheNameInTheValue)
{
    struct Row {
        std::string name;
        std::string stored;
    };
    const Row rows[] = {
        // 12 characters + 10 bytes.
        {"Maximiliana1", std::string("Maximiliana1\0" "03/14/00\0", 22)},
        // The name is cut so that the value stays within 32 bytes.
        {std::string(28, 'n'), std::string(22, 'n') + std::string("\0" "03/14/00\0", 10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write("USERS.DAT", {{"totalUsers", "0"}, {"currentUser", "0"}, {"newUserID", "1"}}, 109);
        ReadDatFile();
        gSetUser(row.name.c_str());
        gSetBirthday("03/14/00");
        const formats::VariablesFile file = read("USERS.DAT", 109);
        const formats::RDATA& record = file.record(file.scanVariable(formats::playerKey(gUserIndex)));
        EXPECT_EQ(std::string(record.data, row.stored.size()), row.stored);
        EXPECT_EQ(std::string(record.data + row.stored.size(), 32 - row.stored.size()),
                  std::string(32 - row.stored.size(), '\0'));
    }
}

// Kim, signed in as a new child, removed (qvusers remove, another
// launcher's removal) before her birthday is stored, or her number given
// to another child since: nothing is stored for her nor for the other,
// the log says why, and nothing is said.
TEST_F(PlayersTest, ABirthdayOfAChildRemovedMeanwhileIsStoredForNobody)
{
    struct Row {
        const char* what;
        // Then Zed gets her number and signs in elsewhere.
        bool numberReused;
    };
    const Row rows[] = {{"removed", false}, {"removed, her number another child's", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        programtest::ProgramWindow window;
        write("USERS.DAT", {{"totalUsers", "0"}, {"currentUser", "0"}, {"newUserID", "1"}}, 109);
        fs::remove(fs::path(data_.path()) / "events.log");
        host::openEventLog(data_.path() + "/events.log");
        ReadDatFile();
        ASSERT_EQ(gSetUser("Kim"), 0);
        ASSERT_EQ(gUserIndex, 1);
        ASSERT_EQ(host::removePlayer(gPlayersFiles(), 1, "Kim", std::string::npos).outcome,
                  host::RosterOutcome::Done);
        if (row.numberReused)
            write("USERS.DAT", {{"totalUsers", "1"}, {"currentUser", "user1"}, {"newUserID", "2"}, {"user1", "Zed"}},
                  109);
        const std::vector<uint8_t> before = [this] {
            std::ifstream in(users() / "USERS.DAT", std::ios::binary);
            return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
        }();
        EXPECT_EQ(gSetBirthday("03/14/00"), 0);
        std::ifstream in(users() / "USERS.DAT", std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), before);
        const std::string text = hosttest::readText(data_.path() + "/events.log");
        EXPECT_NE(text.find(": user1 is not on the roster\n"), std::string::npos) << text;
        EXPECT_EQ(programtest::occurrences(text, " message-box "), 0u) << text;
    }
}

TEST_F(PlayersTest, TheCurrentPlayerOfTheFlagsGoesThroughTheSharedRule)
{
    struct Row {
        const char* value;
        int32_t number;
        bool logged;
    };
    const Row rows[] = {{"user3", 3, false}, {"empty", 0, false}, {"0", 0, false}, {"../x", 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        write("GLOBALS.DAT", {{"currentUser", row.value}}, 100);
        host::openEventLog(data_.path() + "/flags.log");
        EXPECT_EQ(gSetupGlobal(0), row.number);
        host::openEventLog("");
        const std::string log = hosttest::readText(data_.path() + "/flags.log");
        EXPECT_EQ(log.find("current-user-refused \"" + std::string(row.value) + "\"") != std::string::npos,
                  row.logged)
            << log;
        fs::remove(data_.path() + "/flags.log");
    }
}

// The sign-in killed at each of its saves: USERS.DAT, then GLOBALS.DAT.
// Whatever the cut leaves, results waiting in GLOBALS.DAT name the child
// they were made for, which the preschool program compares with the
// roster's current child before it uses them.
int killAtRename = 0;  // kill before the rename of this save (1, 2)
int killAfter = 0;     // or right after it
int renames = 0;
int cutProbe(host::SafeSaveStep step, int)
{
    if (step == host::SafeSaveStep::Rename && ++renames == killAtRename)
        raise(SIGKILL);
    if (step == host::SafeSaveStep::SyncFolder && renames == killAfter)
        raise(SIGKILL);
    return 0;
}

TEST_F(PlayersTest, ASignInCutAtEachOfItsSavesLeavesNoResultsForAnotherChild)
{
    struct Row {
        const char* what;
        int atRename, after;
        const char* currentUser;  // USERS.DAT's after the cut
        const char* waiting;      // GLOBALS.DAT's preAssessment
    };
    const Row rows[] = {
        {"before USERS.DAT is renamed", 1, 0, "user1", "1"},
        {"right after USERS.DAT is renamed", 0, 1, "user2", "1"},
        {"before GLOBALS.DAT is renamed", 2, 0, "user2", "1"},
        {"right after GLOBALS.DAT is renamed", 0, 2, "user2", "empty"},
        {"not cut", 0, 0, "user2", "empty"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write("USERS.DAT",
              {{"totalUsers", "2"}, {"currentUser", "user1"}, {"newUserID", "3"}, {"user1", "Maya"}, {"user2", "Otto"}},
              kUsersSlots);
        // Results made for Maya wait.
        write("GLOBALS.DAT",
              {{"currentUser", "user1"}, {"preAssessment", "1"}, {"preAssessmentUser", "user1"}, {"act1", "3"}},
              kGlobalsSlots);
        const pid_t child = fork();
        if (child == 0) {
            killAtRename = row.atRename;
            killAfter = row.after;
            host::setSafeSaveProbe(&cutProbe);
            gSetUser("Otto");
            std::_Exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WIFSIGNALED(status), row.atRename + row.after > 0);
        const formats::VariablesFile usersFile = read("USERS.DAT", kUsersSlots);
        const formats::VariablesFile globals = read("GLOBALS.DAT", kGlobalsSlots);
        EXPECT_EQ(usersFile.valueOf("currentUser"), row.currentUser);
        EXPECT_EQ(globals.valueOf("preAssessment"), row.waiting);
        // Results still waiting are Maya's by their key, whoever the roster
        // names now.
        EXPECT_EQ(globals.valueOf("preAssessmentUser"), "user1");
        EXPECT_EQ(usersFile.valueOf("user1"), "Maya");
        EXPECT_EQ(usersFile.valueOf("user2"), "Otto");
    }
}

} // namespace
