/*
 * Checks how Windows paths are turned into host paths and back, and how the file helpers act on
 * the result. Most tests ask a translator of their own, table by table, whose rows pair an input
 * with the expected path or with no value for a refusal. The fixture builds a small tree on disk,
 * because the answers depend on which names exist, in which case, and where links lead. The
 * current folder, HOME and the translator behind the helpers belong to the whole process, so
 * whatever a test changes there has to be put back before the next one runs.
 */
#include "host/system/paths.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using hosttest::TempFolder;
using hosttest::writeText;

// A drive C over a temporary folder and a CD (drive E) inside it, with the
// process's translator and current folder restored afterwards.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.path().empty());
        // The mixed case on disk matters: a result spelled File.TXT can only come from looking the
        // name up, not from copying the caller's spelling.
        writeText(root / "Data/Sub/File.TXT", "x");
        writeText(root / "cd/Setup.exe", "x");
        translator.mapDrive('c', root.path());
        translator.mapDrive('E', root / "cd/");
        savedCwd = std::filesystem::current_path();
        savedPaths = host::paths();
    }
    void TearDown() override
    {
        // The current folder is moved out before the fixture's members are destroyed, as the
        // temporary folder goes with them and later tests would otherwise start in a folder that
        // is gone.
        std::filesystem::current_path(savedCwd);
        host::paths() = savedPaths;
    }

    // Wrapped in an optional so that a row compares directly with toHost's result, where no value
    // means the path was refused.
    std::optional<std::string> inRoot(const char* rel) const { return root / rel; }

    TempFolder root;
    host::PathTranslator translator;
    std::filesystem::path savedCwd;
    host::PathTranslator savedPaths;
};

