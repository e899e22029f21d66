#pragma once
// How the lock of a users folder is taken and let go (what it is for:
// host/system/players_lock.h). Two byte-range locks, each an open file
// description's, which a network folder carries to its server:
//
// - The lock file (kPlayersLockName), locked for writing: it stays while
//   the players' files are replaced by every save. One that is there but
//   may not be opened for writing is replaced by a process whose folder
//   takes new files (after its holder let go); a process whose saves are
//   made in place (a folder that takes no new file from it) locks it for
//   reading instead, which keeps every writer out.
// - The mark: the roster (the case variant the folder's rule picks; else
//   GLOBALS.DAT). A process that saves in place locks it for writing (its
//   inode stays); one that holds the lock file for writing locks it for
//   reading and makes sure no other process holds a lock of it. So a
//   process that holds an old lock file (removed or replaced meanwhile), or
//   that saves in place while the lock file was made, keeps every other
//   one out.
//
// After each lock the file locked is checked to be still the one its name
// gives (else it is locked again), so a lock of a file removed or replaced
// while it was waited for counts for nothing. Where a lock is refused
// (ENOLCK, EINVAL: a server whose lock service is down, slow or full, while
// other machines may hold locks) it is asked again until the wait is over;
// then nothing is saved.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace host {

struct UsersFolderLock {
    // The lock file, -1 when none is locked.
    int lockFd = -1;
    // The mark, -1 when there is no roster nor GLOBALS.DAT to mark.
    int markFd = -1;
    // The mark is locked for writing: it stands in for the lock file.
    bool markWrites = false;
    // The folder, open (its lock file is named in it).
    int folderFd = -1;
    // Had: a change may be saved (when not, the reason is logged).
    bool had = false;
    // This process made the lock file.
    bool made = false;
    // Read locks of the files saved under the lock, taken before each
    // replaced its name (holdSavedFile), kept until the lock is let go.
    std::vector<int> savedFds;
};

// Locks the open users folder (folderFd, which it keeps; the host path
// folder and the Windows path winFolder ending in a separator), waiting
// for another program's lock at most `wait`; waited: it was found held.
// Not had: logged with the reason ("variables-file not locked: FOLDER:
// REASON"), and nothing is held.
UsersFolderLock lockUsersFolder(int folderFd, const std::string& folder, const std::string& winFolder,
                                std::chrono::milliseconds wait, bool& waited);
// A save's new file (fd) about to replace a players' file of the folder:
// locked for reading until the lock is let go, so that the roster a save
// puts in place is marked from its first moment: a process that took a
// lock file made after this one's was removed finds it marked.
void markSavedFile(UsersFolderLock& lock, int fd);
// Lets the lock go and closes the folder. A lock file this process made
// for a hold that changed nothing is removed first (a look, or a change
// of nothing, makes nothing).
void unlockUsersFolder(UsersFolderLock& lock, bool changed);

} // namespace host
