// The preschool program's start-up checks: the CD folder, the Windows
// version, the display, the sound check and its INI key, the install
// folder, and the signed-in child's record file and name.
#include "tests/qmx/hostdialogs.h"
#include "tests/qvpw32/programtest.h"

#include "playerrec.h"
#include "syscheck.h"
#include "syspaths.h"
#include "userglobals.h"
#include "usersdb.h"

#include "windlog.h"

#include "host/drawing/font.h"
#include "host/system/ini.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_controls.h"
#include "host/ui/display.h"
#include "host/ui/window.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kIni = "QVCREATE.INI";

// The section name matches the one checkSound reads. Callers end each of their lines with CRLF
// themselves.
std::string iniText(const std::string& lines)
{
    return "[Artlumen]\r\n" + lines;
}

// Keeps two separate folders, so a test can tell from a path which one CheckSystem chose: install_
// is the current folder and registry_ is what the registry value names. A test first writes its
// files, then calls startChecks, then CheckSystem, and reads the results from globals, the event
// log and the INI.
class PreschoolCheckTest : public programtest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        instance_.programFile = host::runningProgramFile();
        gInstance = &instance_;
        here_ = std::make_unique<programtest::ScopedFolder>(install_.path());
    }

    void TearDown() override
    {
        // The watcher can hold references to a test's locals, and gInstance points into this
        // fixture, so both are cleared before either goes away. The other globals would otherwise
        // carry their values into the next test.
        qmxtest::dialogWatcher() = nullptr;
        here_.reset();
        gInstance = nullptr;
        gDataPath[0] = 0;
        gClubHouseFlag = 0;
        ProgramTest::TearDown();
    }

    // A world whose only window owns the dialogs, as before the program's
    // window exists; the registry names the registry folder unless told.
    void startChecks(std::map<std::string, std::string> settings = {})
    {
        // emplace leaves a key that is already there alone, so a test's own value wins. Even
        // {"install", ""} counts as given and keeps the registry folder out.
        settings.emplace("install", registry_.path());
        settings.emplace("wave-devices", "out+in");
        startWorld("", std::move(settings));
        host::WindowClass owner;
        owner.procedure = qmxtest::dialogOwnerProc;
        owner.name = "QVDIALOGOWNER";
        host::registerClass(owner);
        gWnd = host::createWindow(owner.name, "owner", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
    }

    std::vector<std::string> dialogs() const { return qmxtest::loggedDialogs(logPath()); }
    // The backslash at the end lets callers append a file name directly, and matches the form in
    // which the program keeps its folders.
    std::string winPath(const fs::path& folder) const { return host::paths().toWindows(folder.string()).value() + "\\"; }

    static void writeVariables(const fs::path& file, const std::vector<tools::VariableRecord>& records,
                               int32_t slots)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        // A failed ASSERT leaves only this helper, which must return void for it; the calling test
        // runs on without the file.
        ASSERT_TRUE(tools::writeVariables(records, slots, bytes, error)) << error;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // CheckSystem reads it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::string checkSound() const
    {
        char value[16];
        // The default "missing" tells an absent key from one that holds a value. The full path
        // ties the read to the INI in the install folder.
        host::getPrivateProfileString("Artlumen", "CheckSound", "missing", value, sizeof value,
                                      (winPath(install_.path()) + kIni).c_str());
        return value;
    }

    host::Instance instance_;
    qmxtest::Folder install_;
    qmxtest::Folder registry_;
    // Declared after install_ and so destroyed before it, should TearDown not have reset it.
    std::unique_ptr<programtest::ScopedFolder> here_;
};

