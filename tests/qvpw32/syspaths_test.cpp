// The program's folders and the chaining: the current folder, the creative
// program's install folder from the registry, WinG's presence, and the
// program named to start at exit.
#include "programtest.h"

#include "host/system/paths.h"

#include <filesystem>

using namespace programtest;

namespace {

class SysPathsTest : public ProgramTest {
protected:
    hosttest::TempFolder folder_;
};

TEST_F(SysPathsTest, TheDataPathIsTheCurrentFolderWithABackslash)
{
    startWorld();
    {
        ScopedFolder here(folder_.path());
        SetFullDataPath();
        EXPECT_EQ(std::string(FullDataPath), host::paths().toWindows(folder_.path()).value() + "\\");
    }
    // A folder whose name does not fit: names below it stay relative to it.
    ScopedFolder deep(folder_ / std::string(150, 'a') + "/" + std::string(150, 'b'));
    SetFullDataPath();
    EXPECT_STREQ(FullDataPath, ".\\");
}

TEST_F(SysPathsTest, TheInstallFolderComesFromTheRegistry)
{
    struct Row {
        const char* what;
        std::string registry;   // the file's text; empty: no file
        const char* install;    // the install setting; null: none
        std::string expected;
    };
    const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath]\n";
    const Row rows[] = {
        {"a backslash added", "REGEDIT4\n" + key + "@=\"C:\\\\Quill\"\n", nullptr, "C:\\Quill\\"},
        {"a backslash kept", "REGEDIT4\n" + key + "@=\"C:\\\\Quill\\\\\"\n", nullptr, "C:\\Quill\\"},
        {"the install setting", "", "/srv/quill", "C:\\srv\\quill\\"},
        {"no value", "", nullptr, ""},
        {"too long for the buffer", "REGEDIT4\n" + key + "@=\"C:\\\\" + std::string(600, 'x') + "\"\n", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::map<std::string, std::string> settings = {{"registry", folder_ / "registry.reg"}};
        if (row.install)
            settings["install"] = row.install;
        std::filesystem::remove(folder_ / "registry.reg");
        if (!row.registry.empty())
            hosttest::writeText(folder_ / "registry.reg", row.registry);
        startWorld("", settings);
        char path[kDataPathSize] = "stale";
        FindFullPath(path, sizeof path, kStudioTitle);
        EXPECT_EQ(std::string(path), row.expected);
        EXPECT_STREQ(GetDataPath(), gDataPath);
    }
}

TEST_F(SysPathsTest, WinGCountsWhenItsLibraryIsInTheSystemFolder)
{
    startWorld();
    EXPECT_EQ(CheckWINGDLL(), 0);
    hosttest::writeText(windowsFolder() + "/SYSTEM/WING32.DLL", "WinG");
    EXPECT_EQ(CheckWINGDLL(), 1);
}

TEST_F(SysPathsTest, TheProgramNamedLastStartsAtExit)
{
    startWorld();
    gQuitFlag = 0;
    launchStudio();
    EXPECT_STREQ(chainAppPath, "Creative.exe");
    // Returning to the creative program does not end the program by itself.
    EXPECT_EQ(gQuitFlag, 0);
    launchAssessment();
    EXPECT_STREQ(chainAppPath, "Assessment.exe");
    EXPECT_EQ(gQuitFlag, -1);
    gQuitFlag = 0;
    launchProgram("QVPW32.exe");
    EXPECT_STREQ(chainAppPath, "QVPW32.exe");
    EXPECT_EQ(gQuitFlag, -1);
    // A name that does not fit starts nothing rather than a part of it.
    launchProgram(std::string(kChainPathSize, 'x').c_str());
    EXPECT_STREQ(chainAppPath, "");
    launchProgram(std::string(kChainPathSize - 1, 'x').c_str());
    EXPECT_EQ(std::string(chainAppPath), std::string(kChainPathSize - 1, 'x'));
}

} // namespace
