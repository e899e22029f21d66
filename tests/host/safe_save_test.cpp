/*
 * Saves files through `host::safeSaveHost` and checks what is on disk afterwards: the bytes, the
 * names in the folder, the owner, group and mode, and the error told. The fixture installs a probe
 * that looks each step up in one shared map, so a test makes a step fail by listing it with an
 * errno before the save. Tests about real permissions take the probe out and let the system
 * decide. Two routes are covered: a temporary file renamed over the name, and a write in place
 * when the folder takes no new file.
 */
#include "host/system/safe_save.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/system/paths.h"
#include "tests/host/accounts.h"
#include "tests/host/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace {

using host::SafeSaveStep;
using hosttest::TempFolder;

// The steps the probe fails, each with its error (a full disk's ENOSPC
// unless a row says otherwise).
std::map<SafeSaveStep, int>& failing()
{
    // Kept outside the fixture because the probe is a plain function and cannot reach a test's
    // members. It lasts from test to test, so it has to be emptied after each one.
    static std::map<SafeSaveStep, int> steps;
    return steps;
}

// Zero lets the step run; another value is the errno it fails with. A step not listed gives zero,
// so an empty map means an undisturbed save.
int failListed(SafeSaveStep step, int)
{
    const auto found = failing().find(step);
    return found == failing().end() ? 0 : found->second;
}

