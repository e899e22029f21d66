#include "host/system/users_folder_lock.h"

#include "formats/players.h"
#include "host/system/eventlog.h"
#include "host/system/kept_state.h"
#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "host/system/users_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kRetry{10};
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
// A new lock file is made whole under a temporary name and linked to its
// own; its maker removes the temporary name at once. A second name that
// young is a lock file in the making.
constexpr std::time_t kMakingSeconds = 2;
// The longest a save's new file waits for its lock.
constexpr std::chrono::milliseconds kSaveWait{1000};

PlayersLockProbe lockProbe = nullptr;
PlayersLockOpenProbe openProbe = nullptr;
PlayersLockMakeProbe makeProbe = nullptr;
PlayersMarkProbe markProbe = nullptr;

// How long a take may still wait for another program: every retry of
// every kind asks it, and pauses first.
struct Wait {
    Clock::time_point until;
    bool& waited;
    // Why the last try failed, said when the wait is over.
    std::string reason;
    // The lock file this process put in place of one it could not use: a
    // hold of it that saves nothing removes it, as one it made.
    bool placed = false;
    dev_t placedDevice = 0;
    ino_t placedInode = 0;

    // Waits a moment before another try; false once the wait is over. Two
    // processes that found each other's marks retry at different moments.
    bool again() const
    {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kRetry + std::chrono::milliseconds(::getpid() % 8));
        return true;
    }
};

// The folder as a mark is named in a reason.
constexpr const char* kTheFolder = "the folder";

// A byte-range lock command (F_OFD_SETLK, F_OFD_GETLK) of the whole file
// asked of the file system, the tests' probe first: 0, or its errno.
int askLock(int fd, int command, short type, struct flock& whole)
{
    for (;;) {
        const int refused = lockProbe ? lockProbe(fd) : 0;
        whole = {};
        whole.l_type = type;
        whole.l_whence = SEEK_SET;
        if (refused == 0 && ::fcntl(fd, command, &whole) == 0)
            return 0;
        const int error = refused ? refused : errno;
        if (error != EINTR)
            return error;
    }
}

// A lock of the whole file (F_RDLCK, F_WRLCK) asked once: 0 when had,
// else why not (EWOULDBLOCK: another holds it).
int lockOnce(int fd, short type)
{
    struct flock whole {};
    const int error = askLock(fd, F_OFD_SETLK, type, whole);
    return error == EACCES || error == EAGAIN ? EWOULDBLOCK : error;
}

// The same, asked again while another holds it or the file system refuses
// it for now (ENOLCK: a lock service that is slow or full), until the wait
// is over.
int lockWaiting(int fd, short type, Wait& wait)
{
    for (;;) {
        const int error = lockOnce(fd, type);
        if (error != EWOULDBLOCK && error != ENOLCK)
            return error;
        if (error == EWOULDBLOCK)
            wait.waited = true;
        if (!wait.again())
            return error;
    }
}

// Whether another open file description holds a lock of the file: 0 none,
// EWOULDBLOCK one does, else why it could not be asked.
int anotherHolds(int fd)
{
    struct flock whole {};
    const int error = askLock(fd, F_OFD_GETLK, F_WRLCK, whole);
    return error != 0 ? error : whole.l_type == F_UNLCK ? 0 : EWOULDBLOCK;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file is still the one its name gives: not removed, nor
// replaced by another.
bool stillNamed(int fd, int at, const char* name, int flags)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::fstatat(at, name, &named, flags) == 0 &&
           sameFile(open, named);
}

bool lockFileStill(int fd, int folderFd)
{
    return stillNamed(fd, folderFd, kPlayersLockName, AT_SYMLINK_NOFOLLOW);
}

// The lock file opened for reading and writing, the tests' probe first.
int openLockFileForWriting(int folderFd)
{
    const int refused = openProbe ? openProbe() : 0;
    if (refused != 0) {
        errno = refused;
        return -1;
    }
    return ::openat(folderFd, kPlayersLockName, O_RDWR | kOpenFlags);
}

