#pragma once
// How the lock of a users folder is taken and let go, and how a hold saves
// the players' files (what it is for: host/system/players_lock.h). Two
// byte-range locks, each an open file description's, which a network
// folder carries to its server:
//
// - The lock file (kPlayersLockName), locked for writing: it stays while
//   the players' files are replaced by every save. A process whose saves
//   are made in place (a folder that takes no new file from it) locks it
//   for reading instead, which keeps every writer out.
// - The mark, locked for reading by a holder of the lock file, for writing
//   by one that saves in place (its inode stays, and it stands in for the
//   lock file): so a process that holds an old lock file (removed or
//   replaced meanwhile), or that saves in place while the lock file was
//   made, keeps every other one out.
//
// The rules every process keeps (each held by the test row beside it, in
// tests/host/players_lock_test.cpp):
//
// 1. Every process picks the same mark: the roster (the case variant the
//    folder's rule picks), else GLOBALS.DAT, else the folder itself (gone
//    without where its file system locks no folder). None comes or goes
//    but by a change under the lock.
//      TwoTakersAtEveryStep "no roster yet", "no roster yet, the lock file
//      removed", "the lock file removed"
// 2. A hold counts only once everything that keeps the others out is had:
//    the lock file locked and still its name, then the mark locked with no
//    other process holding a lock of it.
//      TwoTakersAtEveryStep "own folder", "in place", "in place, the writer
//      first", "the lock file replaced", "the lock file replaced, in place"
// 3. Cannot open never means free. A lock file this process may not open
//    for writing is replaced only once its holder let go: waited for by a
//    read lock of it, or where it cannot be read by the mark; where there
//    is no players' file to mark yet the change is refused and said with
//    the remedy. A mark that is there but cannot be opened: the hold may
//    look, and saves nothing.
//      TwoTakersAtEveryStep "a group folder, the lock file not to be
//      opened", "a group folder, the other's lock file not to be opened",
//      "a group folder with a roster, the lock file not to be opened"
// 4. A lock file that is a players' file (a link of it) is no lock file:
//    taken as one this process may not open.
//      LockFilesThatAreNoLockFiles "a link of USERS.DAT"
// 5. Every retry of any kind (a lock held, refused for now as ENOLCK, a
//    lock file made, replaced, removed meanwhile) pauses and counts against
//    the one wait; none goes on past it.
//      LockFilesThatAreNoLockFiles "a mount that opens no lock file for writing"
// 6. Every save of a held folder is the hold's (saveHeldFile): its new
//    file is locked as the mark is before it takes its name, asked again
//    like every lock while the wait lasts; a new file not locked is no
//    save.
//      TwoTakersAtEveryStep "a mark refused once", "a mark refused, the lock
//      file removed"; LockFilesThatAreNoLockFiles "a new file that cannot be
//      locked"
// 7. A hold that saved nothing removes the lock file it made, a failed
//    save included.
//      LockFilesThatAreNoLockFiles "a failed save's lock file"
// 8. A lock file or players' file refused the group or mode the folder's
//    other accounts need is logged ("variables-file not shared: PATH:
//    REASON") and said.
//      TwoTakersAtEveryStep "a group folder, the lock file not to be opened"
//
// Where the lock is not had, nothing is saved, and it is logged with the
// reason ("variables-file not locked: FOLDER: REASON").
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace host {

struct UsersFolderLock {
    // The lock file, -1 when none is locked.
    int lockFd = -1;
    // The mark, -1 when there is none to mark.
    int markFd = -1;
    // The mark is locked for writing: it stands in for the lock file.
    bool markWrites = false;
    // Why the mark, a players' file that is there, could not be opened:
    // nothing tells whether another holds it, so the hold saves nothing.
    std::string unmarked;
    // The folder, open (its lock file is named in it), and its host path.
    int folderFd = -1;
    std::string folder;
    // Had: a change may be saved (when not, the reason is logged).
    bool had = false;
    // This process made the lock file.
    bool made = false;
    // The end of the one wait, which the locks of saves ask too.
    std::chrono::steady_clock::time_point until{};
    // The locks of the files saved under the lock, taken before each
    // took its name, kept until the lock is let go.
    std::vector<int> savedFds;
};

// Locks the open users folder (folderFd, which it keeps; the host path
// folder and the Windows path winFolder ending in a separator), waiting
// for another program's lock at most `wait`; waited: it was found held.
// Not had: logged with the reason, and nothing is held.
UsersFolderLock lockUsersFolder(int folderFd, const std::string& folder, const std::string& winFolder,
                                std::chrono::milliseconds wait, bool& waited);
// Saves a players' file of the held folder (its host path) through the
// safe save, its new file locked before it takes its name. False, errno
// set, when not saved (the lock not had, the new file not locked).
bool saveHeldFile(UsersFolderLock& lock, const std::string& hostPath, const void* data, std::size_t size);
// Lets the lock go and closes the folder. A lock file this process made
// for a hold that saved nothing is removed first (a look, a change of
// nothing, or a save that failed makes nothing).
void unlockUsersFolder(UsersFolderLock& lock, bool changed);

} // namespace host
