// Folder searches, the current folder and modification times by Windows path.
#include "host/system/folder_search.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "host/system/paths.h"
#include "tests/host/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderSearch, ReportsEveryEntryWithItsAttributes)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "File.TXT", "12345");
    hosttest::writeText(folder / "locked", "");
    ::chmod((folder / "locked").c_str(), 0444);
    fs::create_directory(folder / "Sub");
    const struct utimbuf times = {946684800, 946684800};
    ::utime((folder / "File.TXT").c_str(), &times);

    host::FolderSearch search;
    host::FolderEntry entry;
    std::map<std::string, host::FolderEntry> seen;
    // Any case reaches the folder.
    std::string win = host::paths().toWindows(folder.path()).value();
    std::transform(win.begin(), win.end(), win.begin(), ::toupper);
    ASSERT_TRUE(search.first(win, entry));
    EXPECT_TRUE(search.isOpen());
    do
        seen[entry.name] = entry;
    while (search.next(entry));
    EXPECT_FALSE(search.next(entry));
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen["."].attributes, host::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(seen[".."].attributes, host::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(seen["Sub"].attributes, host::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(seen["File.TXT"].attributes, host::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(seen["File.TXT"].size, 5u);
    EXPECT_EQ(seen["File.TXT"].writeTime, 946684800);
    EXPECT_EQ(seen["locked"].attributes, host::FILE_ATTRIBUTE_READONLY);
    search.close();
    EXPECT_FALSE(search.isOpen());

    EXPECT_FALSE(search.first(win + "\\missing", entry));
    EXPECT_FALSE(search.isOpen());
    EXPECT_FALSE(search.first(win + "\\File.TXT", entry));
}

TEST(FolderSearch, CurrentFolderAndModificationTime)
{
    hosttest::TempFolder folder;
    const fs::path previous = fs::current_path();
    hosttest::writeText(folder / "sub/f", "x");
    const struct utimbuf times = {1000000000, 1000000000};
    ::utime((folder / "sub/f").c_str(), &times);
    const std::string win = host::paths().toWindows(folder.path()).value();

    EXPECT_TRUE(host::setCurrentFolder(win + "\\SUB"));
    EXPECT_EQ(fs::current_path(), fs::path(folder / "sub"));
    EXPECT_EQ(host::fileModificationTime("F"), 1000000000);
    EXPECT_EQ(host::fileModificationTime(win + "\\sub\\f"), 1000000000);
    EXPECT_EQ(host::fileModificationTime("missing"), -1);
    EXPECT_FALSE(host::setCurrentFolder(win + "\\none"));
    EXPECT_FALSE(host::setCurrentFolder(win + "\\sub\\f"));
    EXPECT_EQ(fs::current_path(), fs::path(folder / "sub"));
    fs::current_path(previous);
}

// A link out of its drive's folder is refused by every path like a missing
// file: a search does not list it, so a program is shown only entries it
// can open. A link inside is listed as what it leads to.
TEST(FolderSearch, ListsLinksAsThePathsReachThem)
{
    hosttest::TempFolder folder;
    const std::string drive = folder / "drive";
    hosttest::writeText(drive + "/Inside.txt", "12345");
    fs::create_directories(drive + "/sub");
    hosttest::writeText(folder / "outside.txt", "123456789");
    fs::create_directories(folder / "outdir");
    const struct {
        const char* name;
        std::string target;
        bool listed;
        uint32_t attributes;
        uint64_t size;
    } rows[] = {
        {"toInside", "Inside.txt", true, host::FILE_ATTRIBUTE_NORMAL, 5},
        {"toSub", "sub", true, host::FILE_ATTRIBUTE_DIRECTORY, 0},
        {"toSubAbsolute", drive + "/sub", true, host::FILE_ATTRIBUTE_DIRECTORY, 0},
        {"toOutsideFile", "../outside.txt", false, 0, 0},
        {"toOutsideFolder", folder / "outdir", false, 0, 0},
        {"throughSubOut", "sub/../../outside.txt", false, 0, 0},
        {"toTheRoot", "/", false, 0, 0},
    };
    for (const auto& row : rows)
        fs::create_symlink(row.target, drive + "/" + row.name);

    const host::PathTranslator saved = host::paths();
    host::paths().mapDrive('Q', drive);
    std::map<std::string, host::FolderEntry> seen;
    // The drive's root and the same folder searched from inside it.
    for (const char* searched : {"Q:\\", "."}) {
        SCOPED_TRACE(searched);
        seen.clear();
        const fs::path previous = fs::current_path();
        fs::current_path(drive);
        host::FolderSearch search;
        host::FolderEntry entry;
        EXPECT_TRUE(search.first(searched, entry));
        fs::current_path(previous);
        do
            seen[entry.name] = entry;
        while (search.next(entry));
        EXPECT_EQ(seen.size(), 2u + 3u);  // Inside.txt, sub and the links listed
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            ASSERT_EQ(seen.count(row.name), row.listed ? 1u : 0u);
            if (row.listed) {
                EXPECT_EQ(seen[row.name].attributes, row.attributes);
                EXPECT_EQ(seen[row.name].size, row.size);
            }
        }
    }
    // A search of a folder holding only a link out finds nothing.
    fs::create_directories(drive + "/only");
    fs::create_symlink(folder / "outside.txt", drive + "/only/out");
    host::FolderSearch search;
    host::FolderEntry entry;
    ASSERT_TRUE(search.first("Q:\\only", entry));
    seen.clear();
    do
        seen[entry.name] = entry;
    while (search.next(entry));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.count("out"), 0u);
    host::paths() = saved;
}

