/*
 * Checks how host settings are gathered from the command line and from QVHOST_ environment
 * variables, how they turn into typed answers with defaults, and how starting a program applies
 * them. A test either parses an argument list, from which the host arguments are removed, or
 * builds settings from name and value pairs. The environment, the current settings and the paths
 * belong to the whole process, so the fixture saves them, starts each test without host variables
 * and restores them afterwards. The clock and the event log are outside its care, so tests that
 * start the host within this process put those back themselves.
 */
#include "host/system/settings.h"
#include "host/system/user_folders.h"

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// The environment has to be walked as a list, because getenv finds only names known beforehand.
extern char** environ;

namespace {

using hosttest::readText;
using hosttest::ScopedEnv;
using hosttest::TempFolder;

// Takes every QVHOST_ variable out of the environment for the test and puts
// the old ones back afterwards.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whole entries are copied before the clearing, since the pointers in environ need not
        // outlast a change to the environment.
        for (char** env = environ; *env; ++env) {
            std::string entry(*env);
            if (entry.rfind("QVHOST_", 0) == 0)
                saved.push_back(entry);
        }
        clearHostEnvironment();
        savedSettings = host::settings();
        savedPaths = host::paths();
    }
    void TearDown() override
    {
        // Clearing comes first, so that variables a test exported itself do not stay behind among
        // the restored ones.
        clearHostEnvironment();
        for (const std::string& entry : saved) {
            // The first equals sign ends the name, so a value with another one in it survives:
            // QVHOST_INSTALL=/a=b goes back as /a=b.
            const std::size_t eq = entry.find('=');
            ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        host::useSettings(savedSettings);
        host::paths() = savedPaths;
    }

    // Works in two passes: unsetenv alters the list that environ points to, so removing entries
    // during the walk could skip some.
    static void clearHostEnvironment()
    {
        std::vector<std::string> names;
        for (char** env = environ; *env; ++env) {
            std::string entry(*env);
            if (entry.rfind("QVHOST_", 0) == 0)
                names.push_back(entry.substr(0, entry.find('=')));
        }
        for (const std::string& name : names)
            ::unsetenv(name.c_str());
    }

    std::vector<std::string> saved;
    host::Settings savedSettings;
    host::PathTranslator savedPaths;
};

TEST_F(SettingsTest, CommandLineWinsAndIsTakenOut)
{
    ScopedEnv display("QVHOST_DISPLAY", "headless");
    ScopedEnv clock("QVHOST_CLOCK", "virtual");
    ScopedEnv cd("QVHOST_DRIVE_E", "/env/cd");
    ScopedEnv unrelated("QVHOSTDISPLAY", "fullscreen");

    // The names are matched without regard to case (Drive-D), a value may hold an equals sign
    // itself (/a=b), and --hostile stays because the prefix includes the dash after "host".
    std::vector<std::string> args = {"-x", "--host-display=fullscreen", "file.txt", "--host-Drive-D=/d",
                                     "--host-screen=800x600", "--hostile", "--host-install=/a=b"};
    const host::Settings s = host::Settings::fromProcess(args);

    EXPECT_EQ(args, (std::vector<std::string>{"-x", "file.txt", "--hostile"}));
    EXPECT_EQ(s.display(), host::DisplayKind::FullScreen);
    EXPECT_EQ(s.clock(), host::ClockKind::Virtual);
    EXPECT_EQ(s.screenWidth(), 800);
    EXPECT_EQ(s.screenHeight(), 600);
    EXPECT_EQ(s.installFolder(), "/a=b");
    // Drives come together from three places: C from the default, D from the command line and E
    // from the environment.
    EXPECT_EQ(s.drives(),
              (std::map<char, std::string>{{'C', host::userDataFolder()}, {'D', "/d"}, {'E', "/env/cd"}}));
    EXPECT_EQ(s.get("DRIVE_D"), "/d");
}

TEST_F(SettingsTest, ExportReachesChildPrograms)
{
    ScopedEnv display("QVHOST_DISPLAY", "window");
    std::vector<std::string> args = {"--host-display=headless", "--host-event-log=/tmp/log"};
    // The command line has already won over the "window" set above, and the export must overwrite
    // that variable, or a child would open a window.
    host::Settings::fromProcess(args).exportToEnvironment();

    EXPECT_STREQ(std::getenv("QVHOST_DISPLAY"), "headless");
    EXPECT_STREQ(std::getenv("QVHOST_EVENT_LOG"), "/tmp/log");

    // What a child started now reads with no host arguments of its own.
    std::vector<std::string> childArgs = {"/child"};
    const host::Settings child = host::Settings::fromProcess(childArgs);
    EXPECT_EQ(child.display(), host::DisplayKind::Headless);
    EXPECT_EQ(child.eventLogPath(), "/tmp/log");
    EXPECT_EQ(childArgs, std::vector<std::string>{"/child"});
}

