// The launcher's system check (folders, Windows version, display, sound
// devices, the install folder) and its launch decision (the personalize
// question, the descriptor's program, one start at exit).
#include "launchertest.h"

#include "tests/support/child_status.h"

#include "host/system/ini.h"
#include "host/system/screen.h"

#include <sys/stat.h>

#include <map>

using namespace launchertest;

namespace {

constexpr const char* kIni = "QVCreate.INI";

// The helper puts the given lines under the one section these tests use. The caller supplies the
// line ends, so several keys can go in one string, each closed with CR LF.
std::string iniText(const std::string& lines)
{
    return "[Artlumen]\r\n" + lines;
}


class CheckSystemTest : public LauncherTest {
protected:
    // CheckSound of the launcher's INI beside it.
    std::string checkSound() const
    {
        // Sixteen bytes hold the expected "0" or "1" as well as "missing". That default also comes
        // back when there is no INI at all, so a test can tell "never written" from a stored
        // value.
        char value[16];
        host::getPrivateProfileString("Artlumen", "CheckSound", "missing", value, sizeof value,
                                      (installPath() + kIni).c_str());
        return value;
    }

    // The maker's folder at the root of the Windows folder's drive: the
    // Windows folder's parent, here.
    std::string makerIni() const
    {
        // parent_path() drops the last part of the path, so windowsFolder() has to come without a
        // trailing slash. With one, only the slash would go and the maker's folder would land
        // inside the Windows folder.
        return std::filesystem::path(windowsFolder()).parent_path().string() + "/QMXWIN/QV2000/QVCreate.INI";
    }
    void TearDown() override
    {
        // The path is worked out from windowsFolder(), so the removal comes before the base
        // fixture is torn down. For tests that wrote no maker's folder, remove_all finds nothing
        // and does no harm.
        std::filesystem::remove_all(std::filesystem::path(windowsFolder()).parent_path() / "QMXWIN");
        LauncherTest::TearDown();
    }
};

TEST_F(CheckSystemTest, TheDataFolderComesFromTheIniTheMakersFolderOrTheSigninFile)
{
    struct Row {
        const char* what;
        std::string installIni;   // beside the launcher; empty: none
        std::string makerIni;     // in the maker's folder; empty: none
        const char* signin;       // SGRSC\qvsignin with this extension; null: none
        std::string expected;     // "install": the current folder
    };
    // The rows fix an order of precedence. The second has both an INI and a sign-in file and
    // expects E:\CD\, so CDDrive wins; a sign-in file in turn wins over the maker's INI. With no
    // source the path is empty, yet CheckSystem still returns 1.
    const Row rows[] = {
        {"the install's INI", iniText("CDDrive=E:\\\r\n"), "", nullptr, "E:\\"},
        {"a backslash added", iniText("CDDrive=E:\\CD\r\n"), "", ".RSC", "E:\\CD\\"},
        {"the maker's folder", "", iniText("CDDrive=D:\\\r\n"), nullptr, "D:\\"},
        {"the sign-in file beside it", "", "", ".RSC", "install"},
        {"the sign-in library beside it", "", "", ".DLL", "install"},
        {"the sign-in file over the maker's folder", "", iniText("CDDrive=D:\\\r\n"), ".rsc", "install"},
        {"an INI without the key", iniText("PRINTOUT=1\r\n"), "", nullptr, ""},
        {"nothing", "", "", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An INI or SGRSC folder left by the row before would take precedence over the source this
        // row means to test.
        for (const auto& entry : std::filesystem::directory_iterator(install().path()))
            std::filesystem::remove_all(entry.path());
        // Removing a file that does not exist is not an error, so the first row passes here too.
        std::filesystem::remove(makerIni());
        if (!row.installIni.empty())
            hosttest::writeText(install().path() / kIni, row.installIni);
        if (!row.makerIni.empty())
            hosttest::writeText(makerIni(), row.makerIni);
        if (row.signin)
            hosttest::writeText(install().path() / (std::string("SGRSC/qvsignin") + row.signin), "container");
        // Both wave devices are present, so the sound question cannot appear and the dialog list
        // has to stay empty.
        startChecks({{"wave-devices", "out+in"}});
        EXPECT_EQ(CheckSystem(), 1);
        EXPECT_EQ(std::string(FullDataPath), installPath());
        EXPECT_EQ(std::string(GetResourcePath()), row.expected == "install" ? installPath() : row.expected);
        EXPECT_TRUE(dialogs().empty());
    }
}

TEST_F(CheckSystemTest, WithoutBothWaveDevicesTheLauncherSaysSo)
{
    struct Row {
        const char* what;
        const char* devices;
        const char* ini;        // CheckSound in the INI; null: none
        const char* answers;
        int16_t result;
        std::vector<std::string> shown;
        const char* written;    // CheckSound afterwards
    };
    // The dialog number tells what was found: 3040 for no device, 3041 for input only, 3042 for
    // output only. Button 1001 goes on and stores CheckSound=0, which still asks next time, as the
    // "input only" row shows; CheckSound=1 suppresses the question. The Exit row scripts no
    // answer, gets 1002 and stores nothing.
    const Row rows[] = {
        {"neither", "none", nullptr, "3040:1001", 1, {"3040 \"Quillmoor\" pressed 1001 -> 1"}, "0"},
        {"input only", "in", "0", "3041:1001", 1, {"3041 \"Quillmoor\" pressed 1001 -> 1"}, "0"},
        {"output only", "out", nullptr, "3042:1001", 1, {"3042 \"Quillmoor\" pressed 1001 -> 1"}, "0"},
        {"told not to ask", "out", "1", "", 1, {}, "1"},
        {"both", "out+in", nullptr, "", 1, {}, "missing"},
        {"Exit", "none", nullptr, "", 0, {"3040 \"Quillmoor\" pressed 1002 -> 0"}, "missing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The Exit row expects an empty gDataPath, while the rows before it leave that path
        // filled.
        programtest::resetProgramGlobals();
        // A CheckSound written by an earlier row would otherwise be read again, and the "both" row
        // could not find it missing.
        std::filesystem::remove(install().path() / kIni);
        if (row.ini)
            hosttest::writeText(install().path() / kIni, iniText(std::string("CheckSound=") + row.ini + "\r\n"));
        startChecks({{"wave-devices", row.devices}, {"dialog-answers", row.answers}, {"install", "/srv/quill"}});
        EXPECT_EQ(CheckSystem(), row.result);
        EXPECT_EQ(dialogs(), row.shown);
        EXPECT_EQ(checkSound(), row.written);
        // Exit stops before the install folder is looked up.
        EXPECT_EQ(gDataPath[0] != 0, row.result == 1);
    }
}

TEST_F(CheckSystemTest, AnOldWindowsOrASixteenColourDisplayEndsTheLauncher)
{
    struct Row {
        const char* what;
        std::map<std::string, std::string> settings;
        int16_t result;
        std::vector<std::string> shown;
        const char* logged = nullptr;
    };
    // Major and minor count as separate whole numbers. So 3.9 is refused while 3.10 passes,
    // because 9 is less than 10, and 2.99 is refused for its major number whatever the minor. A
    // depth of 4 bits gives the 16 colours that are turned away.
    const Row rows[] = {
        {"Windows 3.0", {{"windows-version", "3.0"}}, 0, {"3015 \"Quillmoor\" pressed 1 -> 1"}},
        {"Windows 3.1", {{"windows-version", "3.10"}}, 1, {}},
        {"Windows 3.9", {{"windows-version", "3.9"}}, 0, {"3015 \"Quillmoor\" pressed 1 -> 1"}},
        {"Windows 2.99", {{"windows-version", "2.99"}}, 0, {"3015 \"Quillmoor\" pressed 1 -> 1"}},
        {"not a version: the default", {{"windows-version", "five"}}, 1, {}, "settings-error windows-version five"},
        {"16 colours", {{"depth", "4"}}, 0, {"3035 \"Quillmoor\" pressed 1002 -> 0"}},
        {"high colour", {{"depth", "16"}}, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row is const, so the wave devices are added to a copy; they keep the sound question
        // out of the expected dialogs.
        std::map<std::string, std::string> settings = row.settings;
        settings["wave-devices"] = "out+in";
        startChecks(settings);
        EXPECT_EQ(CheckSystem(), row.result);
        EXPECT_EQ(dialogs(), row.shown);
        // Most rows leave logged null, and a null pointer must not reach find().
        if (row.logged) {
            EXPECT_NE(eventLog().find(row.logged), std::string::npos);
        }
    }
}

TEST_F(CheckSystemTest, TheCommandLinesLastCharacterChoosesTheScreenBuffer)
{
    struct Row {
        char character;
        int depth;
        int16_t wing;
        int16_t dib;
        int16_t colours;
    };
    // Only '2' and '3' turn WinG off; no character, '1' and an unknown 'x' keep it. '3' selects
    // the DIB at 8 bits, but '2' does so only at 16 and selects neither buffer at 8. The colour
    // count is 256 at 8 bits and 0 at the deeper settings.
    const Row rows[] = {
        {0, 8, 1, 0, 256}, {'1', 8, 1, 0, 256}, {'2', 8, 0, 0, 256},
        {'2', 16, 0, 1, 0}, {'3', 8, 0, 1, 256}, {'x', 24, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(1, row.character) + " " + std::to_string(row.depth));
        startChecks({{"wave-devices", "out+in"}, {"depth", std::to_string(row.depth)}});
        // CheckSystem makes the choice, so the character has to be in place before the call.
        gCmdLine = row.character;
        EXPECT_EQ(CheckSystem(), 1);
        EXPECT_EQ(gUseWING, row.wing);
        EXPECT_EQ(gUseDib, row.dib);
        EXPECT_EQ(gNumColors, row.colours);
    }
}

TEST_F(CheckSystemTest, TheInstallFolderIsTheCreativeProgramsFromTheRegistry)
{
    // The host path comes back in Windows form: /srv/quill becomes C:\srv\quill\, with the drive
    // in front and a closing backslash.
    startChecks({{"wave-devices", "out+in"}, {"install", "/srv/quill"}});
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_STREQ(GetDataPath(), "C:\\srv\\quill\\");
}

class LaunchTest : public LauncherTest {
protected:
    // Line ends matter to the rows below, which include a lone LF and a last line with no end, so
    // each text carries its own.
    void writeDescriptor(const std::string& text) const { cd().write("ZNTDescriptor.txt", bytesOf(text)); }
};

TEST_F(LaunchTest, TheProgramStartedAtTheEnd)
{
    struct Row {
        const char* what;
        int16_t newPlayer;
        const char* answers;
        std::string descriptor;   // empty: none
        const char* program;
        std::vector<std::string> shown;
    };
    const std::string plain = "Title Pebblegate\r\nWinExeName QVPW32.exe\r\n";
    // Answering yes selects Assessment.exe even though the descriptor names QVPW32.exe. Otherwise
    // the descriptor decides, and Creative.exe is the result when it is absent or has no such key.
    const Row rows[] = {
        {"a returning player", 0, "", plain, "QVPW32.exe", {}},
        {"a new player who says yes", 1, "3001:1001", plain, "Assessment.exe",
         {"3001 \"Personalize\" pressed 1001 -> 1"}},
        {"a new player who says no", 1, "3001:1002", plain, "QVPW32.exe",
         {"3001 \"Personalize\" pressed 1002 -> 0"}},
        {"no descriptor", 0, "", "", "Creative.exe", {}},
        {"no WinExeName line", 0, "", "Title Pebblegate\r\n", "Creative.exe", {}},
        // The key is exactly WinExeName: a WinExeNamePath line first is
        // passed over, not started.
        {"WinExeNamePath first", 0, "", "WinExeNamePath C:\\Program Files\\Pebblegate\r\nWinExeName QVPW32.exe\r\n",
         "QVPW32.exe", {}},
        {"a key alone and one without a name", 0, "", "WinExeName\r\nWinExeName \r\nWinExeName Creative.exe\r\n",
         "Creative.exe", {}},
        {"a tab after the key, LF ends", 0, "", "WinExeName\tAssessment.exe\n", "Assessment.exe", {}},
        {"the last line without an end", 0, "", "WinExeName QVPW32.exe", "QVPW32.exe", {}},
        // A line longer than 259 characters is read in pieces: the key at
        // the start of the second piece counts.
        {"a long line read in pieces", 0, "", std::string(259, 'x') + "WinExeName QVPW32.exe\r\n", "QVPW32.exe", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The "no descriptor" row would otherwise find the file of the row before it.
        std::filesystem::remove(cd().path() / "ZNTDescriptor.txt");
        if (!row.descriptor.empty())
            writeDescriptor(row.descriptor);
        startChecks({{"dialog-answers", row.answers}});
        // CheckSystem is not run in this test, so the CD path is filled in by hand before the
        // launch decision.
        std::strcpy(FullCDPath, cdPath().c_str());
        // Cleared for each row, so that the -1 checked below comes from this call.
        gQuitFlag = 0;
        launchAfterSignin(row.newPlayer);
        EXPECT_STREQ(chainAppPath, row.program);
        EXPECT_EQ(gQuitFlag, -1);
        EXPECT_EQ(dialogs(), row.shown);
    }
}

// The launcher's end as a process: the program named last starts once,
// from the exit handlers, before the launcher's exit is logged.
TEST_F(LaunchTest, OneStartIsLoggedBeforeTheLaunchersExit)
{
    writeDescriptor("WinExeName QVPW32.exe\r\n");
    hosttest::TempFolder programs;
    // The file has no .exe: the expected log line shows QVPW32.exe being matched to a program
    // called QVPW32.
    hosttest::writeText(programs / "QVPW32", "#!/bin/sh\n");
    ::chmod((programs / "QVPW32").c_str(), 0755);
    const std::string log = logPath();
    std::remove(log.c_str());
    // The settings stand before the program name, so the shell passes them to this one process
    // only. The single quotes keep paths with spaces whole. With starts set to log, the program is
    // looked up and logged as "(not started)".
    const std::string command = "QVHOST_STARTS=log QVHOST_PROGRAMS='" + programs.path() + "' QVHOST_EVENT_LOG='" +
                                log + "' QVHOST_DRIVE_C=/ '" + std::string(QV_CHAIN_PROBE) + "' '" + cdPath() + "'";
    EXPECT_EQ(testsupport::runCommand(command), 0);
    std::vector<std::string> lines;
    std::istringstream in(hosttest::readText(log));
    // Each line loses everything up to its first space. A line without a space stays whole, since
    // npos + 1 wraps round to 0.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1));
    // An ASSERT, because the lines below index three entries and must not run on a shorter log.
    ASSERT_EQ(lines.size(), 3u) << hosttest::readText(log);
    EXPECT_EQ(lines[0].rfind("start ", 0), 0u);
    EXPECT_EQ(lines[1], "program-start QVPW32.exe -> " + programs.path() + "/QVPW32 (not started)");
    EXPECT_EQ(lines[2], "exit 0");
}

} // namespace