// What the file open at the lock file's name is. A lock file is a plain
// file of one name; any other (a link of a players' file, of a child's
// record, of a file outside the folder; a FIFO) is no lock file: never
// locked, nor given an owner, group or mode, as one. The one exception is
// a lock file in the making: its maker's temporary name, made a moment
// ago, is its second.
enum class LockFile { Lock, Making, NoLockFile };

bool inTheMaking(const std::string& folder, const struct stat& st)
{
    if (st.st_nlink != 2)
        return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    // makeSharedTemp's name for a new NAME: ".NAME.XXXXXX".
    const std::string prefix = std::string(".") + kPlayersLockName + ".";
    const std::time_t now = std::time(nullptr);
    bool making = false;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat other {};
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 &&
            ::fstatat(::dirfd(dir), entry->d_name, &other, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, other) &&
            other.st_mtime > now - kMakingSeconds && other.st_mtime < now + kMakingSeconds) {
            making = true;
            break;
        }
    }
    ::closedir(dir);
    return making;
}

// why: what it is, when no lock file.
LockFile lockFileKind(const std::string& folder, int fd, std::string& why)
{
    struct stat st {};
    // Not to be asked: the check after its lock finds out.
    if (::fstat(fd, &st) != 0)
        return LockFile::Lock;
    if (S_ISREG(st.st_mode) && st.st_nlink <= 1)
        return LockFile::Lock;
    if (S_ISREG(st.st_mode) && inTheMaking(folder, st))
        return LockFile::Making;
    why = S_ISREG(st.st_mode)   ? "is no lock file (a link of another file)"
          : S_ISDIR(st.st_mode) ? "is no lock file (a folder)"
                                : "is no lock file (not a plain file)";
    return LockFile::NoLockFile;
}

// A lock file that could not be opened (an errno value), as its remedy
// names it.
std::string notOpened(int error)
{
    if (error == ELOOP)
        return "is no lock file (a symbolic link)";
    if (error == EISDIR)
        return "is no lock file (a folder)";
    if (error == ENXIO)
        return "is no lock file (not a plain file)";
    return "cannot be opened by this account";
}

// The mark every process picks now: the roster, the case variant the
// folder's rule picks, else GLOBALS.DAT, else (orFolder) the folder itself.
// Only a players' file that is not there (ENOENT, ENOTDIR) is passed over:
// any other answer (EIO, ESTALE) may be another process's "there", so it
// stops the pick at that file, error set (ENOENT: neither file, and not
// orFolder).
struct Pick {
    // The one picked ("" for the folder), its host path and status.
    std::string name;
    std::string path;
    bool folder = false;
    int error = 0;
    struct stat st {};
};

Pick pickMark(const std::string& folder, const std::string& winFolder, bool orFolder)
{
    Pick pick;
    for (const char* players : {formats::kRosterName, formats::kGlobalsName}) {
        // The entry of the folder locked itself: a link at its name is
        // looked at, never followed.
        const std::string name = playerFileIn(winFolder, players).substr(winFolder.size());
        const std::string hostPath = folder + "/" + name;
        int error = markProbe ? markProbe(hostPath) : 0;
        if (error == 0 && ::lstat(hostPath.c_str(), &pick.st) != 0)
            error = errno;
        if (error == ENOENT || error == ENOTDIR)
            continue;
        pick.name = name;
        pick.path = hostPath;
        pick.error = error;
        return pick;
    }
    if (!orFolder) {
        pick.error = ENOENT;
        return pick;
    }
    pick.folder = true;
    pick.path = folder;
    if (::stat(folder.c_str(), &pick.st) != 0)
        pick.error = errno;
    return pick;
}

// The mark picked, open (flags: how a players' file is opened). fd -1 and
// error set when it cannot be opened (ENOENT: none to pick).
struct Mark {
    int fd = -1;
    int error = 0;
    std::string name;
    std::string path;
    bool folder = false;
};