TEST_F(PreschoolCheckTest, TheChecksEndTheProgramOrChooseItsScreen)
{
    struct Row {
        const char* what;
        std::map<std::string, std::string> settings;
        char commandLine;
        int16_t result;
        std::vector<std::string> shown;
        // Compared only in rows whose result is 1; rows that leave it out expect no DIB.
        int16_t dib = 0;
    };
    // A shown entry gives the dialog's number, its title, the controls pressed and the dialog's
    // own result. That result is not CheckSystem's: under Windows 3.0 the dialog returns 1, yet
    // the check returns 0.
    const Row rows[] = {
        {"Windows 3.0", {{"windows-version", "3.0"}}, 0, 0, {"3015 \"Quillmoor\" pressed 1 -> 1"}},
        {"Windows 3.1", {{"windows-version", "3.10"}}, 0, 1, {}},
        {"16 colours", {{"depth", "4"}}, 0, 0, {"3035 \"Quillmoor\" pressed 1002 -> 0"}},
        {"command line 3: a DIB", {{"depth", "8"}}, '3', 1, {}, 1},
        {"command line 2 on 16 bits: a DIB", {{"depth", "16"}}, '2', 1, {}, 1},
        {"no wave device, Exit", {{"wave-devices", "none"}}, 0, 0, {"3040 \"Quillmoor\" pressed 1002 -> 0"}},
    };
    // The players file keeps gDataPath on the registry folder. Without players the path would be
    // cleared, and the last check in the loop would fail for rows that go on.
    writeVariables(registry_.path() / "users" / "users.dat",
                   {{"currentUser", "user1"}, {"totalUsers", "1"}, {"user1", "Ro"}}, kUsersSlots);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A row that goes on leaves gDataPath set, which would fail a following row that ends. The
        // reset comes before startChecks because that sets gWnd anew.
        programtest::resetProgramGlobals();
        startChecks(row.settings);
        gCmdLine = row.commandLine;
        EXPECT_EQ(CheckSystem(), row.result);
        EXPECT_EQ(dialogs(), row.shown);
        if (row.result) {
            EXPECT_EQ(gUseDib, row.dib);
        }
        // An ended start looks up no install folder.
        EXPECT_EQ(gDataPath[0] != 0, row.result == 1);
    }
}

TEST_F(PreschoolCheckTest, ATickedSoundBoxKeepsTheDialogAwayNextTime)
{
    hosttest::writeText((install_.path() / kIni).string(), iniText("PRINTOUT=1\r\nRECORDOUT=0\r\n"));
    // The INI has no CheckSound key yet, so the dialog comes up. The answers tick 1601 first and
    // then leave with 1001, which lets the start go on.
    startChecks({{"wave-devices", "none"}, {"dialog-answers", "3040:1601,1001"}});
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_EQ(dialogs(), (std::vector<std::string>{"3040 \"Quillmoor\" pressed 1601 1001 -> 1"}));
    EXPECT_EQ(checkSound(), "1");
    EXPECT_EQ(gPrintAllowed, 1);
    EXPECT_EQ(gRecordAllowed, 0);
    // No answer is given this time. A 3040 dialog left unanswered presses 1002 and ends the start,
    // so a result of 1 also shows that it stayed away.
    startChecks({{"wave-devices", "none"}});
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_TRUE(dialogs().empty());
}

