// The launcher's saves after sign-in (a birthday, a removal) on a disk with
// no room for the new image: the players file stays whole, each failure is
// logged, the message box says it once, and the removed player's files
// stay with the roster that still lists it. A removal saved whose file
// cannot be deleted is said too.
#include "players.h"
#include "usersdb.h"

#include "syspaths.h"

#include "tests/host/temp_folder.h"
#include "tests/qvpw32/savefailure.h"

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(LauncherSaveFailedTest, ABirthdayAndARemovalThatCannotBeSavedAreSaidOnce)
{
    hosttest::TempFolder data;
    programtest::ProgramWindow window;
    const fs::path users = fs::path(data.path()) / "users";
    fs::create_directories(users);
    std::strcpy(gDataPath, (host::paths().toWindows(data.path()).value() + "\\").c_str());
    host::openEventLog(data / "events.log");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::writeVariables({{"totalUsers", "2"},
                                       {"currentUser", "user1"},
                                       {"newUserID", "3"},
                                       {"user1", std::string("Ann\0" "00/00/00\0", 13)},
                                       {"user2", std::string("Bob\0" "00/00/00\0", 13)}},
                                      109, bytes, error))
        << error;
    std::ofstream(users / "USERS.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    std::ofstream(users / "user2GP.dat") << "Bob's record";

    ReadDatFile();
    ASSERT_EQ(gSetUser("Ann"), 1);
    // The sign-in is saved: what the failed saves below leave whole.
    ASSERT_TRUE(tools::readFileBytes((users / "USERS.DAT").string(), bytes));
    host::setSafeSaveProbe(&programtest::diskFull);
    gSetBirthday("03/14/00");
    // Not saved, as against not found (0).
    EXPECT_EQ(gKillUser("Bob"), -1);
    EXPECT_TRUE(fs::exists(users / "user2GP.dat"));
    host::setSafeSaveProbe(nullptr);
    std::vector<uint8_t> after;
    ASSERT_TRUE(tools::readFileBytes((users / "USERS.DAT").string(), after));
    EXPECT_EQ(after, bytes);
    std::string path = host::paths().toWindows(data.path()).value() + "\\users\\users.dat";
    for (char& c : path)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Said by the name of the file on disk.
    path = host::playersFileIn(path);

    // Saved, while a file of his cannot be deleted (a folder in its place):
    // he is off the list, the rest of his files go, and it is said once.
    fs::create_directory(users / "user2.dat");
    EXPECT_EQ(gKillUser("Bob"), 1);
    EXPECT_FALSE(fs::exists(users / "user2GP.dat"));
    EXPECT_TRUE(fs::is_directory(users / "user2.dat"));
    DisposeGame();
    host::openEventLog("");
    gDataPath[0] = 0;
    const std::string log = hosttest::readText(data / "events.log");
    const std::string kept = host::playersFolderOf(path) + "user2.dat";
    EXPECT_EQ(programtest::occurrences(log, " variables-file not deleted: " + kept + ": Is a directory\n"), 1u) << log;
    EXPECT_EQ(programtest::occurrences(log, " message-box \"ERROR\" " + host::quotedForLog("Unable to delete " + kept + ".") +
                                                " pressed 1 -> 1\n"),
              1u)
        << log;
    EXPECT_GE(programtest::occurrences(log, " variables-file not written back: " + path + "\n"), 2u) << log;
    EXPECT_EQ(programtest::occurrences(log, " message-box \"ERROR\" " + host::quotedForLog("Unable to save " + path + ".") +
                             " pressed 1 -> 1\n"),
              1u)
        << log;
}

} // namespace
