#include "host/system/users_folder_lock.h"

#include "formats/players.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kRetry{10};
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;

PlayersLockProbe lockProbe = nullptr;
PlayersLockOpenProbe openProbe = nullptr;

// How long a take may still wait for another program: every retry of
// every kind asks it, and pauses first.
struct Wait {
    Clock::time_point until;
    bool& waited;
    // Why the last try failed, said when the wait is over.
    std::string reason;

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

// Whether the open file is one of the folder's players' files (a lock file
// that is a link of one: its locks are the mark's).
bool isPlayersFile(int fd, const std::string& winFolder)
{
    struct stat open {};
    if (::fstat(fd, &open) != 0)
        return false;
    for (const char* players : {formats::kRosterName, formats::kGlobalsName}) {
        const std::optional<std::string> hostPath = paths().toHost(playersFileIn(winFolder + players));
        struct stat st {};
        if (hostPath && ::stat(hostPath->c_str(), &st) == 0 && sameFile(open, st))
            return true;
    }
    return false;
}

// The mark of a users folder, open: the roster, the case variant the
// folder's rule picks, else GLOBALS.DAT, else (orFolder) the folder itself.
// None comes or goes but by a change under the lock, so every process
// picks the same one. fd -1 and error set when the one picked cannot be
// opened (ENOENT: none).
struct Mark {
    int fd = -1;
    int error = 0;
    // The one picked ("" for the folder) and its host path.
    std::string name;
    std::string path;
    bool folder = false;
};

Mark openMark(const std::string& folder, const std::string& winFolder, int flags, bool orFolder)
{
    Mark mark;
    for (const char* players : {formats::kRosterName, formats::kGlobalsName}) {
        const std::string winPath = playersFileIn(winFolder + players);
        const std::optional<std::string> hostPath = paths().toHost(winPath);
        struct stat st {};
        if (!hostPath || ::stat(hostPath->c_str(), &st) != 0)
            continue;
        mark.name = winPath.substr(winFolder.size());
        mark.path = *hostPath;
        if (!S_ISREG(st.st_mode)) {
            mark.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return mark;
        }
        mark.fd = ::open(hostPath->c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        mark.error = mark.fd < 0 ? errno : 0;
        return mark;
    }
    if (!orFolder) {
        mark.error = ENOENT;
        return mark;
    }
    mark.folder = true;
    mark.path = folder;
    mark.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    mark.error = mark.fd < 0 ? errno : 0;
    return mark;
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
    return error == EWOULDBLOCK ? "held by another program" : name + ": " + std::strerror(error);
}

// A lock file that cannot be opened, or that is no lock file, and how to
// mend it.
std::string remedy(int folderFd, const std::string& folder, const char* what)
{
    std::string owner = "unknown";
    struct stat st {};
    if (::fstatat(folderFd, kPlayersLockName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        owner = std::to_string(st.st_uid);
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[1024];
        if (::getpwuid_r(st.st_uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
            owner = found->pw_name;
    }
    return folder + "/" + kPlayersLockName + " " + what + " (owner " + owner +
           "): once no program of the suite has this folder open, remove it: rm '" + folder + "/" +
           kPlayersLockName + "'";
}

// Makes the folder's lock file, shared as a new file of the folder: made
// whole beside it and linked to its name, so that no process finds it
// before it is as the folder shares it. -1, errno set, when it cannot be
// made (EEXIST: another process made it meanwhile).
int makeLockFile(int folderFd, const std::string& folder)
{
    std::string temp;
    std::string notShared;
    const int fd = makeSharedTemp(folder + "/" + kPlayersLockName, temp, &notShared);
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
int waitOutByMark(int folderFd, const std::string& folder, const std::string& winFolder, const char* what,
                  Wait& wait, std::string& reason)
{
    const Mark mark = openMark(folder, winFolder, O_RDONLY, false);
    if (mark.error == ENOENT) {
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

// Replaces a lock file this process may not open for writing, or that is
// no lock file, by one made as the folder shares it, once its holder let
// go: waited for by a read lock of the old one where it can be read (and
// is a lock file), else by the mark. Whoever waits for the old one finds
// it replaced and takes the new one. 0 when replaced, else why not (in
// reason); takesNoFile: the folder takes no new file from this process.
int replaceLockFile(int folderFd, const std::string& folder, const std::string& winFolder, Wait& wait,
                    bool& takesNoFile, std::string& reason)
{
    std::string temp;
    std::string notShared;
    const int made = makeSharedTemp(folder + "/" + kPlayersLockName, temp, &notShared);
    takesNoFile = made < 0 && folderRefusesNewFiles(errno);
    if (made < 0) {
        const int error = errno;
        reason = because(kPlayersLockName, error);
        return error;
    }
    ::close(made);
    const int old = ::openat(folderFd, kPlayersLockName, O_RDONLY | kOpenFlags);
    const bool linked = old >= 0 && isPlayersFile(old, winFolder);
    int error = 0;
    if (old >= 0 && !linked) {
        error = lockWaiting(old, F_RDLCK, wait);
        if (error != 0)
            reason = because(kPlayersLockName, error);
    } else {
        error = waitOutByMark(folderFd, folder, winFolder,
                              linked ? "is a link of a players' file" : "cannot be opened by this account", wait,
                              reason);
    }
    if (error == 0 && ::renameat(AT_FDCWD, temp.c_str(), folderFd, kPlayersLockName) != 0) {
        error = errno;
        reason = because(kPlayersLockName, error);
    }
    if (error != 0)
        ::unlink(temp.c_str());
    else
        sayNotShared(folder + "/" + kPlayersLockName, notShared);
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

// A file locked was found removed or replaced: the locks let go, and taken
// again once the wait allows.
Took takeAgain(UsersFolderLock& lock, Wait& wait)
{
    letGo(lock, false);
    wait.reason = because("", EWOULDBLOCK);
    return Took::Again;
}

// The mark of a process that holds the lock file for writing: a read lock
// of the mark, once no other process holds a lock of it (one that saves in
// place, or one that holds a lock file removed or replaced since). A
// players' file that is there but cannot be opened is no mark had: the
// hold saves nothing (unmarked). The folder, marked where neither players' file is there yet, is
// gone without where its file system locks no folder. 0 when marked, else
// why not; name: the file.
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
        if (mark.folder && error != 0 && error != EWOULDBLOCK && error != ENOLCK) {
            ::close(mark.fd);
            return 0;
        }
        if (error == 0)
            error = anotherHolds(mark.fd);
        if (error == 0 && !stillNamed(mark.fd, AT_FDCWD, mark.path.c_str(), 0)) {
            ::close(mark.fd);
            if (!wait.again())
                return EWOULDBLOCK;
            continue;
        }
        if (error == 0) {
            lock.markFd = mark.fd;
            return 0;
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
// finds the lock file made meanwhile takes it again.
Took takeInPlace(UsersFolderLock& lock, const std::string& folder, const std::string& winFolder, int lockFileError,
                 Wait& wait)
{
    struct stat there {};
    const bool lockFileThere = ::fstatat(lock.folderFd, kPlayersLockName, &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (lockFileThere) {
        lock.lockFd = ::openat(lock.folderFd, kPlayersLockName, O_RDONLY | kOpenFlags);
        if (lock.lockFd < 0)
            return notHad(lock, folder, remedy(lock.folderFd, folder, "cannot be opened by this account"), true);
        if (isPlayersFile(lock.lockFd, winFolder))
            return notHad(lock, folder, remedy(lock.folderFd, folder, "is a link of a players' file"), true);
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
    const bool lockFileMade =
        !lockFileThere && ::fstatat(lock.folderFd, kPlayersLockName, &made, AT_SYMLINK_NOFOLLOW) == 0;
    if (lockFileMade || !stillNamed(mark.fd, AT_FDCWD, mark.path.c_str(), 0))
        return takeAgain(lock, wait);
    return Took::Had;
}

Took take(UsersFolderLock& lock, const std::string& folder, const std::string& winFolder, Wait& wait)
{
    bool made = false;
    int fd = openLockFileForWriting(lock.folderFd);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && isPlayersFile(fd, winFolder)) {
        // No lock file: taken as one this process may not open.
        ::close(fd);
        fd = -1;
        error = EACCES;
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
    } else if (error == EACCES || error == EPERM || error == ELOOP) {
        // There, but not this process's to write.
        bool takesNoFile = false;
        std::string reason;
        const int replaced = replaceLockFile(lock.folderFd, folder, winFolder, wait, takesNoFile, reason);
        if (replaced == 0) {
            // A lock file that cannot be opened for writing even once made
            // (a mount that keeps no owner's write bit) is replaced again
            // only while the wait lasts.
            wait.reason = because(kPlayersLockName, error) + ", even as made by this account";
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
    // Only a lock file this process made and locked is its to remove.
    lock.made = made;
    // Root, or the lock file's owner, gives a lock file made otherwise
    // (another account's, an older program's) the folder's sharing.
    struct stat st {};
    struct stat folderStat {};
    if (!made && ::fstat(fd, &st) == 0 && (::geteuid() == 0 || st.st_uid == ::geteuid()) &&
        ::fstat(lock.folderFd, &folderStat) == 0) {
        std::string notShared;
        shareAsMadeIn(fd, folderStat, &notShared);
        sayNotShared(folder + "/" + kPlayersLockName, notShared);
    }
    std::string name;
    error = markReading(lock, winFolder, wait, name);
    if (error != 0)
        return notHad(lock, folder, because(name.empty() ? "the folder" : name, error));
    return Took::Had;
}

// A save's new file, about to take the name of a players' file of the
// folder: locked as the mark is (for reading; for writing where the mark
// stands in for the lock file) until the lock is let go, so that the
// roster a save puts in place is marked from its first moment. A lock the
// file system refuses for now is asked again until the wait is over.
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
    Wait wait{lock.until, waited, {}};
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
    lock.until = until.until;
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

} // namespace host