// Every text of the no-sound dialog shows whole: the second wraps onto a
// line of its own ("drivers."), which its control must hold.
TEST_F(PreschoolCheckTest, TheNoSoundDialogShowsItsSecondTextOnTwoLines)
{
    startChecks({{"wave-devices", "none"}, {"dialog-answers", "3040:1001"}});
    // Stays -1 if the control is never found, which differs from 0, a control found without ink on
    // its second line. Both fail the check at the end.
    int secondLineInk = -1;
    std::vector<std::string> cut;
    // Runs while CheckSystem has the dialog open, so the windows can still be measured. A failed
    // ASSERT inside leaves only this function.
    qmxtest::dialogWatcher() = [&](host::HWND dialog) {
        // Paints the dialog and its children at once; otherwise the composed screen could lack
        // their text.
        host::redrawWindow(dialog, nullptr,
                           host::RDW_INVALIDATE | host::RDW_ERASE | host::RDW_ALLCHILDREN | host::RDW_UPDATENOW);
        const host::PixelBuffer screen = host::composeScreen();
        for (host::HWND c = host::getTopWindow(dialog); c; c = host::getNextWindow(c)) {
            if (host::getClassName(c) != host::kStaticClassName)
                continue;
            const auto* font = reinterpret_cast<const host::Font*>(host::sendMessage(c, host::WM_GETFONT, 0, 0));
            ASSERT_TRUE(font);
            const std::string text = host::getWindowText(c);
            const host::RECT client = host::getClientRect(c);
            const std::vector<host::TextLine> lines = host::layoutText(*font, text, client.right, true, true);
            // The client area starts at 0, so bottom is its height. With a font height of 13, two
            // lines need 26, and a control 24 high would be listed as cut.
            if (int32_t(lines.size()) * font->metrics().height > client.bottom)
                cut.push_back(text);
            if (text.rfind("Please read", 0) != 0)
                continue;
            // Black pixels below the first line, within the control.
            const host::RECT r = host::getWindowRect(c);
            secondLineInk = 0;
            for (int32_t y = r.top + font->metrics().height; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    secondLineInk += screen.colorOf(screen.pixel(x, y)) == host::RgbQuad{0, 0, 0, 0} ? 1 : 0;
        }
    };
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_EQ(dialogs(), (std::vector<std::string>{"3040 \"Quillmoor\" pressed 1001 -> 1"}));
    EXPECT_GT(secondLineInk, 20);
    // Comparing with an empty list, rather than testing for emptiness, prints the cut texts on
    // failure.
    EXPECT_EQ(cut, std::vector<std::string>{});
}

TEST_F(PreschoolCheckTest, TheCDFolderComesFromTheIniOrTheSigninFile)
{
    startChecks();
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_STREQ(FullCDPath, "");
    EXPECT_EQ(std::string(FullDataPath), winPath(install_.path()));

    // The sign-in file stays in place for the third start too, so that one shows the INI winning
    // over it.
    install_.write("SGRSC/QVSIGNIN.RSC", {1});
    startChecks();
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_EQ(std::string(FullCDPath), winPath(install_.path()));

    // The current folder's INI comes first, a backslash added.
    hosttest::writeText((install_.path() / kIni).string(), iniText("CDDrive=E:\\DATA\r\n"));
    startChecks();
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_STREQ(FullCDPath, "E:\\DATA\\");
}

TEST_F(PreschoolCheckTest, TheSignedInChildNamesTheRecordFile)
{
    struct Row {
        const char* currentUser;
        const char* file;  // below the registry folder
        const char* name;
        bool refused;
    };
    // Only a name that tries to leave the users folder is logged as refused. "0" and "empty" fall
    // back to the same default file silently. The comparison is exact, so the case of GP.dat and
    // GP.DAT matters.
    const Row rows[] = {
        {"user3", "users\\user3GP.dat", "Tove", false},
        {"..\\..\\x", "users\\USER0GP.DAT", "", true},
        {"0", "users\\USER0GP.DAT", "", false},
        {"empty", "users\\USER0GP.DAT", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.currentUser);
        writeVariables(registry_.path() / "users" / "users.dat",
                       {{"currentUser", row.currentUser}, {"totalUsers", "1"}, {"user3", "Tove"}}, kUsersSlots);
        startChecks();
        EXPECT_EQ(CheckSystem(), 1);
        EXPECT_EQ(std::string(GetUserFile()), winPath(registry_.path()) + row.file);
        EXPECT_STREQ(sGetUserName(), row.name);
        EXPECT_EQ(eventLog().find("current-user-refused") != std::string::npos, row.refused);
    }
    // Nothing was made outside the users folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(registry_.path()), fs::directory_iterator()), 1);
}

TEST_F(PreschoolCheckTest, ARegistryFolderWithoutPlayersGivesWayToTheCurrentFolder)
{
    // The players are in the current folder only. Once gDataPath is cleared, the record's path is
    // relative and leads here, which is why the expected file has no folder before users.
    writeVariables(install_.path() / "users" / "users.dat",
                   {{"currentUser", "user2"}, {"totalUsers", "1"}, {"user2", "Ida"}}, kUsersSlots);
    writeVariables(install_.path() / "users" / "globals.dat", {{"preAssessment", "1"}, {"act1", "3"}},
                   kGlobalsSlots);
    fs::create_directories(registry_.path() / "users");
    startChecks();
    EXPECT_EQ(CheckSystem(), 1);
    // An empty players file was made there before the path was cleared.
    EXPECT_TRUE(fs::exists(registry_.path() / "users" / "users.dat"));
    EXPECT_STREQ(gDataPath, "");
    EXPECT_STREQ(GetUserFile(), "users\\user2GP.dat");
    EXPECT_STREQ(sGetUserName(), "Ida");
    // The pre-assessment's results wait past start-up.
    EXPECT_EQ(gPreAssessment, 1);

    // Without a registry value the current folder's users folder is used.
    startChecks({{"install", ""}});
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_STREQ(gDataPath, "");
    EXPECT_STREQ(GetUserFile(), "users\\user2GP.dat");
}

TEST_F(PreschoolCheckTest, ARegistryFolderWhosePlayersFileIsEmptyKeepsTheFirstDefaultName)
{
    writeVariables(registry_.path() / "users" / "users.dat", {{"currentUser", "0"}, {"totalUsers", "0"}},
                   kUsersSlots);
    // With no child signed in, nothing replaces the default record name, so it still holds the
    // registry folder although gDataPath is empty. In the test above, user2 replaced it with a
    // relative one.
    startChecks();
    EXPECT_EQ(CheckSystem(), 1);
    EXPECT_STREQ(gDataPath, "");
    EXPECT_EQ(std::string(GetUserFile()), winPath(registry_.path()) + "users\\USER0GP.DAT");
}

} // namespace
