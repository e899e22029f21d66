// Who is playing, in this process: the player key, the name and birthday
// from their 32 bytes, the install folders and the product flags, and a
// players' file that cannot be written back.
#include "Creative/studiousers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"
#include "tests/creative/playersfiles.h"
#include "tests/host/temp_folder.h"
#include "tests/host/uitest.h"
#include "tests/support/held_elsewhere.h"
#include "tools/lib/file_bytes.h"

namespace {

namespace fs = std::filesystem;

using creativetest::Values;
using creativetest::variablesFile;

class StudioUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = host::settings();
        previous_ = fs::current_path();
        fs::create_directories(folder_ / "install/users");
        fs::current_path(folder_ / "install");
        install_ = host::paths().toWindows(folder_ / "install").value() + "\\";
        std::string text = "REGEDIT4\n";
        auto key = [&text](const char* title, const std::string& folder) {
            std::string escaped;
            for (char c : folder)
                escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
            text += std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\") + title + "\\InstalledPath]\n@=\"" +
                    escaped + "\"\n";
        };
        key("Artlumen", install_);
        key("Pebblegate", install_ + "pebble");
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Dewhollow\\InstalledPath]\n@=-\n";
        hosttest::writeText(folder_ / "registry.txt", text);
        host::useSettings(host::Settings::fromPairs(
            {{"registry", folder_ / "registry.txt"}, {"event-log", folder_ / "events.log"}}));
        host::openEventLog(folder_ / "events.log");
    }
    void TearDown() override
    {
        host::openEventLog("");
        host::useSettings(saved_);
        fs::current_path(previous_);
    }

    void users(const Values& values)
    {
        ASSERT_TRUE(tools::writeFileBytes(folder_ / "install/users/USERS.DAT", variablesFile(109, values)));
    }

    host::Settings saved_ = host::Settings::fromPairs({});
    fs::path previous_;
    hosttest::TempFolder folder_;
    std::string install_;
};