TEST_F(SettingsTest, EnvironmentNames)
{
    // The name is put in capitals, its dashes become underscores and the prefix goes in front.
    EXPECT_EQ(host::Settings::envName("drive-c"), "QVHOST_DRIVE_C");
    EXPECT_EQ(host::Settings::envName("event-log"), "QVHOST_EVENT_LOG");
}

TEST_F(SettingsTest, TypedAnswersFallBackOnBadValues)
{
    struct Row {
        std::map<std::string, std::string> pairs;
        host::DisplayKind display;
        int width, height, depth;
    };
    // A screen size is taken whole or not at all: "800" without a height gives 640 by 480, not 800
    // by 480. A zero side ("0x5") and trailing characters ("800x600x") are refused as well.
    // Display names and the x between the sides may be in either case, and each bad value falls
    // back by itself to window, 640 by 480 or depth 8.
    const Row rows[] = {
        {{}, host::DisplayKind::Window, 640, 480, 8},
        {{{"display", "HeadLess"}, {"screen", "1024x768"}, {"depth", "16"}}, host::DisplayKind::Headless, 1024, 768, 16},
        {{{"display", "fullscreen"}, {"screen", "800X600"}, {"depth", "32"}}, host::DisplayKind::FullScreen, 800, 600, 32},
        {{{"display", "bogus"}, {"screen", "0x5"}, {"depth", "abc"}}, host::DisplayKind::Window, 640, 480, 8},
        {{{"screen", "800"}, {"depth", "64"}}, host::DisplayKind::Window, 640, 480, 8},
        {{{"screen", "800x600x"}, {"depth", "-8"}}, host::DisplayKind::Window, 640, 480, 8},
    };
    for (const Row& row : rows) {
        const host::Settings s = host::Settings::fromPairs(row.pairs);
        EXPECT_EQ(s.display(), row.display);
        EXPECT_EQ(s.screenWidth(), row.width);
        EXPECT_EQ(s.screenHeight(), row.height);
        EXPECT_EQ(s.colorDepth(), row.depth);
    }

    // A fixed home lets the expected default folders be written out in full.
    ScopedEnv home("HOME", "/home/kid");
    const host::Settings empty = host::Settings::fromPairs({});
    EXPECT_EQ(empty.clock(), host::ClockKind::Real);
    EXPECT_EQ(empty.windowsFolder(), "/home/kid/.local/share/quillsuite/windows");
    EXPECT_EQ(empty.drives(), (std::map<char, std::string>{{'C', "/home/kid/.local/share/quillsuite"}}))
        << "C: is the user's data folder, not the whole file system";
    EXPECT_EQ(empty.eventLogPath(), std::nullopt);
    EXPECT_EQ(empty.installFolder(), std::nullopt);
    EXPECT_EQ(host::Settings::fromPairs({{"event-log", ""}}).eventLogPath(), std::nullopt);
    EXPECT_EQ(host::Settings::fromPairs({{"windows", "/w"}}).windowsFolder(), "/w");
    // C:\windows follows drive C unless the setting names another folder.
    EXPECT_EQ(host::Settings::fromPairs({{"drive-c", "/srv/c"}}).windowsFolder(), "/srv/c/windows");
    EXPECT_EQ(host::Settings::fromPairs({{"drive-c", "/srv/c"}, {"windows", "/w"}}).windowsFolder(), "/w");
}

// Without a home folder the suite's data stays private to the user.
TEST_F(SettingsTest, WithoutAHomeTheDataFolderIsPrivate)
{
    const std::string folder = host::privateTempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st;
    // lstat does not follow a symbolic link, so a link standing in for the folder would be judged
    // by its own mode and owner.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    // The mask drops the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    ScopedEnv home("HOME", "");
    // The account's home stands in when there is one.
    const passwd* pw = ::getpwuid(::getuid());
    // getpwuid gives null for a user without an account entry, so the pointer is tested before its
    // folder is read; without one, the data goes into the private temporary folder.
    const std::string expected =
        pw && pw->pw_dir && *pw->pw_dir ? std::string(pw->pw_dir) + "/.local/share/quillsuite" : folder + "/data";
    EXPECT_EQ(host::userDataFolder(), expected);
    // Searching backwards from position 0 can match only at the start, so this says that the path
    // does not begin with /tmp/.local, a fixed name in a folder all users share.
    EXPECT_NE(host::userDataFolder().rfind("/tmp/.local", 0), 0u);
}

