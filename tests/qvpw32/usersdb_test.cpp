// The players database as the preschool program keeps it: the variables
// files' access over files written by the tools' writer, the start-up read
// of the hand-over flags, the player count and walk, the folder rule, a
// full file, and a write-back that fails.
#include "rdfile.h"
#include "userglobals.h"
#include "usersdb.h"

#include "dispatch.h"
#include "syscheck.h"
#include "syspaths.h"

#include "tests/host/temp_folder.h"
#include "tests/qvpw32/savefailure.h"
#include "tests/qvpw32/programtest.h"
#include "tests/support/held_elsewhere.h"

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
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class UsersDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(std::filesystem::path(data_.path()) / "users");
        setDataPath(data_.path());
        host::openEventLog(log_.path() + "/events.log");
    }

    void TearDown() override
    {
        gCloseDB();
        host::openEventLog("");
        host::setSafeSaveProbe(nullptr);
        gDataPath[0] = 0;
        gClubHouseFlag = 0;
    }

    static void setDataPath(const std::filesystem::path& folder)
    {
        const std::string path = host::paths().toWindows(folder.string()).value() + "\\";
        std::strcpy(gDataPath, path.c_str());
    }

    // A file of the users folder from records.
    void write(const char* name, const std::vector<tools::VariableRecord>& records, int32_t slots)
    {
        // The file open is written back first.
        gCloseDB();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, slots, bytes, error)) << error;
        std::ofstream(std::filesystem::path(data_.path()) / "users" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    formats::VariablesFile read(const char* name, int32_t slots) const
    {
        const std::vector<uint8_t> bytes = readBytes(std::filesystem::path(data_.path()) / "users" / name);
        return formats::VariablesFile::fromBytes({bytes.data(), bytes.size()}, slots, 0);
    }

    std::string events() const { return hosttest::readText(log_.path() + "/events.log"); }

    hosttest::TempFolder data_;
    hosttest::TempFolder log_;
};

TEST_F(UsersDbTest, TheStartUpReadTakesTheFlagsAndUsesUpTheClubhouseFlagOnly)
{
    struct Row {
        const char* act1;
        int32_t lettersLevel;
    };
    // "1" to "4" give levels 0 to 3; anything else 0.
    const Row rows[] = {{"3", 2}, {"1", 0}, {"4", 3}, {"5", 0}, {"0", 0}, {"x", 0}, {"3x", 0}, {"-2", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.act1);
        write("GLOBALS.DAT",
              {{"clubHouseFlag", "1"}, {"preAssessment", "1"}, {"act1", row.act1}, {"act2", "2"},
               {"currentUser", "user3"}},
              100);
        EXPECT_EQ(gSetupGlobal(0), 3);
        EXPECT_EQ(gClubHouseFlag, 1);
        EXPECT_EQ(gPreAssessment, 1);
        // act1 is the letters game (2), act2 the shape game (0).
        EXPECT_EQ(gPreLevel[2], row.lettersLevel);
        EXPECT_EQ(gPreLevel[0], 1);
        EXPECT_EQ(gPreLevel[1], 0);
        EXPECT_EQ(gPreLevel[3], 0);
        EXPECT_EQ(gPreLevel[4], 0);
        const formats::VariablesFile after = read("GLOBALS.DAT", 100);
        EXPECT_EQ(after.valueOf("clubHouseFlag"), "empty");
        // The results wait for the player's record.
        EXPECT_EQ(after.valueOf("preAssessment"), "1");
        EXPECT_EQ(after.valueOf("act1"), row.act1);
    }
    // A second read finds the clubhouse flag used up.
    EXPECT_EQ(gSetupGlobal(0), 3);
    EXPECT_EQ(gClubHouseFlag, 0);
    EXPECT_EQ(gPreAssessment, 1);
}