TEST_F(StudioUsers, NamesAndBirthdaysInTheirThirtyTwoBytes)
{
    struct Case {
        const char* name;
        std::string value;
        std::string player;
        int16_t month, day;
    };
    const Case cases[] = {
        {"name and birthday", std::string("Ann\0" "06/03/00", 12), "Ann", 6, 3},
        {"no birthday after the zero", std::string("Ann\0", 4), "Ann", 0, 0},
        {"month only", std::string("Ann\0" "11/", 7), "Ann", 11, 0},
        {"26 characters", std::string(26, 'n') + std::string("\0" "12/31", 6), std::string(26, 'n'), 12, 31},
        {"27 characters", std::string(27, 'n') + std::string("\0" "12/31", 5), std::string(27, 'n'), 0, 0},
        {"no zero at all", std::string(32, 'n'), std::string(31, 'n'), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        users({{"totalUsers", "1"}, {"currentUser", "user3"}, {"user3", c.value}});
        ASSERT_TRUE(loadStudioUsers());
        EXPECT_EQ(std::string(getPlayerName()), c.player);
        int16_t month = -1, day = -1;
        getPlayerBirthday(month, day);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(std::string(getUserFilePath()), install_ + "users\\user3.dat");
    }
}

TEST_F(StudioUsers, OnlyAPlayerKeyNamesAFile)
{
    struct Case {
        const char* key;
        const char* file;  // under the users folder
        bool refused;
    };
    const Case cases[] = {
        {"user3", "user3.dat", false},
        {"USER12", "user12.dat", false},
        {"User007", "user7.dat", false},
        {"..\\x", "USER0.DAT", true},
        {"user1234", "USER0.DAT", true},
        {"user3 ", "USER0.DAT", true},
        {"0", "USER0.DAT", false},
        {"empty", "USER0.DAT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fs::remove(folder_ / "events.log");
        host::openEventLog(folder_ / "events.log");
        Values values = {{"totalUsers", "1"}, {"currentUser", c.key}, {"user3", "Ann"}, {"user12", "Tom"},
                         {"user7", "Bo"}};
        // A record under the key's own text is never read.
        if (std::string(c.key) != "empty")
            values.push_back({c.key, "Key"});
        users(values);
        ASSERT_TRUE(loadStudioUsers());
        EXPECT_EQ(std::string(getUserFilePath()), install_ + "users\\" + c.file);
        if (std::string(c.file) == "USER0.DAT") {
            EXPECT_EQ(std::string(getPlayerName()), "");
        }
        const std::string log = hosttest::readText(folder_ / "events.log");
        EXPECT_EQ(log.find("current-user-refused \"" + std::string(c.key) + "\"") != std::string::npos, c.refused)
            << log;
    }
}

TEST_F(StudioUsers, InstallFoldersAndProductFlags)
{
    users({});
    ASSERT_TRUE(loadStudioUsers());
    EXPECT_EQ(std::string(getProductPath(2)), install_ + "pebble\\");
    EXPECT_EQ(std::string(getProductPath(0)), "");
    EXPECT_EQ(std::string(getProductPath(4)), "");
    EXPECT_EQ(std::string(getStudioPath()), "");  // no players there: the current folder's
    EXPECT_EQ(getProgramFlag(), 0);
    setProductFlags();
    EXPECT_EQ(productFlags[2], 1);
    EXPECT_EQ(productFlags[0], 0);
    EXPECT_EQ(product2or3Present, 1);
    EXPECT_EQ(products0and2Present, 0);
    // The clubhouse changes flags and asks for the derived ones again.
    productFlags[0] = 1;
    updateProductFlags();
    EXPECT_EQ(products0and2Present, 1);
    // Start-up leaves both players' files behind where it looked.
    EXPECT_TRUE(fs::exists(folder_ / "install/users/GLOBALS.DAT"));
}

// The disk has no room (nor inode) for a new image: every save fails.
int noRoomForPlayersFiles(host::SafeSaveStep, int)
{
    return ENOSPC;
}

// The start reads the players' files and changes nothing in them: they are
// not written again (another program may save them meanwhile), so a disk
// without room loses nothing and nothing is said.
TEST_F(StudioUsers, ThePlayersFilesReadAtTheStartAreNotWrittenAgain)
{
    users({{"totalUsers", "1"}, {"currentUser", "user3"}, {"user3", "Ann"}});
    ASSERT_TRUE(tools::writeFileBytes(folder_ / "install/users/GLOBALS.DAT", variablesFile(100, {})));
    std::vector<uint8_t> before[2];
    ASSERT_TRUE(tools::readFileBytes(folder_ / "install/users/USERS.DAT", before[0]));
    ASSERT_TRUE(tools::readFileBytes(folder_ / "install/users/GLOBALS.DAT", before[1]));
    // The display alone: the program's window does not exist yet.
    uitest::HeadlessWorld world;
    host::setSafeSaveProbe(&noRoomForPlayersFiles);
    ASSERT_TRUE(loadStudioUsers());
    host::setSafeSaveProbe(nullptr);
    EXPECT_EQ(std::string(getPlayerName()), "Ann");
    const std::string log = hosttest::readText(folder_ / "events.log");
    EXPECT_EQ(log.find(" message-box "), std::string::npos) << log;
    EXPECT_EQ(log.find("not written back"), std::string::npos) << log;
    std::vector<uint8_t> after;
    ASSERT_TRUE(tools::readFileBytes(folder_ / "install/users/USERS.DAT", after));
    EXPECT_EQ(after, before[0]);
    ASSERT_TRUE(tools::readFileBytes(folder_ / "install/users/GLOBALS.DAT", after));
    EXPECT_EQ(after, before[1]);
}

// A players list that is there but cannot be read (a folder in its place):
// nobody is playing, no user file is kept (no child's work goes to the
// shared USER0.DAT), the current folder is not tried instead, and the
// reason is logged.
TEST_F(StudioUsers, APlayersListThatCannotBeReadKeepsNoUserFile)
{
    fs::create_directory(folder_ / "install/users/USERS.DAT");
    ASSERT_TRUE(loadStudioUsers());
    EXPECT_EQ(std::string(getUserFilePath()), "");
    EXPECT_EQ(std::string(getPlayerName()), "");
    EXPECT_EQ(std::string(getStudioPath()), install_);
    EXPECT_TRUE(fs::is_directory(folder_ / "install/users/USERS.DAT"));
    const std::string log = hosttest::readText(folder_ / "events.log");
    EXPECT_NE(log.find(" variables-file not read: " + install_ + "users\\USERS.DAT: Is a directory\n"),
              std::string::npos)
        << log;
}

// The start's reads (the players list, then the flags) under a lock
// another program holds past the wait: one wait for the start.
TEST_F(StudioUsers, TheStartWaitsForALockHeldElsewhereOnce)
{
    users({{"totalUsers", "1"}, {"currentUser", "user3"}, {"user3", "Ann"}});
    const std::chrono::milliseconds wait = host::setPlayersLockWait(std::chrono::milliseconds(100));
    {
        const testsupport::HeldElsewhere held(folder_ / "install/users");
        ASSERT_TRUE(held.held());
        const int waits = host::playersLockWaits();
        ASSERT_TRUE(loadStudioUsers());
        EXPECT_EQ(host::playersLockWaits() - waits, 1);
        EXPECT_EQ(std::string(getPlayerName()), "Ann");
    }
    host::setPlayersLockWait(wait);
}

TEST_F(StudioUsers, AnInstallFolderThatDoesNotFit)
{
    // 255 characters without the backslash: with it the text would not fit.
    std::string longFolder = "C:\\" + std::string(252, 'f');
    ASSERT_EQ(longFolder.size(), 255u);
    std::string text = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Copperglen\\InstalledPath]\n@=\"C:\\\\" +
                       std::string(252, 'f') + "\"\n";
    hosttest::writeText(folder_ / "registry.txt", text);
    std::string path = "x";
    readInstalledPath(path, "Copperglen");
    EXPECT_EQ(path, "");
    hosttest::writeText(folder_ / "registry.txt", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Copperglen\\"
                                                  "InstalledPath]\n@=\"C:\\\\cg\"\n");
    readInstalledPath(path, "Copperglen");
    EXPECT_EQ(path, "C:\\cg\\");
    readInstalledPath(path, "Nothing");
    EXPECT_EQ(path, "");
}

} // namespace