TEST_F(SettingsTest, StartProcessSetsUpTheHost)
{
    TempFolder tmp;
    const std::string log = tmp / "events.log";
    const std::string driveArg = "--host-drive-c=" + tmp.path();
    const std::string logArg = "--host-event-log=" + log;
    std::vector<std::string> argvText = {"/opt/suite/Creative.exe", "--host-clock=virtual", driveArg, "/fast", logArg,
                                         "a b"};
    // The pointers lead into the strings of argvText, which must neither move nor go away while
    // argv is in use. A null ends the list, as in main, and is not counted in the argument count.
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program name and the host arguments are gone and the rest is joined with single spaces.
    // No quotes are added, so "a b" can no longer be told from two arguments.
    EXPECT_EQ(host::startProcess(static_cast<int>(argvText.size()), argv.data()), "/fast a b");

    EXPECT_EQ(host::settings().clock(), host::ClockKind::Virtual);
    EXPECT_NE(dynamic_cast<host::VirtualClock*>(&host::clock()), nullptr);
    EXPECT_EQ(host::paths().driveFolder('C'), tmp.path());
    EXPECT_STREQ(std::getenv("QVHOST_CLOCK"), "virtual");
    // The log names the program without its folder but with its extension, followed by the same
    // line that startProcess returned.
    EXPECT_EQ(readText(log), "0 start Creative.exe /fast a b\n");

    host::openEventLog("");
    // The fixture does not restore the clock; passing null brings back a real one, as the next
    // check shows.
    host::useClock(nullptr);
    EXPECT_NE(dynamic_cast<host::RealClock*>(&host::clock()), nullptr);
}

TEST_F(SettingsTest, TheEventLogGetsTheExitCode)
{
    TempFolder tmp;
    const std::string log = tmp / "events.log";
    std::vector<std::string> argvText = {"/opt/suite/QV.exe", "--host-clock=virtual", "--host-event-log=" + log};
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Death tests run their statement in a child process, so the clock and settings of this
    // process stay as they were and need no resetting here. The log file is how the child's two
    // lines get back to the test.
    const int argc = static_cast<int>(argvText.size());
    // exit(-1), as the programs end on a fatal error, reaches the parent as 255.
    EXPECT_EXIT(
        {
            host::startProcess(argc, argv.data());
            std::exit(-1);
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EQ(readText(log), "0 start QV.exe\n0 exit 255\n");
}

// A malformed players-lock-wait is said as the program starts, as a date is,
// before any lock is waited for: on stderr and in the event log.
TEST_F(SettingsTest, AMalformedPlayersLockWaitIsSaidAtStart)
{
    // Zero is a valid wait, while a sign or a unit after the digits is not. The flag says whether
    // a complaint is expected.
    const struct {
        std::string value;
        bool said;
    } rows[] = {{"250", false}, {"0", false}, {"abc", true}, {"5s", true}, {"-1", true}, {"", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        TempFolder tmp;
        const std::string log = tmp / "events.log";
        std::vector<std::string> argvText = {"/opt/suite/qvusers", "--host-clock=virtual",
                                             "--host-event-log=" + log, "--host-players-lock-wait=" + row.value};
        std::vector<char*> argv;
        for (std::string& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The capture has to be running before the host starts, and is collected in each round
        // because only one can be open at a time.
        testing::internal::CaptureStderr();
        host::startProcess(static_cast<int>(argvText.size()), argv.data());
        const std::string said = testing::internal::GetCapturedStderr();
        // The log and the clock are put back within the loop, as each row starts the host anew
        // with a log in its own temporary folder.
        host::openEventLog("");
        host::useClock(nullptr);
        // The start line comes first even for a bad value, which is reported without stopping the
        // program. The inner parentheses are needed because + binds tighter than the conditional
        // operator.
        EXPECT_EQ(readText(log), "0 start qvusers\n" +
                                     (row.said ? "0 settings-error players-lock-wait " + row.value + "\n" : ""));
        EXPECT_EQ(said, row.said ? "host setting players-lock-wait: not a number of milliseconds: " + row.value + "\n"
                                 : "");
    }
}

} // namespace
