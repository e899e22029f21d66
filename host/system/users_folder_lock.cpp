#include "host/system/users_folder_lock.h"

#include "formats/players.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kRetry{10};
// Tries that find the lock file or the mark changed under them once the
// wait is over, before the lock is given up.
constexpr int kLateTries = 10;
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;

PlayersLockProbe lockProbe = nullptr;

// How long a take may still wait for another program.
struct Wait {
    Clock::time_point until;
    bool& waited;
    int lateTries = 0;

    // Waits a moment before another try; false once the wait is over. Two
    // processes that found each other's marks retry at different moments.
    bool again() const
    {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kRetry + std::chrono::milliseconds(::getpid() % 8));
        return true;
    }
    // Another try after the file locked was found removed or replaced.
    bool retake()
    {
        return Clock::now() < until || ++lateTries <= kLateTries;
    }
};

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

// The mark of a users folder: the roster, the case variant the folder's
// rule picks, else GLOBALS.DAT, opened with these flags. Neither comes or
// goes but by a change under the lock, so every process picks the same
// one. -1, errno set, when there is none (ENOENT) or it cannot be opened;
// name: the one tried; path: its host path.
int openMark(const std::string& winFolder, int flags, std::string& name, std::string& path)
{
    for (const char* players : {formats::kRosterName, formats::kGlobalsName}) {
        const std::string winPath = playersFileIn(winFolder + players);
        const std::optional<std::string> hostPath = paths().toHost(winPath);
        struct stat st {};
        if (!hostPath || ::stat(hostPath->c_str(), &st) != 0)
            continue;
        name = winPath.substr(winFolder.size());
        path = *hostPath;
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return -1;
        }
        return ::open(hostPath->c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    errno = ENOENT;
    return -1;
}

void notLocked(const std::string& folder, const std::string& reason)
{
    logEvent("variables-file", "not locked: " + folder + ": " + reason);
}

std::string because(const char* name, int error)
{
    return error == EWOULDBLOCK ? "held by another program" : std::string(name) + ": " + std::strerror(error);
}

// Makes the folder's lock file, shared as a new file of the folder: made
// whole beside it and linked to its name, so that no process finds it
// before it is as the folder shares it. -1, errno set, when it cannot be
// made (EEXIST: another process made it meanwhile).
int makeLockFile(int folderFd, const std::string& folder)
{
    std::string temp;
    const int fd = makeSharedTemp(folder + "/" + kPlayersLockName, temp);
    if (fd < 0)
        return -1;
    const int linked = ::linkat(AT_FDCWD, temp.c_str(), folderFd, kPlayersLockName, 0);
    const int error = errno;
    ::unlink(temp.c_str());
    if (linked == 0)
        return fd;
    ::close(fd);
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK) {
        errno = error;
        return -1;
    }
    // A file system without links (FAT through FUSE, some shares): made at
    // its name.
    const int made = ::openat(folderFd, kPlayersLockName, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600);
    struct stat st {};
    if (made >= 0 && ::fstat(folderFd, &st) == 0)
        shareAsMadeIn(made, st);
    return made;
}

// Replaces a lock file this process may not open for writing by one made
// as the folder shares it, once its holder let go (waited for by a read
// lock, where the old one can be read): whoever waits for the old one
// finds it replaced and takes the new one. 0 when replaced, else why not
// (EWOULDBLOCK: held past the wait); takesNoFile: the folder takes no new
// file from this process.
int replaceLockFile(int folderFd, const std::string& folder, Wait& wait, bool& takesNoFile)
{
    std::string temp;
    const int made = makeSharedTemp(folder + "/" + kPlayersLockName, temp);
    takesNoFile = made < 0 && folderRefusesNewFiles(errno);
    if (made < 0)
        return errno;
    ::close(made);
    const int old = ::openat(folderFd, kPlayersLockName, O_RDONLY | kOpenFlags);
    int error = old >= 0 ? lockWaiting(old, F_RDLCK, wait) : 0;
    if (error == 0 && ::renameat(AT_FDCWD, temp.c_str(), folderFd, kPlayersLockName) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temp.c_str());
    if (old >= 0)
        ::close(old);
    return error;
}

enum class Took { Had, Again, NotHad };

// Lets the locks go; a lock file made for a change of nothing goes too
// (removed while still locked: a process waiting for it takes it again).
void letGo(UsersFolderLock& lock, bool changed)
{
    if (lock.made && !changed && lock.lockFd >= 0 && lockFileStill(lock.lockFd, lock.folderFd))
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
}

// Not had: the locks let go, and why logged.
Took notHad(UsersFolderLock& lock, const std::string& folder, const std::string& reason)
{
    letGo(lock, false);
    notLocked(folder, reason);
    return Took::NotHad;
}

// A file locked was found removed or replaced: the locks let go, and taken
// again (given up when that goes on past the wait).
Took takeAgain(UsersFolderLock& lock, const std::string& folder, Wait& wait)
{
    letGo(lock, false);
    if (wait.retake())
        return Took::Again;
    notLocked(folder, because("", EWOULDBLOCK));
    return Took::NotHad;
}