TEST_F(UsersDbTest, AMissingPlayersFileIsMadeWithItsKeysInTheFirstSlots)
{
    EXPECT_EQ(gGetDBCount(), 0);
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(data_.path()) / "users" / "users.dat"), formats::variablesFileSize(109));
    gCloseDB();
    const formats::VariablesFile file = read("users.dat", 109);
    EXPECT_EQ(file.usedCount(), 3);
    EXPECT_EQ(formats::recordName(file.record(0)), "currentUser");
    EXPECT_EQ(file.valueOf("currentUser"), "0");
    EXPECT_EQ(file.valueOf("totalUsers"), "0");
    EXPECT_EQ(file.valueOf("newUserID"), "1");
    EXPECT_EQ(file.findFreeRecord(0), 3);
}

TEST_F(UsersDbTest, ThePlayerWalkSkipsGapsAndEndsWithTheLastPlayer)
{
    struct Row {
        const char* total;
        int walks;
    };
    // totalUsers as stored, and a count far larger than the players found.
    for (const Row row : {Row{"2", 2}, Row{"50", 50}}) {
        SCOPED_TRACE(row.total);
        write("USERS.DAT",
              {{"totalUsers", row.total}, {"currentUser", "user3"}, {"newUserID", "4"}, {"user1", "Ada"},
               {"user3", "Cy"}},
              109);
        EXPECT_EQ(gGetDBCount(), std::atoi(row.total));
        EXPECT_STREQ(gUserName, "Cy");
        int32_t index = 1;
        std::vector<std::string> names;
        for (int i = 0; i < row.walks; ++i)
            names.push_back(gGetUserName(&index));
        EXPECT_EQ(names[0], "Ada");
        EXPECT_EQ(names[1], "Cy");
        for (size_t i = 2; i < names.size(); ++i)
            EXPECT_EQ(names[i], "empty");
        EXPECT_EQ(index, 4);
    }
}

TEST_F(UsersDbTest, ThePlayerWalkPassesOverKeysOutsideOneTo999)
{
    write("USERS.DAT",
          {{"totalUsers", "6"}, {"currentUser", "user1"}, {"newUserID", "1000"}, {"user2147483647", "Zed"},
           {"user1000", "Kim"}, {"user0", "Nil"}, {"user01", "Odd"}, {"user999", "Max"}, {"user1", "Anna"}},
          109);
    EXPECT_EQ(gGetDBCount(), 6);
    int32_t index = 1;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i)
        names.push_back(gGetUserName(&index));
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Max", "empty", "empty", "empty", "empty"}));
    EXPECT_EQ(index, 1000);
}

TEST_F(UsersDbTest, FlagsNotMakeableBelowTheDataPathComeFromTheCurrentFolder)
{
    hosttest::TempFolder noUsers;
    setDataPath(noUsers.path());
    hosttest::TempFolder here;
    std::filesystem::create_directories(std::filesystem::path(here.path()) / "users");
    programtest::ScopedFolder inHere(here.path());
    gSetupGlobal(0);
    EXPECT_STREQ(gDataPath, "");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(here.path()) / "users" / "globals.dat"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(noUsers.path()) / "users"));
}

// The start's reads (the roster, then the flags) under a lock another
// program holds past the wait: one wait for the start, not one a file.
TEST_F(UsersDbTest, TheStartWaitsForALockHeldElsewhereOnce)
{
    write("users.dat", {{"totalUsers", "1"}, {"currentUser", "user1"}, {"newUserID", "2"}, {"user1", "Anna"}},
          kUsersSlots);
    write("globals.dat", {{"clubHouseFlag", "1"}}, kGlobalsSlots);
    const std::chrono::milliseconds wait = host::setPlayersLockWait(std::chrono::milliseconds(100));
    {
        const testsupport::HeldElsewhere held((std::filesystem::path(data_.path()) / "users").string());
        ASSERT_TRUE(held.held());
        const int waits = host::playersLockWaits();
        FindUserName();
        EXPECT_EQ(host::playersLockWaits() - waits, 1);
        EXPECT_STREQ(sGetUserName(), "Anna");
    }
    host::setPlayersLockWait(wait);
}