class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override { host::setSafeSaveProbe(&failListed); }
    void TearDown() override
    {
        // Both the probe and the map outlive the fixture; left as they are, a failure listed here
        // would strike the next test's saves.
        host::setSafeSaveProbe(nullptr);
        failing().clear();
    }

    // Names starting with a dot are listed too, so a leftover temporary shows. The order is
    // unspecified, which is why callers compare with lists of at most one name.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            out.push_back(entry.path().filename().string());
        return out;
    }
    mode_t modeOf(const std::string& path) const
    {
        // Zeroed so that a failed stat gives mode 0 and not a stray value. The mask drops the file
        // type and keeps the permission, set-id and sticky bits: 0100600 becomes 0600.
        struct stat st = {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    // Must stay above `path`: members are initialised in the order they are declared, and `path`
    // is built from the folder.
    TempFolder folder;
    std::string path = folder / "USERS.DAT";
    // Different letters and lengths make a mixed, cut or overlong file unequal to both. The
    // parentheses matter: braces would make a string of two characters.
    const std::string oldBytes = std::string(100, 'o');
    const std::string newBytes = std::string(150, 'n');
};

TEST_F(SafeSaveTest, TheRealNameHoldsTheOldOrTheNewBytesWhole)
{
    using Step = SafeSaveStep;
    struct Row {
        const char* what;
        // The in-place rows list two steps: CreateTemp's error turns the save to the in-place
        // route, and the second entry fails it there.
        std::map<Step, int> fail;
        bool saved;
        // Apart from `saved`, since a failed sync in place leaves the new bytes there while the
        // save still returns false.
        bool holdsNew;
    };
    // The new image is longer than the old one, so an in-place write grows
    // the file.
    const Row rows[] = {
        {"nothing fails", {}, true, true},
        {"a folder that refuses new files: written in place", {{Step::CreateTemp, EACCES}}, true, true},
        {"a read-only folder: in place", {{Step::CreateTemp, EROFS}}, true, true},
        {"a folder new files are not permitted in: in place", {{Step::CreateTemp, EPERM}}, true, true},
        {"no inode or no room for the temporary file", {{Step::CreateTemp, ENOSPC}}, false, false},
        {"over quota", {{Step::CreateTemp, EDQUOT}}, false, false},
        // A file system that keeps no modes refuses them: saved all the same.
        {"no modes: not implemented", {{Step::Mode, ENOSYS}}, true, true},
        {"no modes: not permitted", {{Step::Mode, EPERM}}, true, true},
        {"no modes: not supported", {{Step::Mode, ENOTSUP}}, true, true},
        {"the mode, an I/O error", {{Step::Mode, EIO}}, false, false},
        {"no descriptor left", {{Step::CreateTemp, EMFILE}}, false, false},
        {"the write", {{Step::Write, ENOSPC}}, false, false},
        {"the sync", {{Step::Sync, EIO}}, false, false},
        {"the rename", {{Step::Rename, ENOSPC}}, false, false},
        {"the folder's sync, after the rename", {{Step::SyncFolder, EIO}}, true, true},
        {"in place, the open", {{Step::CreateTemp, EACCES}, {Step::InPlaceOpen, EACCES}}, false, false},
        {"in place, no room for the longer image", {{Step::CreateTemp, EACCES}, {Step::InPlaceSize, ENOSPC}}, false, false},
        {"in place, the write", {{Step::CreateTemp, EACCES}, {Step::InPlaceWrite, EIO}}, false, false},
        // Written but not known to last: reported.
        {"in place, the sync", {{Step::CreateTemp, EACCES}, {Step::InPlaceSync, EIO}}, false, true},
    };
    for (const Row& row : rows) {
        // Laid down again for each row, as the row before may have left the new bytes.
        hosttest::writeText(path, oldBytes);
        failing() = row.fail;
        // Cleared so that an error left by an earlier row cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(host::safeSaveHost(path, newBytes.data(), newBytes.size()), row.saved) << row.what;
        if (!row.saved && !row.fail.empty()) {
            // The map is sorted by step, so `rbegin()` is the latest step listed. With CreateTemp
            // at EACCES and InPlaceWrite at EIO, EIO is expected: the refusal that only chose the
            // route must not be the one told. This needs the in-place steps to come after
            // CreateTemp in the enum.
            EXPECT_EQ(errno, row.fail.rbegin()->second) << row.what << ": the step's error is told";
        }
        EXPECT_EQ(hosttest::readText(path), row.holdsNew ? newBytes : oldBytes) << row.what;
        EXPECT_EQ(names(), std::vector<std::string>{"USERS.DAT"}) << row.what << ": no temporary file stays";
    }
}

// A new file is there whole or not at all; one made at its name (in place)
// whose save fails goes again, and only it: a file put at its name since
// (another's save) stays.
TEST_F(SafeSaveTest, ANewFileIsThereWholeOrNotAtAll)
{
    using Step = SafeSaveStep;
    struct Row {
        const char* what;
        Step step;
        // The step run on the file just made refuses it.
        bool madeRefused;
    };
    const Row rows[] = {
        {"the step on the file made", Step::InPlaceOpen, true},
        {"its size", Step::InPlaceSize, false},
        {"its write", Step::InPlaceWrite, false},
        {"its sync", Step::InPlaceSync, false},
    };
    for (const Row& row : rows) {
        // Each failure runs twice: once with the made file still at its name, once with another
        // file moved there before the save cleans up.
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (replaced ? ", another file put at its name" : ""));
            // A pass with `replaced` leaves a file behind; the save must find none, or it would be
            // replacing and not making one. Removing a missing file is no error.
            std::filesystem::remove(path);
            failing() = {{Step::CreateTemp, EACCES}};
            // In the refused row the failure comes from `madeInPlace` returning false, so no
            // further step is listed for the probe.
            if (!row.madeRefused)
                failing()[row.step] = EIO;
            host::SaveSteps steps;
            steps.madeInPlace = [this, &row, replaced](int) {
                if (replaced) {
                    // Written beside and renamed over, so that the name leads to a different file.
                    // Writing straight to `path` would only change the bytes of the file the save
                    // has just made.
                    hosttest::writeText(path + ".other", "another's");
                    std::filesystem::rename(path + ".other", path);
                }
                // Set last, since the file calls above may change errno themselves.
                errno = EIO;
                return !row.madeRefused;
            };
            EXPECT_FALSE(host::safeSaveHost(path, newBytes.data(), newBytes.size(), steps));
            EXPECT_EQ(names(), replaced ? std::vector<std::string>{"USERS.DAT"} : std::vector<std::string>{});
            if (replaced)
                EXPECT_EQ(hosttest::readText(path), "another's");
        }
    }
    std::filesystem::remove(path);
    // CreateTemp is no longer listed, so this takes the temporary file's route: with the rename
    // failing, neither the name nor the temporary may remain.
    failing() = {{SafeSaveStep::Rename, ENOSPC}};
    EXPECT_FALSE(host::safeSaveHost(path, newBytes.data(), newBytes.size()));
    EXPECT_TRUE(names().empty());

    failing().clear();
    ASSERT_TRUE(host::safeSaveHost(path, newBytes.data(), newBytes.size()));
    EXPECT_EQ(hosttest::readText(path), newBytes);
    // A shorter image leaves no tail of the longer one, in place too.
    failing() = {{SafeSaveStep::CreateTemp, EROFS}};
    // 100 bytes go over 150 in place; without cutting the file, 50 bytes of 'n' would follow them.
    ASSERT_TRUE(host::safeSaveHost(path, oldBytes.data(), oldBytes.size()));
    EXPECT_EQ(hosttest::readText(path), oldBytes);
}

