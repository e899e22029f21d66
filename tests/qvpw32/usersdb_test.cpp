// The players database as the preschool program reads it at its start, over
// files written by the tools' writer: the hand-over flags, the folder rule,
// and one wait for a lock held elsewhere.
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

} // namespace