// A drive's root lists neither "." nor "..", as a Windows root does (its
// ".." would be the drive folder's parent), however the path reaches it: a
// link inside the drive that leads back to its folder too. Every other
// folder lists both, the same folder as another drive's root among them.
TEST(FolderSearch, ADrivesRootListsNeitherDotNorDotDot)
{
    hosttest::TempFolder folder;
    const std::string drive = folder / "drive";
    hosttest::writeText(drive + "/sub/in.txt", "1");
    fs::create_directories(drive + "/Data");
    fs::create_symlink("..", drive + "/Data/toroot");
    fs::create_symlink(drive, drive + "/Data/toRootAbsolute");
    fs::create_symlink("../sub", drive + "/Data/toSub");
    const host::PathTranslator saved = host::paths();
    host::paths().mapDrive('Q', drive);
    host::paths().mapDrive('R', drive + "/sub");
    const struct {
        const char* searched;
        bool dots;
        const char* entry;  // one more entry it lists
        size_t entries;     // all it lists
    } rows[] = {
        {"Q:\\", false, "sub", 2},
        {"Q:\\sub\\..", false, "sub", 2},
        {"Q:\\Data\\toroot", false, "sub", 2},
        {"q:\\DATA\\TOROOT\\", false, "Data", 2},
        {"Q:\\Data\\toRootAbsolute", false, "sub", 2},
        {"Q:\\Data", true, "toroot", 5},
        {"Q:\\sub", true, "in.txt", 3},
        {"Q:\\Data\\toSub", true, "in.txt", 3},
        {"R:\\", false, "in.txt", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.searched);
        host::FolderSearch search;
        host::FolderEntry entry;
        std::map<std::string, host::FolderEntry> seen;
        ASSERT_TRUE(search.first(row.searched, entry));
        do
            seen[entry.name] = entry;
        while (search.next(entry));
        EXPECT_EQ(seen.count("."), row.dots ? 1u : 0u);
        EXPECT_EQ(seen.count(".."), row.dots ? 1u : 0u);
        EXPECT_EQ(seen.count(row.entry), 1u);
        EXPECT_EQ(seen.size(), row.entries);
    }
    host::paths() = saved;
}

} // namespace