TEST_F(UsersDbTest, RecordRulesAndAFullFile)
{
    RDATA record{};
    QV_RData(&record);
    EXPECT_STREQ(QV_getName(&record), "empty");
    EXPECT_STREQ(QV_getData(&record), " ");
    const std::string longText(32, 'a');
    EXPECT_EQ(QV_setName(&record, longText.c_str()), 0);
    EXPECT_STREQ(QV_getName(&record), "empty");
    EXPECT_EQ(QV_setAll_buff(&record, "name", longText.c_str(), 0), 0);
    EXPECT_STREQ(QV_getData(&record), " ");
    EXPECT_EQ(QV_setAll_buff(&record, "name", "value", 0), 1);
    EXPECT_STREQ(QV_getData(&record), "value");
    // With a length the bytes are taken as they are, zeros included.
    EXPECT_EQ(QV_setData_buff(&record, "ab\0cd", 5), 1);
    EXPECT_EQ(std::memcmp(QV_getData(&record), "ab\0cd", 5), 0);

    // Three slots, all used: a new name is refused and logged; a set of a
    // name there still works; a removal frees a slot for it.
    write("globals.dat", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, 3);
    RD_RDatFile(3, "users\\globals.dat");
    RD_setVariable("d", "4", 0);
    RD_setVariable("b", "22", 0);
    char value[32];
    RD_getVariable("d", value, 0);
    EXPECT_STREQ(value, "empty");
    EXPECT_NE(events().find("variables-file full: "), std::string::npos) << events();
    EXPECT_NE(events().find("globals.dat d"), std::string::npos) << events();
    RD_removeVariable("a");
    RD_setVariable("d", "4", 0);
    RD_zRDatFile();
    const formats::VariablesFile file = read("globals.dat", 3);
    EXPECT_EQ(file.usedCount(), 3);
    EXPECT_EQ(formats::recordName(file.record(0)), "d");
    EXPECT_EQ(file.valueOf("b"), "22");
}

int failSync(host::SafeSaveStep step, int)
{
    return step == host::SafeSaveStep::Sync ? EIO : 0;
}

TEST_F(UsersDbTest, AWriteBackFailingAfterTheTemporaryFileLeavesTheOldFile)
{
    programtest::ProgramWindow window;
    write("USERS.DAT", {{"totalUsers", "1"}, {"currentUser", "user1"}, {"newUserID", "2"}, {"user1", "Ada"}}, 109);
    const std::vector<uint8_t> before = readBytes(std::filesystem::path(data_.path()) / "users" / "USERS.DAT");
    host::setSafeSaveProbe(failSync);
    // Nothing changed: nothing is written, nothing said.
    gGetDBCount();
    gCloseDB();
    EXPECT_EQ(events().find(" message-box "), std::string::npos) << events();
    // A change lost twice: logged each time, said once.
    for (int i = 0; i < 2; ++i) {
        gGetDBCount();
        RD_setVariable("user2", "Bo", 0);
        gCloseDB();
    }
    EXPECT_EQ(readBytes(std::filesystem::path(data_.path()) / "users" / "USERS.DAT"), before);
    std::string path = host::paths().toWindows(data_.path()).value() + "\\users\\users.dat";
    for (char& c : path)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Said by the name of the file on disk.
    path = host::playersFileIn(path);
    EXPECT_EQ(programtest::occurrences(events(), " variables-file not written back: " + path + "\n"), 2u) << events();
    EXPECT_EQ(programtest::occurrences(events(), " message-box \"ERROR\" " + host::quotedForLog("Unable to save " + path + ".") +
                                  " pressed 1 -> 1\n"),
              1u)
        << events();
    // No temporary file is left beside it (and the folder's lock file).
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data_.path()) / "users"))
        files += entry.path().filename() != host::kPlayersLockName;
    EXPECT_EQ(files, 1u);
}

} // namespace