// The mark of a process that holds the lock file for writing: a read lock
// of the mark, once no other process holds a lock of it (one that saves in
// place, or one that holds a lock file removed or replaced since). 0 when
// marked, or when there is nothing this process may mark (no players'
// file yet, or one it cannot read, which no change of it reads either);
// else why not, name: the file.
int markReading(UsersFolderLock& lock, const std::string& winFolder, Wait& wait, std::string& name)
{
    for (;;) {
        std::string path;
        const int fd = openMark(winFolder, O_RDONLY, name, path);
        if (fd < 0)
            return 0;
        int error = lockWaiting(fd, F_RDLCK, wait);
        if (error == 0)
            error = anotherHolds(fd);
        if (error == 0 && !stillNamed(fd, AT_FDCWD, path.c_str(), 0)) {
            ::close(fd);
            if (!wait.retake())
                return EWOULDBLOCK;
            continue;
        }
        if (error == 0) {
            lock.markFd = fd;
            return 0;
        }
        ::close(fd);
        if (error != EWOULDBLOCK)
            return error;
        wait.waited = true;
        if (!wait.again())
            return EWOULDBLOCK;
    }
}

// The lock of a process whose saves are made in place (its folder takes
// no new file from it; lockFileError: why the lock file could not be
// opened for writing or made): a read lock of the lock file, when there is
// one, then a write lock of the mark, which stands in for it. One that
// finds the lock file made meanwhile takes it again.
Took takeInPlace(UsersFolderLock& lock, const std::string& folder, const std::string& winFolder, int lockFileError,
                 Wait& wait)
{
    struct stat there {};
    const bool lockFileThere = ::fstatat(lock.folderFd, kPlayersLockName, &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (lockFileThere) {
        lock.lockFd = ::openat(lock.folderFd, kPlayersLockName, O_RDONLY | kOpenFlags);
        const int error = lock.lockFd < 0 ? errno : lockWaiting(lock.lockFd, F_RDLCK, wait);
        if (error != 0)
            return notHad(lock, folder, because(kPlayersLockName, error));
        if (!lockFileStill(lock.lockFd, lock.folderFd))
            return takeAgain(lock, folder, wait);
    }
    std::string name;
    std::string path;
    lock.markFd = openMark(winFolder, O_RDWR, name, path);
    const int error = lock.markFd < 0 ? errno : lockWaiting(lock.markFd, F_WRLCK, wait);
    if (error == EWOULDBLOCK)
        return notHad(lock, folder, because("", error));
    if (error != 0) {
        const std::string reason = because(kPlayersLockName, lockFileError);
        return notHad(lock, folder, name.empty() ? reason : reason + "; " + because(name.c_str(), error));
    }
    lock.markWrites = true;
    struct stat made {};
    const bool lockFileMade =
        !lockFileThere && ::fstatat(lock.folderFd, kPlayersLockName, &made, AT_SYMLINK_NOFOLLOW) == 0;
    if (lockFileMade || !stillNamed(lock.markFd, AT_FDCWD, path.c_str(), 0))
        return takeAgain(lock, folder, wait);
    return Took::Had;
}

Took take(UsersFolderLock& lock, const std::string& folder, const std::string& winFolder, Wait& wait)
{
    bool made = false;
    int fd = ::openat(lock.folderFd, kPlayersLockName, O_RDWR | kOpenFlags);
    int error = fd < 0 ? errno : 0;
    if (error == ENOENT) {
        fd = makeLockFile(lock.folderFd, folder);
        error = fd < 0 ? errno : 0;
        made = fd >= 0;
        if (error == EEXIST)
            return Took::Again;
        if (folderRefusesNewFiles(error))
            return takeInPlace(lock, folder, winFolder, error, wait);
    } else if (error == EACCES || error == EPERM || error == ELOOP) {
        // There, but not this process's to write.
        bool takesNoFile = false;
        const int replaced = replaceLockFile(lock.folderFd, folder, wait, takesNoFile);
        if (replaced == 0)
            return Took::Again;
        if (takesNoFile)
            return takeInPlace(lock, folder, winFolder, error, wait);
        error = replaced;
    }
    if (fd < 0)
        return notHad(lock, folder, because(kPlayersLockName, error));
    lock.lockFd = fd;
    error = lockWaiting(fd, F_WRLCK, wait);
    if (error != 0)
        return notHad(lock, folder, because(kPlayersLockName, error));
    if (!lockFileStill(fd, lock.folderFd))
        return takeAgain(lock, folder, wait);
    // Only a lock file this process made and locked is its to remove.
    lock.made = made;
    // Root, or the lock file's owner, gives a lock file made otherwise
    // (another account's, an older program's) the folder's sharing.
    struct stat st {};
    struct stat folderStat {};
    if (!made && ::fstat(fd, &st) == 0 && (::geteuid() == 0 || st.st_uid == ::geteuid()) &&
        ::fstat(lock.folderFd, &folderStat) == 0)
        shareAsMadeIn(fd, folderStat);
    std::string name;
    error = markReading(lock, winFolder, wait, name);
    if (error != 0)
        return notHad(lock, folder, because(name.c_str(), error));
    return Took::Had;
}

} // namespace

UsersFolderLock lockUsersFolder(int folderFd, const std::string& folder, const std::string& winFolder,
                                std::chrono::milliseconds wait, bool& waited)
{
    Wait until{Clock::now() + wait, waited};
    UsersFolderLock lock;
    lock.folderFd = folderFd;
    Took took = Took::Again;
    while (took == Took::Again)
        took = take(lock, folder, winFolder, until);
    lock.had = took == Took::Had;
    return lock;
}

void markSavedFile(UsersFolderLock& lock, int fd)
{
    if (!lock.had || lock.markWrites)
        return;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0)
        return;
    // A file no other process has opened yet: had at once.
    if (lockOnce(kept, F_RDLCK) != 0) {
        ::close(kept);
        return;
    }
    lock.savedFds.push_back(kept);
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

} // namespace host