// A file made gets the folder's owner and group and the classes the folder
// lets read; one replaced keeps its owner, group and mode; either way every
// class the folder lets replace its files may write it (a sticky folder's
// none), unless it was made read-only. Saved by root, and by another
// account of the family's group.
TEST_F(SafeSaveTest, AFileIsSharedAsItsFolderSharesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give files to other accounts";
    using hosttest::kChild;
    using hosttest::kFamilyGroup;
    using hosttest::kParent;
    struct Owned {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    struct Row {
        const char* what;
        Owned folder;
        // Empty when no file is at the name before the save.
        std::optional<Owned> replaced;
        const hosttest::Account& saver;
        Owned after;
    };
    const hosttest::Account& root = hosttest::kRoot;
    const Owned childs{kChild.uid, kChild.gid, 0755};
    const Owned setGroup{kParent.uid, kFamilyGroup, 02770};
    const Owned group{kParent.uid, kFamilyGroup, 0770};
    const Owned sticky{0, 0, 01777};
    // A made file takes its classes from the folder: 02770 gives 0660, 0755 gives 0644, and 01777
    // gives 0644 because the sticky bit withholds writing from the others. For a replaced file,
    // 0644 in the 02770 folder gains the group's write bit and becomes 0664, while 0444 stays. In
    // the last row the owner changes, as an ordinary account cannot give its file to the parent.
    const Row rows[] = {
        {"made in the child's folder", childs, std::nullopt, root, {kChild.uid, kChild.gid, 0644}},
        {"made in a set-group-id folder", setGroup, std::nullopt, root, {kParent.uid, kFamilyGroup, 0660}},
        {"made in a group's folder", group, std::nullopt, root, {kParent.uid, kFamilyGroup, 0660}},
        {"made in a sticky folder", sticky, std::nullopt, root, {0, 0, 0644}},
        {"made in a private folder", {0, 0, 0700}, std::nullopt, root, {0, 0, 0600}},
        {"made in a group's folder by its member", group, std::nullopt, kChild, {kChild.uid, kFamilyGroup, 0660}},
        {"an older program's file", setGroup, Owned{kChild.uid, kFamilyGroup, 0644}, root,
         {kChild.uid, kFamilyGroup, 0664}},
        {"a read-only file", setGroup, Owned{kChild.uid, kFamilyGroup, 0444}, root, {kChild.uid, kFamilyGroup, 0444}},
        {"a private file", childs, Owned{kChild.uid, kChild.gid, 0600}, root, {kChild.uid, kChild.gid, 0600}},
        {"in a sticky folder", sticky, Owned{kChild.uid, kChild.gid, 0644}, root, {kChild.uid, kChild.gid, 0644}},
        {"the parent's, replaced by the child", group, Owned{kParent.uid, kFamilyGroup, 0660}, kChild,
         {kChild.uid, kFamilyGroup, 0660}},
    };
    // Real ownership and permissions are tested here, so no step is intercepted. Mode 0755 on the
    // outer folder lets the other accounts pass through to `users`.
    host::setSafeSaveProbe(nullptr);
    ::chmod(folder.path().c_str(), 0755);
    const std::string users = folder / "users";
    const std::string file = users + "/USERS.DAT";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Made afresh so that no owner, mode or file carries over from the row before.
        std::filesystem::remove_all(users);
        std::filesystem::create_directory(users);
        ::chown(users.c_str(), row.folder.uid, row.folder.gid);
        ::chmod(users.c_str(), row.folder.mode);
        if (row.replaced) {
            hosttest::writeText(file, oldBytes);
            ::chown(file.c_str(), row.replaced->uid, row.replaced->gid);
            ::chmod(file.c_str(), row.replaced->mode);
        }
        EXPECT_EQ(hosttest::runAs(row.saver,
                                  [&] {
                                      return std::string(host::safeSaveHost(file, newBytes.data(), newBytes.size())
                                                             ? "saved"
                                                             : "not saved");
                                  }),
                  "saved");
        struct stat st {};
        // Stops the test here, since the checks below would otherwise compare a zeroed struct.
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, row.after.uid);
        EXPECT_EQ(st.st_gid, row.after.gid);
        EXPECT_EQ(st.st_mode & 07777, row.after.mode);
    }
}

TEST_F(SafeSaveTest, TheModeAndALinkAtTheNameStay)
{
    hosttest::writeText(path, oldBytes);
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(host::safeSaveHost(path, newBytes.data(), newBytes.size()));
    EXPECT_EQ(modeOf(path), 0600u);

    const std::string link = folder / "link.dat";
    // The target is relative and resolves from the link's own folder, so it leads to `path`.
    std::filesystem::create_symlink("USERS.DAT", link);
    ASSERT_TRUE(host::safeSaveHost(link, oldBytes.data(), oldBytes.size()));
    // A rename onto the link's name would have put a regular file in its place; the save has to
    // reach the target instead.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(hosttest::readText(path), oldBytes);
}

