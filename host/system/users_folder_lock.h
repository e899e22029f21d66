#pragma once
// How the lock of a users folder is taken and let go, and how a hold saves
// the players' files (what it is for: host/system/players_lock.h). Two
// byte-range locks, each an open file description's, which a network
// folder carries to its server:
//
// - The lock file (kPlayersLockName, host/system/users_folder.h), locked
//   for writing: it stays while the players' files are replaced by every
//   save. A process whose saves are made in place (a folder that takes no
//   new file from it) locks it for reading instead, which keeps every
//   writer out.
// - The mark, locked for reading by a holder of the lock file, for writing
//   by one that saves in place (its inode stays, and it stands in for the
//   lock file): so a process that holds an old lock file (removed or
//   replaced meanwhile), or that saves in place while the lock file was
//   made, keeps every other one out.
//
// The rules every process keeps, each with how it is kept and the test
// rows that hold it (tests/host/players_lock_test.cpp):
//
// 1. Every process picks the same mark: the roster (the case variant the
//    folder's rule picks, host/system/users_folder.h), else GLOBALS.DAT,
//    else the folder itself. Only a players' file that is not there
//    (ENOENT, ENOTDIR) is passed over. None comes or goes but by a change
//    under the lock. A mark is the entry of the folder itself: a symbolic
//    link at its name is never followed to a file to lock (a mark that
//    cannot be opened, rule 3).
//    Kept by: one pick of what lies on disk (looked at and opened without
//    following a link); a look answered otherwise stops the pick at that
//    file (rule 3). A mark counts only once it is
//    locked and, picked again after its lock, is the same file, else it is
//    let go and picked again while the wait lasts (by a process that saves
//    in place too). A save's new file is locked before it takes its name
//    (rule 6), so a roster a holder makes or replaces is its mark at once.
//    The folder's mark is gone without only where its file system answers
//    that it locks no folder (EINVAL, EOPNOTSUPP, ENOSYS: logged once a
//    folder, "variables-file not marked: FOLDER: REASON (its file system
//    locks no folder)"); any other answer is a lock not had.
//      PlayersLockAccountsTest.TwoTakersAtEveryStep "no roster yet", "no
//      roster yet, the lock file removed", "GLOBALS.DAT alone, the lock
//      file replaced", "GLOBALS.DAT alone, in place, the lock file removed
//      after", "the lock file removed" (a taker at each later step of the
//      first one's change);
//      PlayersLockTest.OnlyAPlayersFileThatIsNotThereIsPassedOver (its
//      rows, "USERS.DAT a symbolic link" among them)
// 2. A hold counts only once everything that keeps the others out is had:
//    the lock file locked and still its name, then the mark locked, with
//    no other process holding a lock of it, and still the mark.
//    Kept by: a check after each lock (the lock file: the same device and
//    inode at its name, still linked; the mark: no other's lock asked of
//    the file system, then rule 1's pick); one that fails lets the locks go
//    and takes them again.
//      TwoTakersAtEveryStep "own folder", "in place", "in place, the writer
//      first", "the lock file replaced", "the lock file replaced, in
//      place"; OneHolderWhateverAccountMadeTheLockFileAndWhateverHappensToIt
// 3. Cannot open never means free. A lock file this process may not open
//    for writing is replaced only once its holder let go: waited for by a
//    read lock of it, or where it cannot be read by the mark; where there
//    is no players' file to mark yet the change is refused and said with
//    the remedy, whose rm line runs as printed, at a terminal too, without
//    a question (the path shell-quoted; rm -f, rm -rf only for a folder in
//    its place, which no rename replaces: refused with the remedy, a
//    roster there or not). A mark that is there but cannot be opened or
//    looked at: the hold may look, and saves nothing.
//    Kept by: the replacement renamed into place only after that wait; a
//    hold without its mark refuses every save (UsersFolderLock::unmarked).
//      TwoTakersAtEveryStep "a group folder, the lock file not to be
//      opened", "a group folder, the other's lock file not to be opened",
//      "a group folder with a roster, the lock file not to be opened";
//      LockFilesThatAreNoLockFiles "a link of a file outside, no players'
//      file yet", "a folder, no players' file yet", "a folder, a roster";
//      OnlyAPlayersFileThatIsNotThereIsPassedOver "USERS.DAT answers EIO"
// 4. A lock file is a plain file of one name. Any other (a link of a
//    players' file, of a child's record, of a file outside the folder; a
//    FIFO; a symbolic link) is no lock file: never locked, nor given an
//    owner, group or mode, as one, and replaced as rule 3 replaces one that
//    cannot be opened, waited for by the mark. A second name its maker
//    linked it from a moment ago (a lock file in the making) is waited
//    for. The lock gives an owner, group or mode only to a file it made or
//    to a lock file of one name.
//    Kept by: what is open at the lock file's name is looked at before any
//    lock of it; its sharing is given only to a plain file of one link.
//      LockFilesThatAreNoLockFiles "a link of USERS.DAT", "a link of a
//      child's record", "a FIFO", "a lock file in the making", "a maker's
//      leftover name"; AFileLinkedAsTheLockFileIsNeverTakenForOne
// 5. Every retry of any kind (a lock held, refused for now as ENOLCK, a
//    lock file made, replaced, removed meanwhile, a mark no longer picked)
//    pauses and counts against the one wait; none goes on past it.
//    Kept by: every retry asks the one wait (its end set as the take
//    began) whether it may go on, and pauses first.
//      LockFilesThatAreNoLockFiles "a mount that opens no lock file for
//      writing" (its time at least the wait, and bounded)
// 6. Every save of a held folder is the hold's (saveHeldFile): its new
//    file is locked as the mark is before it takes its name, asked again
//    like every lock for the save's own short wait (as long as the take's,
//    at most a second, from the moment the save asks: a save late in a
//    hold, at a program's exit, is not held to the take's end); a new file
//    not locked is no save.
//    Kept by: the safe save's step before the name (SaveSteps::beforeName)
//    is the hold's lock of the new file; refused, the save stops there.
//      TwoTakersAtEveryStep "a mark refused once", "a mark refused, the lock
//      file removed"; LockFilesThatAreNoLockFiles "a new file that cannot be
//      locked", "a save late in its hold, its new file refused once"
// 7. A hold that made the lock file, or put it in place of one it could not
//    use, and saved nothing removes it, a failed save included, and only
//    while it keeps every replacer out: a hold without its mark, which
//    keeps out no replacer that waits by the mark, leaves it. A lock of a
//    users folder that is not there saves nothing, even once it is there.
//    Kept by: the lock file made or renamed into place by this process is
//    known by its inode, and removed as the lock is let go, still locked
//    and marked, unless a save was made; the process's lock of a missing
//    folder refuses every save.
//      LockFilesThatAreNoLockFiles "a failed save's lock file", "a link of a
//      child's record, a look";
//      OneHolderWhateverAccountMadeTheLockFileAndWhateverHappensToIt
//      "root's lock file, the child";
//      ThisProcesssLocksShareTheFolderAndLetItGoWithTheLast;
//      OnlyAPlayersFileThatIsNotThereIsPassedOver (the lock file after each
//      row)
// 8. A lock file or players' file refused the group or mode the folder's
//    other accounts need is logged ("variables-file not shared: PATH:
//    REASON") and said on stderr.
//    Kept by: each sharing given (a lock file made or replaced, a lock
//    file taken by its owner or root, a save's new file) reports a refusal.
//      TwoTakersAtEveryStep "a group folder, the lock file not to be opened"
//      (the log's line and the stderr line)
// 9. A players' file a save makes in place (at its own name: a folder that
//    takes no hidden new file, a share that vetoes dot-files, while it takes
//    the players' files) is locked as the mark is before any other process
//    can take it for its mark, whichever file each picks; a creation that
//    fails removes only the file it made, never another put at its name.
//    Kept by: the safe save's step just after a file is made in place
//    (SaveSteps::madeInPlace) is the hold's lock of it, asked for the
//    save's own wait; and no take counts its mark while another process
//    holds a lock of what comes after it in the pick (GLOBALS.DAT after the
//    roster, the folder after either): the maker, which marked that before
//    its file was made, is inside until it lets go. A file made in place is
//    known by its inode and removed only while its name is still it.
//      TwoTakersAtEveryStep "the first roster made in place", "the first
//      GLOBALS.DAT made in place" (a second and a further taker at each
//      step); SafeSaveTest.ANewFileIsThereWholeOrNotAtAll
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
    // This process made the lock file, or put it in place of one it could
    // not use.
    bool made = false;
    // The take's wait; each save's new file waits for its lock at most as
    // long (and a second), from the moment it asks.
    std::chrono::milliseconds wait{0};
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
// (or put in place) for a hold that saved nothing is removed first (a
// look, a change of nothing, or a save that failed makes nothing).
void unlockUsersFolder(UsersFolderLock& lock, bool changed);

} // namespace host
