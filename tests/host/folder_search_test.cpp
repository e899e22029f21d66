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

} // namespace
