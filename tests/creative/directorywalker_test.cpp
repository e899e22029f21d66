// The directory walker over a temporary tree: every entry, descending and
// ascending, the entry's texts and times, and no search left open.
#include "Creative/directorywalker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/system/paths.h"
#include "tests/host/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Counts the entries of /proc/self/fd. The iterator's own descriptor is part of each count, so
// only the difference between two counts means anything.
size_t openDescriptors()
{
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

class Walker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opening a walker moves the current folder of the whole process and leaves it moved, so
        // the old one is kept here and put back in TearDown, before folder_ is destroyed.
        previous_ = fs::current_path();
        // top/a.rsc, top/b.tar.gz, top/README, top/sub/inner.rsc, top/empty/
        hosttest::writeText(folder_ / "top/a.rsc", "a");
        // Two dots here and none in README: the two names give the extension checks their edge
        // cases.
        hosttest::writeText(folder_ / "top/b.tar.gz", "b");
        hosttest::writeText(folder_ / "top/README", "r");
        hosttest::writeText(folder_ / "top/sub/inner.rsc", "i");
        fs::create_directory(folder_ / "top/empty");
        top_ = host::paths().toWindows(folder_ / "top").value();
    }
    void TearDown() override { fs::current_path(previous_); }

    // The names of the current level from the entry the walker stands on.
    static std::vector<std::string> rest(DirectoryWalker& walker)
    {
        std::vector<std::string> names;
        // An opened walker already stands on its first entry, so the name is read before next() is
        // called; a plain while loop would lose that entry.
        do
            names.push_back(walker.name());
        while (walker.next());
        // The system gives entries in no fixed order. Sorted by byte value, the dots come first
        // and capitals precede small letters, as the expected lists have it.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path previous_;
    hosttest::TempFolder folder_;
    std::string top_;
};

TEST_F(Walker, ListsEveryEntryTheSystemReports)
{
    DirectoryWalker walker(top_);
    EXPECT_EQ(walker.levelCount(), 1);
    EXPECT_EQ(fs::current_path(), fs::path(folder_ / "top"));
    const std::vector<std::string> expected = {".", "..", "README", "a.rsc", "b.tar.gz", "empty", "sub"};
    EXPECT_EQ(rest(walker), expected);
    // rest() has used up the level; asking again past the end must keep answering false.
    EXPECT_FALSE(walker.next());
    EXPECT_FALSE(walker.next());
}

TEST_F(Walker, DescendsAndAscends)
{
    DirectoryWalker walker(top_);
    std::set<std::string> seen;
    bool descended = false;
    do {
        const std::string name = walker.name();
        // In a do loop, continue goes to the condition, so the walker still moves on to the next
        // entry.
        if (name != "sub")
            continue;
        walker.descend();
        descended = true;
        EXPECT_EQ(walker.getDepth(), 2);
        EXPECT_EQ(walker.directoryCopy(), top_ + "\\sub");
        EXPECT_EQ(fs::current_path(), fs::path(folder_ / "top/sub"));
        const std::vector<std::string> inner = {".", "..", "inner.rsc"};
        EXPECT_EQ(rest(walker), inner);
        // Back on the outer level the search resumes where it stood, after "sub", instead of
        // starting over.
        walker.ascend();
        EXPECT_EQ(walker.getDepth(), 1);
        EXPECT_EQ(fs::current_path(), fs::path(folder_ / "top"));
    } while (walker.next());
    // Without this the test would pass even if the walk never met "sub".
    EXPECT_TRUE(descended);

    // Out of the first level: nothing open, the current folder stays.
    walker.ascend();
    EXPECT_EQ(walker.levelCount(), 0);
    EXPECT_FALSE(walker.next());
    EXPECT_EQ(fs::current_path(), fs::path(folder_ / "top"));
    walker.ascend();
    EXPECT_EQ(walker.levelCount(), 0);
    EXPECT_EQ(std::string(walker.name()), "");
}

TEST_F(Walker, EntryTexts)
{
    const int64_t stamp = 946684800;
    const struct utimbuf times = {stamp, stamp};
    ASSERT_EQ(::utime((folder_ / "top/b.tar.gz").c_str(), &times), 0);
    DirectoryWalker walker(top_);
    int found = 0;
    do {
        const std::string name = walker.name();
        EXPECT_EQ(walker.nameCopy(), name);
        EXPECT_EQ(walker.fullPath(), top_ + "\\" + name);
        if (name == "b.tar.gz") {
            ++found;
            EXPECT_EQ(walker.extension(), "gz");
            EXPECT_EQ(walker.modificationTime(), stamp);
        } else if (name == "README") {
            ++found;
            EXPECT_FALSE(walker.extension().has_value());
        } else if (name == "a.rsc") {
            ++found;
            EXPECT_EQ(walker.extension(), "rsc");
        }
    } while (walker.next());
    // One for each of the three named files, so no branch above was skipped unnoticed.
    EXPECT_EQ(found, 3);
    // An entry that cannot be examined has the time 0.
    fs::current_path(folder_.path());
    DirectoryWalker gone(top_);
    // The walker already holds an entry when the tree goes, so it still has a name but no file to
    // take a time from.
    fs::remove_all(folder_ / "top");
    EXPECT_EQ(gone.modificationTime(), 0);
}

TEST_F(Walker, AnEmptyFolderTextIsTheCurrentFolderAndGivesBareNames)
{
    fs::current_path(folder_ / "top/sub");
    DirectoryWalker walker("");
    std::vector<std::string> paths;
    do
        paths.push_back(walker.fullPath());
    while (walker.next());
    std::sort(paths.begin(), paths.end());
    // No folder and no backslash in front, unlike the paths of a walker opened on a named folder.
    const std::vector<std::string> expected = {".", "..", "inner.rsc"};
    EXPECT_EQ(paths, expected);
}

TEST_F(Walker, AFolderThatCannotBeSearched)
{
    DirectoryWalker walker(top_ + "\\missing");
    // A failed search still takes up a level, so it needs its own ascend().
    EXPECT_EQ(walker.levelCount(), 1);
    EXPECT_FALSE(walker.next());
    EXPECT_EQ(std::string(walker.name()), "");
    // The result reads as a failure flag: true for a path that is a file, false below for a real
    // folder.
    EXPECT_TRUE(walker.open(top_ + "\\a.rsc"));
    EXPECT_EQ(walker.levelCount(), 2);
    EXPECT_FALSE(walker.open(top_));
}

TEST_F(Walker, LeavesNoSearchOpen)
{
    const size_t before = openDescriptors();
    {
        DirectoryWalker walker(top_);
        walker.open(top_ + "\\sub");
        walker.open(top_ + "\\empty");
        // Each open level holds one descriptor: three levels give before + 3, ascend() closes the
        // innermost, and the destructor closes the other two.
        EXPECT_EQ(openDescriptors(), before + 3);
        walker.ascend();
        EXPECT_EQ(openDescriptors(), before + 2);
    }
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