TEST_F(PathsTest, TranslatesDrivesSeparatorsAndCase)
{
    struct Row {
        const char* windows;
        std::optional<std::string> host;
    };
    // Dots are resolved before the result is given: Data, Sub, back up to Data, SUB, file.txt ends
    // at Data/Sub/File.TXT. Depth is counted from the drive's root even through names that do not
    // exist: in E:\New\..\..\Data the first .. returns to the root and the second would leave it,
    // so the path is refused although Data exists beside cd.
    const Row rows[] = {
        {"C:\\DATA\\sub\\file.txt", inRoot("Data/Sub/File.TXT")},
        {"c:/data/SUB/FILE.txt", inRoot("Data/Sub/File.TXT")},
        {"C:\\Data\\\\Sub\\", inRoot("Data/Sub")},
        {"C:\\Data\\.\\Sub\\..\\SUB\\file.txt", inRoot("Data/Sub/File.TXT")},
        {"c:\\", root.path()},
        {"E:\\SETUP.EXE", inRoot("cd/Setup.exe")},
        {"e:\\", inRoot("cd")},
        // Missing components keep the caller's case, existing ones match.
        {"C:\\DATA\\NewDir\\New.Ini", inRoot("Data/NewDir/New.Ini")},
        {"C:\\data\\NEW.txt", inRoot("Data/NEW.txt")},
        // Leaving a drive's root is refused, even into another drive.
        {"C:\\..", std::nullopt},
        {"C:\\Data\\..\\..\\etc\\passwd", std::nullopt},
        {"E:\\..\\Data", std::nullopt},
        {"E:\\New\\..\\..\\Data", std::nullopt},
        // Unmapped drive, empty path.
        {"Q:\\x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(translator.toHost(row.windows), row.host) << row.windows;
}

// Needs a file system that tells cases apart, since names differing only in case are created side
// by side.
TEST_F(PathsTest, ExactNameWinsOverOtherCases)
{
    for (const char* name : {"readme.txt", "README.txt", "Readme.txt"})
        writeText(root / name, name);
    std::filesystem::create_directories(root / "dir");
    std::filesystem::create_directories(root / "DIR");

    struct Row {
        const char* windows;
        const char* host;
    };
    // Capitals sort before small letters in byte order, so README.txt comes before Readme.txt and
    // readme.txt, and DIR before dir. The same choice is made for a folder in the middle of a
    // path, even when the last name is missing.
    const Row rows[] = {
        {"C:\\readme.txt", "readme.txt"},
        {"C:\\Readme.txt", "Readme.txt"},
        {"C:\\README.txt", "README.txt"},
        // No exact match: the first in sorted (byte) order.
        {"C:\\ReadMe.TXT", "README.txt"},
        {"C:\\dir\\x", "dir/x"},
        {"C:\\Dir\\x", "DIR/x"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(translator.toHost(row.windows), root / row.host) << row.windows;
}

TEST_F(PathsTest, RelativePathsFollowTheCurrentFolder)
{
    std::filesystem::current_path(root / "Data/Sub");
    // The answer has the case found on disk.
    EXPECT_EQ(translator.currentFolder(), "C:\\Data\\Sub");

    struct Row {
        const char* windows;
        std::optional<std::string> host;
    };
    // From Data/Sub, two .. reach the root of C and a third would leave it, so the row with three
    // is refused. A leading backslash starts at the root of the current drive instead.
    const Row rows[] = {
        {"file.txt", inRoot("Data/Sub/File.TXT")},
        {".\\FILE.TXT", inRoot("Data/Sub/File.TXT")},
        {"..\\..\\CD\\setup.exe", inRoot("cd/Setup.exe")},
        {"..\\..\\..\\x", std::nullopt},
        {"\\data", inRoot("Data")},
        {"C:file.txt", inRoot("Data/Sub/File.TXT")},
        // Drive-relative on another drive: against that drive's root.
        {"E:setup.exe", inRoot("cd/Setup.exe")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(translator.toHost(row.windows), row.host) << row.windows;

    std::filesystem::current_path(root.path());
    EXPECT_EQ(translator.currentFolder(), "C:\\");
    std::filesystem::current_path(root / "cd");
    // The folder cd is both C:\cd and E:\; the drive whose folder lies closest is the one named.
    EXPECT_EQ(translator.currentFolder(), "E:\\");
}

TEST_F(PathsTest, HostPathsGoToTheClosestDrive)
{
    std::filesystem::current_path(root / "Data");
    struct Row {
        std::string host;
        std::optional<std::string> windows;
    };
    // A drive holds a path by whole components, not by leading characters: the -sibling row begins
    // with the text of C's folder but lies beside it. A relative host path is taken from the
    // current folder, here Data.
    const Row rows[] = {
        {root / "cd/Setup.exe", "E:\\Setup.exe"},
        {root / "cd", "E:\\"},
        {root / "Data/Sub/", "C:\\Data\\Sub"},
        {root.path(), "C:\\"},
        {root / "Data/../cd/x", "E:\\x"},
        {"Sub/File.TXT", "C:\\Data\\Sub\\File.TXT"},
        {root.path() + "-sibling/x", std::nullopt},
        {"/", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(translator.toWindows(row.host), row.windows) << row.host;
}

TEST_F(PathsTest, HostPathsThroughALinkFindTheirDrive)
{
    std::filesystem::create_directory_symlink(root / "cd", root / "cdlink");
    // Written under C, held more closely by E once resolved.
    EXPECT_EQ(translator.toWindows(root / "cdlink/Setup.exe"), "E:\\Setup.exe");
    host::PathTranslator viaLink;
    // With C leading nowhere, only E can hold the file. Its folder is given as a link while the
    // path asked for is the real one, so they match only once the link is resolved.
    viaLink.mapDrive('C', "/nonexistent-root");
    viaLink.mapDrive('E', root / "cdlink");
    EXPECT_EQ(viaLink.toWindows(root / "cd/Setup.exe"), "E:\\Setup.exe");
}

TEST_F(PathsTest, DefaultDriveCIsTheUsersDataFolder)
{
    const char* savedHome = std::getenv("HOME");
    // Copied, because the text getenv points to may be changed by the setenv below.
    const std::string kept = savedHome ? savedHome : "";
    ::setenv("HOME", root.path().c_str(), 1);
    // Made and asked while HOME is the temporary folder, so the expected paths do not depend on
    // the account running the tests.
    host::PathTranslator fresh;
    EXPECT_EQ(fresh.driveFolder('c'), root / ".local/share/quillsuite");
    EXPECT_EQ(fresh.driveFolder('D'), std::nullopt);
    EXPECT_EQ(fresh.toWindows(root / ".local/share/quillsuite/windows"), "C:\\windows");
    EXPECT_EQ(fresh.toWindows(root / "Data"), std::nullopt) << "the rest of the file system is no drive's";
    // A HOME that was not set is removed again, as an empty one is not the same as none.
    if (savedHome)
        ::setenv("HOME", kept.c_str(), 1);
    else
        ::unsetenv("HOME");

    // Relative folders are taken from the current folder; "" unmaps.
    std::filesystem::current_path(root.path());
    fresh.mapDrive('d', "cd/");
    EXPECT_EQ(fresh.driveFolder('D'), root / "cd");
    fresh.mapDrive('D', "");
    EXPECT_EQ(fresh.driveFolder('D'), std::nullopt);
    EXPECT_EQ(fresh.toHost("D:\\x"), std::nullopt);
}

// A link inside a drive's folder may lead anywhere inside it, never out.
TEST_F(PathsTest, LinksStayInsideTheirDrivesFolder)
{
    TempFolder outside;
    writeText(outside / "secret.txt", "x");
    std::filesystem::create_directory_symlink(outside.path(), root / "Data/out");
    // The target does not exist, but creating a file through the link would make it outside, so a
    // link that dangles is judged by where it points.
    std::filesystem::create_symlink(outside / "new.txt", root / "Data/dangling");
    std::filesystem::create_symlink("../../etc/passwd", root / "cd/up");
    std::filesystem::create_directory_symlink(root / "cd", root / "Data/toCd");
    std::filesystem::create_symlink("Sub/File.TXT", root / "Data/near");
    struct Row {
        const char* windows;
        std::optional<std::string> host;
    };
    // Where a link is allowed, the result keeps the link's own name (Data/toCd/Setup.exe) and not
    // the path it resolves to.
    const Row rows[] = {
        {"C:\\Data\\out\\secret.txt", std::nullopt},
        {"C:\\Data\\out", std::nullopt},
        {"C:\\Data\\dangling", std::nullopt},
        {"E:\\up", std::nullopt},
        {"C:\\cd\\up", std::nullopt},
        {"C:\\Data\\toCd\\Setup.exe", inRoot("Data/toCd/Setup.exe")},
        {"C:\\Data\\near", inRoot("Data/near")},
        // A link met by its other case, and links with missing names below.
        {"C:\\DATA\\OUT\\secret.txt", std::nullopt},
        {"C:\\Data\\out\\New\\new.txt", std::nullopt},
        {"C:\\Data\\TOCD\\New\\x.txt", inRoot("Data/toCd/New/x.txt")},
        // Below a file, nothing is there, and nothing leads out.
        {"C:\\Data\\Sub\\File.TXT\\x", inRoot("Data/Sub/File.TXT/x")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(translator.toHost(row.windows), row.host) << row.windows;
    // A link from E's folder to the rest of C stays refused on E.
    std::filesystem::create_directory_symlink(root / "Data", root / "cd/data");
    EXPECT_EQ(translator.toHost("E:\\data\\Sub"), std::nullopt);
    // The same link is fine when reached through C, as Data lies inside C's folder; the verdict
    // depends on the drive named, not on the link alone.
    EXPECT_EQ(translator.toHost("C:\\cd\\data\\Sub"), inRoot("cd/data/Sub"));
}

// A drive's folder may itself be a link, or missing: paths below it lead
// where its folder leads, and the current folder is found through it.
TEST_F(PathsTest, ADrivesFolderThroughALinkHoldsWhatItLeadsTo)
{
    std::filesystem::create_directory_symlink(root.path(), root / "clink");
    std::filesystem::create_directory_symlink(root / "cd", root / "cdlink");
    std::filesystem::create_directory_symlink(root / "nowhere", root / "dangling");
    std::filesystem::create_directory_symlink(root / "Data", root / "cd/data");
    host::PathTranslator viaLinks;
    viaLinks.mapDrive('C', root / "clink");
    viaLinks.mapDrive('F', root / "cdlink");
    // A folder that is simply missing still translates, while H's, a link to a missing target, is
    // refused.
    viaLinks.mapDrive('G', root / "none");
    viaLinks.mapDrive('H', root / "dangling");
    struct Row {
        const char* windows;
        std::optional<std::string> host;
    };
    // Results start with the drive's folder as it was mapped, link name included, although the
    // check of what lies inside uses the place it leads to.
    const Row rows[] = {
        {"C:\\data\\sub\\file.txt", root / "clink/Data/Sub/File.TXT"},
        {"F:\\SETUP.EXE", root / "cdlink/Setup.exe"},
        {"F:\\New\\x", root / "cdlink/New/x"},
        {"F:\\..\\Data", std::nullopt},
        // Inside F's folder, a link to C's Data leaves F.
        {"F:\\data\\Sub", std::nullopt},
        {"G:\\x", root / "none/x"},
        {"H:\\x", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(viaLinks.toHost(row.windows), row.host) << row.windows;

    // The system reports the real folder, which does not begin with clink's path, so the drive is
    // found only by resolving its folder.
    std::filesystem::current_path(root / "Data");
    EXPECT_EQ(viaLinks.currentFolder(), "C:\\Data");
    EXPECT_EQ(viaLinks.toHost("sub\\FILE.TXT"), root / "clink/Data/Sub/File.TXT");
    std::filesystem::current_path(root / "cd");
    EXPECT_EQ(viaLinks.currentFolder(), "F:\\");
    EXPECT_EQ(viaLinks.toHost("setup.exe"), root / "cdlink/Setup.exe");
}

TEST_F(PathsTest, FileHelpersTakeWindowsPaths)
{
    // The helpers take no translator and use the process's one, so the fixture's is copied there;
    // TearDown puts the former one back.
    host::paths() = translator;

    std::FILE* f = host::openFile("C:\\DATA\\NEW.TXT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::fclose(f);
    // No such name existed in any case, so the file was made with the caller's spelling inside the
    // existing Data.
    EXPECT_TRUE(std::filesystem::exists(root / "Data/NEW.TXT"));

    EXPECT_TRUE(host::fileExists("c:\\data\\new.txt"));
    EXPECT_FALSE(host::fileExists("C:\\Data"));
    EXPECT_FALSE(host::fileExists("C:\\..\\x"));
    EXPECT_TRUE(host::isDirectory("C:\\DATA\\SUB"));
    EXPECT_FALSE(host::isDirectory("C:\\Data\\new.txt"));

    EXPECT_TRUE(host::makeDirectory("c:\\data\\Made"));
    EXPECT_FALSE(host::makeDirectory("C:\\DATA\\made"));  // exists already
    // Files and folders come together under their names on disk, in sorted order rather than the
    // order they were made in (Sub, NEW.TXT, Made).
    EXPECT_EQ(host::listDirectory("C:\\data"), (std::vector<std::string>{"Made", "NEW.TXT", "Sub"}));
    EXPECT_TRUE(host::listDirectory("C:\\missing").empty());

    EXPECT_TRUE(host::removeFile("C:\\Data\\new.TXT"));
    EXPECT_FALSE(host::removeFile("C:\\Data\\new.TXT"));
    EXPECT_FALSE(host::removeFile("C:\\Data\\Made"));  // folders are not files
    EXPECT_EQ(host::openFile("C:\\..\\escape.txt", "wb"), nullptr);
    // A null result alone would not show that nothing was created, so the place the path would
    // have led to, beside the drive's folder, is looked at too.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root.path()).parent_path() / "escape.txt"));
}

TEST(EqualsNoCase, FoldsAsciiLettersOnly)
{
    EXPECT_TRUE(host::equalsNoCase("QVCreate.INI", "qvcreate.ini"));
    EXPECT_TRUE(host::equalsNoCase("", ""));
    EXPECT_FALSE(host::equalsNoCase("abc", "abcd"));
    EXPECT_FALSE(host::equalsNoCase("[", "{"));               // '[' + 32 is '{'
    // The second bytes, 0x89 and 0xa9, differ by 32 just as a capital and its small letter do, so
    // folding by that distance without checking for a letter would wrongly match them.
    EXPECT_FALSE(host::equalsNoCase("\xc3\x89", "\xc3\xa9"));  // É and é in UTF-8
}

} // namespace