TEST_F(SafeSaveTest, FoldersAndMissingDrivesAreRefused)
{
    std::filesystem::create_directories(path);
    errno = 0;
    EXPECT_FALSE(host::safeSaveHost(path, newBytes.data(), newBytes.size()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(path));

    host::paths().mapDrive('R', folder.path());
    // The lower-case drive letter finds the mapping made for 'R', and the file name keeps its case
    // on the host.
    EXPECT_TRUE(host::safeSave("r:\\Game.DAT", newBytes.data(), newBytes.size()));
    EXPECT_EQ(hosttest::readText(folder / "Game.DAT"), newBytes);
    // Climbing above the drive's root would write outside the mapped folder.
    EXPECT_FALSE(host::safeSave("R:\\..\\outside.dat", newBytes.data(), newBytes.size()));
    EXPECT_FALSE(host::safeSave("Q:\\nowhere.dat", newBytes.data(), newBytes.size()));
    // The drive table is shared beyond this test, so 'R' must not go on pointing at its folder.
    host::paths().mapDrive('R', "");
}

TEST_F(SafeSaveTest, ASavesStaleTemporariesGoAndEverythingElseStays)
{
    using namespace std::chrono_literals;
    struct Row {
        const char* name;
        bool stale;  // last changed an hour ago; else just now
        bool stays;
    };
    // A temporary is a dot, the file's name, a dot and six letters or digits. The later rows each
    // break one part: "bak" is too short, ".x" is a tail, "a1-2c3" has a dash, and the last lacks
    // the leading dot.
    const Row rows[] = {
        {".USERS.DAT.a1B2c3", true, false},
        {".USERS.DAT.Z9y8X7", false, true},  // a save under way may own it
        {".OTHER.DAT.a1B2c3", true, true},   // another file's
        {".USERS.DAT.bak", true, true},      // not a temporary's name
        {".USERS.DAT.a1B2c3.x", true, true},
        {".USERS.DAT.a1-2c3", true, true},
        {"USERS.DAT.a1B2c3", true, true},
    };
    hosttest::writeText(path, oldBytes);
    for (const Row& row : rows) {
        hosttest::writeText(folder / row.name, "kept");
        if (row.stale)
            std::filesystem::last_write_time(folder / row.name, std::filesystem::file_time_type::clock::now() - 1h);
    }
    // A folder of a temporary's name is no temporary either.
    std::filesystem::create_directory(folder / ".USERS.DAT.d1r2e3");
    // Aged like the stale file, so that only being a folder can spare it.
    std::filesystem::last_write_time(folder / ".USERS.DAT.d1r2e3", std::filesystem::file_time_type::clock::now() - 1h);

    ASSERT_TRUE(host::safeSaveHost(path, newBytes.data(), newBytes.size()));
    EXPECT_EQ(hosttest::readText(path), newBytes);
    for (const Row& row : rows)
        EXPECT_EQ(std::filesystem::exists(folder / row.name), row.stays) << row.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".USERS.DAT.d1r2e3"));
}

TEST_F(SafeSaveTest, AFileThatMayNotBeWrittenStaysAndAFolderThatTakesNoFileIsWrittenInPlace)
{
    // The part that needs the rights of an ordinary user runs in a child.
    ::chmod(folder.path().c_str(), 0777);
    // The folder is open to all, so a rename over this file would succeed; the refusal has to come
    // from the file's own mode, 0444.
    hosttest::writeText(path, oldBytes);
    ::chmod(path.c_str(), 0444);
    // The reverse case: `sub` at 0555 takes no temporary, but the file at 0666 can be written
    // where it is.
    const std::string inPlace = folder / "sub/GAME.DAT";
    hosttest::writeText(inPlace, oldBytes);
    ::chmod(inPlace.c_str(), 0666);
    ::chmod((folder / "sub").c_str(), 0555);
    host::setSafeSaveProbe(nullptr);
    // The rights are dropped in the child only, so this process keeps its own. Exit code 2 means
    // they could not be dropped, 1 that a save went otherwise than expected.
    EXPECT_EXIT(
        {
            if (!testsupport::dropRootRights())
                std::_Exit(2);
            const bool refused = !host::safeSaveHost(path, newBytes.data(), newBytes.size()) && errno == EACCES;
            const bool written = host::safeSaveHost(inPlace, newBytes.data(), newBytes.size());
            std::_Exit(refused && written ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(hosttest::readText(path), oldBytes);
    EXPECT_EQ(hosttest::readText(inPlace), newBytes);
    EXPECT_EQ(modeOf(path), 0444u);
    ::chmod((folder / "sub").c_str(), 0755);
}

} // namespace
