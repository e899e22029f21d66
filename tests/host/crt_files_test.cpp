// The run-time's low-level file functions by Windows path: open with the
// run-time's flags, reads and writes at an offset, status records, deletion,
// and the find-first search with its wildcards.
#include "host/system/crt_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/temp_folder.h"

namespace {

using namespace host;

TEST(CrtFiles, OpenReadWriteAtOffsetsAndClose)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "a.bin", "0123456789");
    const int in = crtOpen(folder / "A.BIN", CRT_O_RDONLY | CRT_O_BINARY, 0);
    ASSERT_GE(in, 0) << "names match in any case";
    EXPECT_EQ(crtFileSize(in), 10);
    char buffer[8] = {};
    // From offset 6 of 10 bytes only 4 are left, so asking for 8 gives 4. At offset 10 the result
    // is 0, which keeps the end of the file apart from the -1 of an error.
    EXPECT_EQ(crtReadAt(in, 6, buffer, 8), 4) << "fewer at the end";
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(crtReadAt(in, 10, buffer, 8), 0);
    EXPECT_EQ(crtWriteAt(in, 0, "x", 1), -1) << "opened for reading";
    EXPECT_TRUE(crtClose(in));
    EXPECT_FALSE(crtClose(in));

    const int out = crtOpen(folder / "new.bin", CRT_O_WRONLY | CRT_O_CREAT | CRT_O_TRUNC, CRT_S_IREAD | CRT_S_IWRITE);
    ASSERT_GE(out, 0);
    // Written back to front: bytes 3 to 5 first, then 0 to 2 into the gap. Writes that ignored the
    // offset and followed each other would leave "abcxyz".
    EXPECT_EQ(crtWriteAt(out, 3, "abc", 3), 3);
    EXPECT_EQ(crtWriteAt(out, 0, "xyz", 3), 3);
    crtClose(out);
    EXPECT_EQ(hosttest::readText(folder / "new.bin"), "xyzabc");

    // The file exists from the writes above, so creating it exclusively has to fail.
    const int excl = crtOpen(folder / "new.bin", CRT_O_WRONLY | CRT_O_CREAT | CRT_O_EXCL, CRT_S_IWRITE);
    EXPECT_EQ(excl, -1);
    EXPECT_EQ(crtOpen(folder / "missing.bin", CRT_O_RDONLY, 0), -1);
    EXPECT_EQ(crtOpen(folder.path(), CRT_O_RDONLY, 0), -1) << "a folder is no file";
    EXPECT_EQ(crtReadAt(-1, 0, buffer, 1), -1);
}

TEST(CrtFiles, StatusRecordsAndDeletion)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "f.txt", "hello");
    CrtStatus status;
    ASSERT_TRUE(crtStat(folder / "F.TXT", status));
    EXPECT_EQ(status.size, 5);
    EXPECT_EQ(status.mode & CRT_S_IFREG, CRT_S_IFREG);
    // The mask 0x1FF keeps the nine permission bits; 0x1B6 is octal 0666, and 0x124 below is octal
    // 0444.
    EXPECT_EQ(status.mode & 0x1FF, 0x1B6) << "read and write for all, as the run-time copies them";
    EXPECT_GT(status.mtime, 0);
    ASSERT_TRUE(crtStat(folder.path(), status));
    EXPECT_EQ(status.mode & CRT_S_IFDIR, CRT_S_IFDIR);
    ::chmod((folder / "f.txt").c_str(), 0444);
    ASSERT_TRUE(crtStat(folder / "f.txt", status));
    EXPECT_EQ(status.mode & 0x1FF, 0x124) << "read-only";

    CrtStatus untouched;
    // 77 is a marker: a failed call must leave the caller's record as it was.
    untouched.size = 77;
    EXPECT_FALSE(crtStat(folder / "none", untouched));
    EXPECT_EQ(untouched.size, 77);
    // The file is still read-only here; on the host, deleting depends on the folder's permissions,
    // not the file's.
    EXPECT_TRUE(crtUnlink(folder / "f.txt"));
    EXPECT_FALSE(crtUnlink(folder / "f.txt"));
}

TEST(CrtFiles, WildcardsMatchAsTheSystemDoes)
{
    struct Row {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A final ".*" also matches a name with no dot, as README and cursor show, while "?" needs
    // exactly one character, so "t?lly.*" rejects tlly.rsc. "*a*b" fails on xaxxbx because an x
    // follows the last b.
    const Row rows[] = {
        {"*.rsc", "tally.rsc", true},   {"*.rsc", "TALLY.RSC", true}, {"*.rsc", "tally.rsc.bak", false},
        {"*.*", "README", true},        {"*", "a.b.c", true},         {"t?lly.*", "tally.rsc", true},
        {"t?lly.*", "tlly.rsc", false}, {"cursor.*", "cursor", true}, {"*a*b*", "xaxxbx", true},
        {"*a*b", "xaxxbx", false},      {"", "x", false},             {"x", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(crtNameMatches(row.pattern, row.name), row.match) << row.pattern << " " << row.name;
}

TEST(CrtFiles, FindListsTheMatchingEntriesWithTheirAttributes)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "one.rsc", "12345");
    hosttest::writeText(folder / "Two.RSC", "");
    hosttest::writeText(folder / "three.txt", "x");
    // A folder whose name fits the pattern, to show that the search returns folders too.
    std::filesystem::create_directory(folder / "sub.rsc");

    std::vector<CrtFoundEntry> found = crtFind(folder / "*.rsc");
    // A folder's entries come in no fixed order. Sorting by bytes puts the capital T before o and
    // s, hence Two, one, sub.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "Two.RSC");
    EXPECT_EQ(found[1].name, "one.rsc");
    EXPECT_EQ(found[1].size, 5u);
    EXPECT_EQ(found[1].attributes, CRT_A_ARCH);
    EXPECT_EQ(found[2].name, "sub.rsc");
    EXPECT_EQ(found[2].attributes & CRT_A_SUBDIR, CRT_A_SUBDIR);

    // Three files and one folder; "." and ".." are not among them.
    EXPECT_EQ(crtFind(folder / "*.*").size(), 4u);
    EXPECT_TRUE(crtFind(folder / "*.wav").empty());
    EXPECT_TRUE(crtFind(folder.path() + "/").empty()) << "no name pattern";
    EXPECT_TRUE(crtFind("").empty());
    // A missing folder gives an empty list, the same as no match.
    EXPECT_TRUE(crtFind(folder / "none/*.*").empty());
}

} // namespace