Mark openMark(const std::string& folder, const std::string& winFolder, int flags, bool orFolder)
{
    const Pick pick = pickMark(folder, winFolder, orFolder);
    Mark mark{-1, pick.error, pick.name, pick.path, pick.folder};
    if (pick.error != 0)
        return mark;
    if (pick.folder)
        mark.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    else if (!S_ISREG(pick.st.st_mode))
        mark.error = S_ISLNK(pick.st.st_mode) ? ELOOP : S_ISDIR(pick.st.st_mode) ? EISDIR : EINVAL;
    else
        mark.fd = ::open(pick.path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (mark.fd < 0 && mark.error == 0)
        mark.error = errno;
    return mark;
}

// Whether the mark locked is the one every process picks now (rule 1): a
// players' file made, removed or replaced since it was picked makes
// another one the mark.
bool stillPicked(const Mark& mark, const Pick& now)
{
    struct stat open {};
    return now.error == 0 && now.folder == mark.folder && ::fstat(mark.fd, &open) == 0 && sameFile(open, now.st);
}

// Where the file system answers a folder's lock so, it locks no folder:
// the folder's mark is gone without (said once for each folder).
bool locksNoFolder(int error)
{
    return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
}

// Whether another process holds a lock of what comes after the mark in the
// pick (GLOBALS.DAT after the roster, the folder after either): a holder
// that marked it before the file marked now was made in place, which is
// inside until it lets go. 0 when none does, EWOULDBLOCK when one does,
// else why it cannot be told (name: of what): a plain file that cannot be
// opened may be another's mark, so nothing tells that none holds it; what
// is no plain file is no process's mark.
int laterHeld(const UsersFolderLock& lock, const std::string& winFolder, const Mark& mark, std::string& name)
{
    if (mark.folder)
        return 0;
    if (equalsNoCase(mark.name, formats::kRosterName)) {
        const std::string globals = playerFileIn(winFolder, formats::kGlobalsName).substr(winFolder.size());
        struct stat st {};
        if (::fstatat(lock.folderFd, globals.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            const int fd = ::openat(lock.folderFd, globals.c_str(), O_RDONLY | kOpenFlags);
            const int error = fd < 0 ? errno : anotherHolds(fd);
            if (fd >= 0)
                ::close(fd);
            if (error != 0 && !(fd < 0 && error == ENOENT)) {
                name = globals;
                return error;
            }
        }
    }
    name = kTheFolder;
    const int error = anotherHolds(lock.folderFd);
    return locksNoFolder(error) ? 0 : error;
}

struct FoldersNotMarked {
    std::mutex lock;
    std::set<std::string> said;
};

void folderNotMarked(const std::string& folder, int error)
{
    // Kept to the end: a save at the program's exit may still take a lock.
    static const KeptState<FoldersNotMarked> kept;
    FoldersNotMarked& folders = *kept;
    const std::lock_guard guard(folders.lock);
    if (folders.said.insert(folder).second)
        logEvent("variables-file", "not marked: " + folder + ": " + std::strerror(error) +
                                       " (its file system locks no folder)");
}

void notLocked(const std::string& folder, const std::string& reason)
{
    logEvent("variables-file", "not locked: " + folder + ": " + reason);
}

// Logged, and said where a person reads it: what only a person can mend.
void sayNotLocked(const std::string& folder, const std::string& reason)
{
    notLocked(folder, reason);
    std::fprintf(stderr, "players' files of %s not locked: %s\n", folder.c_str(), reason.c_str());
}

// A file the folder's other accounts must open, refused the group or mode
// they need: logged and said.
void sayNotShared(const std::string& path, const std::string& why)
{
    if (why.empty())
        return;
    logEvent("variables-file", "not shared: " + path + ": " + why);
    std::fprintf(stderr, "%s: not shared with the folder's other accounts: %s\n", path.c_str(), why.c_str());
}

std::string because(const std::string& name, int error)
{
    if (error == EWOULDBLOCK)
        return "held by another program";
    // A link at a mark's name is never followed to a file to lock.
    return name + ": " + (error == ELOOP ? "a symbolic link" : std::strerror(error));
}

// A path as one word of a POSIX shell, whatever it holds.
std::string shellWord(const std::string& text)
{
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// A lock file that cannot be opened, or that is no lock file, and how to
// mend it: a line that runs as printed, at a terminal too, without a
// question (a file of another account is removed without one, a folder in
// its place with what it holds).
std::string remedy(int folderFd, const std::string& folder, const std::string& what)
{
    std::string owner = "unknown";
    struct stat st {};
    const bool there = ::fstatat(folderFd, kPlayersLockName, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there) {
        owner = std::to_string(st.st_uid);
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[1024];
        if (::getpwuid_r(st.st_uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
            owner = found->pw_name;
    }
    const std::string path = folder + "/" + kPlayersLockName;
    return path + " " + what + " (owner " + owner +
           "): once no program of the suite has this folder open, remove it: rm " +
           (there && S_ISDIR(st.st_mode) ? "-rf " : "-f ") + (path[0] == '-' ? "-- " : "") + shellWord(path);
}

// A new lock file's hidden temporary beside it (makeSharedTemp), the
// tests' probe first.
int makeLockTemp(const std::string& folder, std::string& temp, std::string& notShared)
{
    const int refused = makeProbe ? makeProbe() : 0;
    if (refused != 0) {
        errno = refused;
        return -1;
    }
    return makeSharedTemp(folder + "/" + kPlayersLockName, temp, &notShared);
}

// Makes the folder's lock file, shared as a new file of the folder: made
// whole beside it and linked to its name, so that no process finds it
// before it is as the folder shares it. -1, errno set, when it cannot be
// made (EEXIST: another process made it meanwhile).
int makeLockFile(int folderFd, const std::string& folder)
{
    std::string temp;
    std::string notShared;
    const int fd = makeLockTemp(folder, temp, notShared);
    if (fd < 0)
        return -1;
    const int linked = ::linkat(AT_FDCWD, temp.c_str(), folderFd, kPlayersLockName, 0);
    const int error = errno;
    ::unlink(temp.c_str());
    if (linked == 0) {
        sayNotShared(folder + "/" + kPlayersLockName, notShared);
        return fd;
    }
    ::close(fd);
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK) {
        errno = error;
        return -1;
    }
    // A file system without links (FAT through FUSE, some shares): made at
    // its name.
    const int made = ::openat(folderFd, kPlayersLockName, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600);
    struct stat st {};
    notShared.clear();
    if (made >= 0 && ::fstat(folderFd, &st) == 0)
        shareAsMadeIn(made, st, &notShared);
    sayNotShared(folder + "/" + kPlayersLockName, notShared);
    return made;
}

// Waits until no other process holds a lock of the folder's mark: the
// holder of a lock file this process cannot look into holds it once its
// hold is had. 0 when none does; else why not, said in reason. Where there
// is no players' file to mark yet, nothing tells whether the lock file is
// held: refused.
int waitOutByMark(int folderFd, const std::string& folder, const std::string& winFolder, const std::string& what,
                  Wait& wait, std::string& reason)
{
    const Mark mark = openMark(folder, winFolder, O_RDONLY, false);
    if (mark.error == ENOENT && mark.name.empty()) {
        reason = remedy(folderFd, folder, what);
        return EACCES;
    }
    if (mark.fd < 0) {
        reason = because(mark.name, mark.error);
        return mark.error;
    }
    int error = 0;
    while ((error = anotherHolds(mark.fd)) == EWOULDBLOCK || error == ENOLCK) {
        if (error == EWOULDBLOCK)
            wait.waited = true;
        if (!wait.again())
            break;
    }
    ::close(mark.fd);
    if (error != 0)
        reason = because(mark.name, error);
    return error;
}

// The lock file at its name changed meanwhile (removed, or made by another
// process): look again.
constexpr int kLookAgain = EINPROGRESS;

// Replaces a lock file this process may not open for writing, or that is
// no lock file, by one made as the folder shares it, once its holder let
// go: waited for by a read lock of the old one where it can be read and is
// a lock file, else by the mark. Whoever waits for the old one finds it
// replaced and takes the new one. 0 when replaced (the new one noted in
// wait), kLookAgain, else why not (in reason); takesNoFile: the folder
// takes no new file from this process.
int replaceLockFile(int folderFd, const std::string& folder, const std::string& winFolder, Wait& wait,
                    bool& takesNoFile, std::string& reason)
{
    std::string temp;
    std::string notShared;
    const int made = makeLockTemp(folder, temp, notShared);
    takesNoFile = made < 0 && folderRefusesNewFiles(errno);
    if (made < 0) {
        const int error = errno;
        reason = because(kPlayersLockName, error);
        return error;
    }
    const int old = ::openat(folderFd, kPlayersLockName, O_RDONLY | kOpenFlags);
    const int opened = old < 0 ? errno : 0;
    std::string what = notOpened(opened);
    const LockFile kind = old >= 0 ? lockFileKind(folder, old, what) : LockFile::NoLockFile;
    int error = 0;
    if (opened == ENOENT || kind == LockFile::Making)
        error = kLookAgain;
    else if (kind == LockFile::Lock)
        error = lockWaiting(old, F_RDLCK, wait);
    else
        error = waitOutByMark(folderFd, folder, winFolder, what, wait, reason);
    if (error != 0 && reason.empty())
        reason = because(kPlayersLockName, error == kLookAgain ? EWOULDBLOCK : error);
    struct stat placed {};
    if (error == 0 &&
        (::fstat(made, &placed) != 0 || ::renameat(AT_FDCWD, temp.c_str(), folderFd, kPlayersLockName) != 0)) {
        error = errno;
        reason = because(kPlayersLockName, error);
        // A folder put in its place meanwhile: a person removes it.
        if (error == EISDIR || error == ENOTEMPTY || error == EEXIST) {
            reason = remedy(folderFd, folder, notOpened(EISDIR));
            error = EACCES;
        }
    }
    ::close(made);
    if (error != 0) {
        ::unlink(temp.c_str());
    } else {
        wait.placed = true;
        wait.placedDevice = placed.st_dev;
        wait.placedInode = placed.st_ino;
        sayNotShared(folder + "/" + kPlayersLockName, notShared);
    }
    if (old >= 0)
        ::close(old);
    return error;
}

enum class Took { Had, Again, NotHad };

// Lets the locks go; a lock file made for a hold that saved nothing goes
// too (removed while still locked: a process waiting for it takes it
// again).
void letGo(UsersFolderLock& lock, bool changed)
{
    // Only while this hold keeps every replacer out: its lock of the lock
    // file keeps out those that wait by it, its mark those that wait by
    // the mark; a hold without its mark keeps the lock file.
    if (lock.made && !changed && lock.lockFd >= 0 && lock.unmarked.empty() &&
        lockFileStill(lock.lockFd, lock.folderFd))
        ::unlinkat(lock.folderFd, kPlayersLockName, 0);
    for (int* fd : {&lock.markFd, &lock.lockFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    for (const int fd : lock.savedFds)
        ::close(fd);
    lock.savedFds.clear();
    lock.made = false;
    lock.markWrites = false;
    lock.unmarked.clear();
}

// Not had: the locks let go, and why logged (said too where a person must
// mend it).
Took notHad(UsersFolderLock& lock, const std::string& folder, const std::string& reason, bool say = false)
{
    letGo(lock, false);
    if (say)
        sayNotLocked(folder, reason);
    else
        notLocked(folder, reason);
    return Took::NotHad;
}

// A file locked was found removed or replaced, or no longer the mark: the
// locks let go, and taken again once the wait allows.
Took takeAgain(UsersFolderLock& lock, Wait& wait)
{
    letGo(lock, false);
    wait.reason = because("", EWOULDBLOCK);
    return Took::Again;
}

// The mark of a process that holds the lock file for writing: a read lock
// of the mark, once no other process holds a lock of it (one that saves in
// place, or one that holds a lock file removed or replaced since), and
// once it is still the mark every process picks (else let go and picked
// again). A players' file that is there but cannot be opened or looked at
// is no mark had: the hold saves nothing (unmarked). The folder, marked
// where neither players' file is there yet, is gone without only where its
// file system says it locks no folder. 0 when marked, else why not; name:
// the file.
int markReading(UsersFolderLock& lock, const std::string& winFolder, Wait& wait, std::string& name)
{
    for (;;) {
        const Mark mark = openMark(lock.folder, winFolder, O_RDONLY, true);
        name = mark.name;
        if (mark.fd < 0 && mark.folder)
            return mark.error;
        if (mark.fd < 0) {
            // Nothing tells whether another process holds it: a hold that
            // may look, and saves nothing.
            lock.unmarked = because(mark.name, mark.error);
            return 0;
        }
        int error = lockWaiting(mark.fd, F_RDLCK, wait);
        if (error == 0)
            error = anotherHolds(mark.fd);
        if (mark.folder && locksNoFolder(error)) {
            ::close(mark.fd);
            folderNotMarked(lock.folder, error);
            return 0;
        }
        if (error == 0) {
            const Pick now = pickMark(lock.folder, winFolder, true);
            if (stillPicked(mark, now)) {
                std::string later;
                error = laterHeld(lock, winFolder, mark, later);
                if (error == 0) {
                    lock.markFd = mark.fd;
                    return 0;
                }
                ::close(mark.fd);
                if (error != EWOULDBLOCK && error != ENOLCK && later != kTheFolder) {
                    lock.unmarked = because(later, error);
                    return 0;
                }
                if (error != EWOULDBLOCK && error != ENOLCK) {
                    name = later;
                    return error;
                }
                if (error == EWOULDBLOCK)
                    wait.waited = true;
                if (!wait.again())
                    return error;
                continue;
            }
            ::close(mark.fd);
            name = now.name;
            if (now.error != 0 && now.folder)
                return now.error;
            if (now.error != 0) {
                lock.unmarked = because(now.name, now.error);
                return 0;
            }
            if (!wait.again())
                return EWOULDBLOCK;
            continue;
        }
        ::close(mark.fd);
        if (error != EWOULDBLOCK && error != ENOLCK)
            return error;
        if (error == EWOULDBLOCK)
            wait.waited = true;
        if (!wait.again())
            return error;
    }
}

// The lock of a process whose saves are made in place (its folder takes
// no new file from it; lockFileError: why the lock file could not be
// opened for writing or made): a read lock of the lock file, when there is
// one, then a write lock of the mark, which stands in for it. One that
// finds the lock file made meanwhile, or another file the mark, takes it
// again. A lock file that is no lock file it cannot replace: said.
Took takeInPlace(UsersFolderLock& lock, const std::string& folder, const std::string& winFolder, int lockFileError,
                 Wait& wait)
{
    struct stat there {};
    const bool lockFileThere = ::fstatat(lock.folderFd, kPlayersLockName, &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (lockFileThere) {
        lock.lockFd = ::openat(lock.folderFd, kPlayersLockName, O_RDONLY | kOpenFlags);
        const int opened = lock.lockFd < 0 ? errno : 0;
        if (opened == ENOENT)
            return takeAgain(lock, wait);
        if (opened != 0)
            return notHad(lock, folder, remedy(lock.folderFd, folder, notOpened(opened)), true);
        std::string what;
        const LockFile kind = lockFileKind(folder, lock.lockFd, what);
        if (kind == LockFile::Making)
            return takeAgain(lock, wait);
        if (kind == LockFile::NoLockFile)
            return notHad(lock, folder, remedy(lock.folderFd, folder, what), true);
        const int error = lockWaiting(lock.lockFd, F_RDLCK, wait);
        if (error != 0)
            return notHad(lock, folder, because(kPlayersLockName, error));
        if (!lockFileStill(lock.lockFd, lock.folderFd))
            return takeAgain(lock, wait);
    }
    const Mark mark = openMark(folder, winFolder, O_RDWR, false);
    lock.markFd = mark.fd;
    const int error = mark.fd < 0 ? mark.error : lockWaiting(mark.fd, F_WRLCK, wait);
    if (error == EWOULDBLOCK)
        return notHad(lock, folder, because("", error));
    if (error != 0) {
        const std::string reason = because(kPlayersLockName, lockFileError);
        return notHad(lock, folder, mark.name.empty() ? reason : reason + "; " + because(mark.name, error));
    }
    lock.markWrites = true;
    struct stat made {};
    if (!lockFileThere && ::fstatat(lock.folderFd, kPlayersLockName, &made, AT_SYMLINK_NOFOLLOW) == 0)
        return takeAgain(lock, wait);
    const Pick now = pickMark(folder, winFolder, false);
    if (now.error != 0 && now.error != ENOENT)
        return notHad(lock, folder, because(now.name, now.error));
    if (!stillPicked(mark, now))
        return takeAgain(lock, wait);
    std::string later;
    const int held = laterHeld(lock, winFolder, mark, later);
    if (held == EWOULDBLOCK || held == ENOLCK) {
        wait.waited = wait.waited || held == EWOULDBLOCK;
        return takeAgain(lock, wait);
    }
    if (held != 0)
        return notHad(lock, folder, because(later, held));
    return Took::Had;
}

Took take(UsersFolderLock& lock, const std::string& folder, const std::string& winFolder, Wait& wait)
{
    bool made = false;
    int fd = openLockFileForWriting(lock.folderFd);
    int error = fd < 0 ? errno : 0;
    // Why the lock file there is none.
    std::string what;
    if (fd >= 0) {
        const LockFile kind = lockFileKind(folder, fd, what);
        if (kind != LockFile::Lock) {
            ::close(fd);
            fd = -1;
            error = EACCES;
        }
        if (kind == LockFile::Making) {
            wait.reason = because("", EWOULDBLOCK);
            return Took::Again;
        }
    }
    if (error == ENOENT) {
        fd = makeLockFile(lock.folderFd, folder);
        error = fd < 0 ? errno : 0;
        made = fd >= 0;
        if (error == EEXIST) {
            wait.reason = because("", EWOULDBLOCK);
            return Took::Again;
        }
        if (folderRefusesNewFiles(error))
            return takeInPlace(lock, folder, winFolder, error, wait);
    } else if (error == EISDIR) {
        // A folder in its place is replaced by no rename: a person removes it.
        return notHad(lock, folder, remedy(lock.folderFd, folder, notOpened(error)), true);
    } else if (error == EACCES || error == EPERM || error == ELOOP || error == ENXIO) {
        // There, but not this process's to write, or no lock file.
        bool takesNoFile = false;
        std::string reason;
        const int replaced = replaceLockFile(lock.folderFd, folder, winFolder, wait, takesNoFile, reason);
        if (replaced == kLookAgain) {
            wait.reason = reason;
            return Took::Again;
        }
        if (replaced == 0) {
            // A lock file that cannot be opened for writing even once made
            // (a mount that keeps no owner's write bit) is replaced again
            // only while the wait lasts.
            wait.reason = what.empty() ? because(kPlayersLockName, error) + ", even as made by this account"
                                       : because("", EWOULDBLOCK);
            return Took::Again;
        }
        if (takesNoFile)
            return takeInPlace(lock, folder, winFolder, error, wait);
        return notHad(lock, folder, reason, replaced == EACCES);
    }
    if (fd < 0)
        return notHad(lock, folder, because(kPlayersLockName, error));
    lock.lockFd = fd;
    error = lockWaiting(fd, F_WRLCK, wait);
    if (error != 0)
        return notHad(lock, folder, because(kPlayersLockName, error));
    if (!lockFileStill(fd, lock.folderFd))
        return takeAgain(lock, wait);
    // Only a lock file this process made or put in place, and locked, is
    // its to remove.
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    lock.made = made || (known && wait.placed && st.st_dev == wait.placedDevice && st.st_ino == wait.placedInode);
    // Root, or the lock file's owner, gives a lock file made otherwise
    // (another account's, an older program's) the folder's sharing: only a
    // plain file of one name, which is the lock file alone.
    struct stat folderStat {};
    if (!lock.made && known && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        (::geteuid() == 0 || st.st_uid == ::geteuid()) && ::fstat(lock.folderFd, &folderStat) == 0) {
        std::string notShared;
        shareAsMadeIn(fd, folderStat, &notShared);
        sayNotShared(folder + "/" + kPlayersLockName, notShared);
    }
    std::string name;
    error = markReading(lock, winFolder, wait, name);
    if (error != 0)
        return notHad(lock, folder, because(name.empty() ? kTheFolder : name, error));
    return Took::Had;
}

// A save's new file, about to take the name of a players' file of the
// folder (or just made at it, by a save in place): locked as the mark is
// (for reading; for writing where the mark stands in for the lock file)
// until the lock is let go, so that the file a save puts in place is
// marked from its first moment. A lock another process holds (one that
// looked at a file just made in place, and lets it go) or the file system
// refuses for now is asked again for the save's own short wait, from the
// moment it asks: a save late in a hold is not held to the take's wait.
bool markNewFile(UsersFolderLock& lock, int fd)
{
    if (!lock.had) {
        errno = ENOLCK;
        return false;
    }
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0)
        return false;
    bool waited = false;
    Wait wait{Clock::now() + std::min(lock.wait, kSaveWait), waited, {}};
    const int error = lockWaiting(kept, lock.markWrites ? F_WRLCK : F_RDLCK, wait);
    if (error != 0) {
        ::close(kept);
        notLocked(lock.folder, std::string("a new file not marked: ") + std::strerror(error));
        errno = error;
        return false;
    }
    lock.savedFds.push_back(kept);
    return true;
}

} // namespace

UsersFolderLock lockUsersFolder(int folderFd, const std::string& folder, const std::string& winFolder,
                                std::chrono::milliseconds wait, bool& waited)
{
    Wait until{Clock::now() + wait, waited, {}};
    UsersFolderLock lock;
    lock.folderFd = folderFd;
    lock.folder = folder;
    lock.wait = wait;
    for (;;) {
        const Took took = take(lock, folder, winFolder, until);
        if (took != Took::Again) {
            lock.had = took == Took::Had;
            break;
        }
        if (!until.again()) {
            notHad(lock, folder, until.reason);
            break;
        }
    }
    return lock;
}

bool saveHeldFile(UsersFolderLock& lock, const std::string& hostPath, const void* data, std::size_t size)
{
    if (!lock.had) {
        errno = ENOLCK;
        return false;
    }
    if (!lock.unmarked.empty()) {
        notLocked(lock.folder, lock.unmarked);
        errno = ENOLCK;
        return false;
    }
    SaveSteps steps;
    steps.beforeName = [&lock](int fd) { return markNewFile(lock, fd); };
    steps.madeInPlace = steps.beforeName;
    const bool saved = safeSaveHost(hostPath, data, size, steps);
    const int error = errno;
    sayNotShared(hostPath, steps.notShared);
    errno = error;
    return saved;
}

void unlockUsersFolder(UsersFolderLock& lock, bool changed)
{
    letGo(lock, changed);
    if (lock.folderFd >= 0)
        ::close(lock.folderFd);
    lock.folderFd = -1;
    lock.had = false;
}

PlayersLockProbe setPlayersLockProbe(PlayersLockProbe probe)
{
    return std::exchange(lockProbe, probe);
}

PlayersLockOpenProbe setPlayersLockOpenProbe(PlayersLockOpenProbe probe)
{
    return std::exchange(openProbe, probe);
}

PlayersLockMakeProbe setPlayersLockMakeProbe(PlayersLockMakeProbe probe)
{
    return std::exchange(makeProbe, probe);
}

PlayersMarkProbe setPlayersMarkProbe(PlayersMarkProbe probe)
{
    return std::exchange(markProbe, probe);
}

} // namespace host
