#include "host/system/players_lock.h"

#include "formats/players.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"
#include "host/system/wall_clock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

namespace host {

namespace {

constexpr std::chrono::milliseconds kRetry{10};
constexpr std::chrono::milliseconds kDefaultWait{5000};
constexpr const char* kWaitSetting = "players-lock-wait";

// A folder this process holds (or failed to lock), and how many
// PlayersLock share it. A folder that is not there is known by its path.
struct Held {
    std::string folder;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
    int count = 0;
    bool had = false;
};

// A failed save waiting to be said, and how.
struct Failure {
    std::string path;
    SayNotSaved say = nullptr;
};

struct Locks {
    std::mutex mutex;
    std::vector<Held> held;
    // The tests' wait; else the setting's.
    std::optional<std::chrono::milliseconds> wait;
    // A malformed setting is reported once.
    std::string reported;
    int waits = 0;
    int holds = 0;
    std::vector<Failure> failures;
};

Locks& locks()
{
    static Locks l;
    return l;
}

// The wait, with the mutex held.
std::chrono::milliseconds waitHeld(Locks& l)
{
    if (l.wait)
        return *l.wait;
    const std::optional<std::string> text = settings().get(kWaitSetting);
    if (!text)
        return kDefaultWait;
    uint32_t ms = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, ms);
    if (error == std::errc() && stop == end && !text->empty())
        return std::chrono::milliseconds(ms);
    if (l.reported != *text) {
        l.reported = *text;
        std::fprintf(stderr, "host setting %s: not a number of milliseconds: %s\n", kWaitSetting, text->c_str());
        logEvent("settings-error", std::string(kWaitSetting) + " " + *text);
    }
    return kDefaultWait;
}

PlayersLockProbe lockProbe = nullptr;

// A write lock of the whole lock file, retrying while another process holds
// it for at most the wait: 0 when had, else why not (EWOULDBLOCK: held past
// the wait). waited: it was found held. An open file description's lock: a
// network folder carries it to its server, where it meets the locks of
// every machine.
int lockWaiting(int fd, std::chrono::milliseconds wait, bool& waited)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int refused = lockProbe ? lockProbe(fd) : 0;
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (refused == 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0)
            return 0;
        int error = refused ? refused : errno;
        if (error == EINTR)
            continue;
        if (error == EACCES || error == EAGAIN)
            error = EWOULDBLOCK;
        if (error != EWOULDBLOCK)
            return error;
        waited = true;
        if (std::chrono::steady_clock::now() >= until)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(kRetry);
    }
}

// The folder's file system keeps no locks at all (a network folder whose
// server has no lock service, some shares): a change there goes without.
bool keepsNoLocks(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// The users folder's lock file, opened for writing; made when missing, as
// writable as the folder is, so that each account that may change the
// folder may lock it. -1, errno set, when it cannot be had; missing: it was
// not there (errno then tells why it could not be made); made: this call
// made it.
int openLockFile(int folderFd, const struct stat& folder, bool& missing, bool& made)
{
    missing = made = false;
    for (;;) {
        const int fd = ::openat(folderFd, kPlayersLockName, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int madeFd =
            ::openat(folderFd, kPlayersLockName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (madeFd >= 0) {
            made = true;
            // A file system without modes keeps its own.
            (void)::fchmod(madeFd, folder.st_mode & 0666);
            return madeFd;
        }
        if (errno != EEXIST) {
            missing = true;
            return -1;
        }
    }
}

// The file that stands in for the lock file of a users folder that takes
// no new file (saves there are made in place, so its inode stays): the
// roster, the case variant the folder's rule picks, else GLOBALS.DAT,
// opened for writing. Neither can come or go in such a folder, so every
// process picks the same one. -1, errno set, when there is none or it
// cannot be opened for writing; name: the one tried.
int openStandIn(const std::string& winFolder, std::string& name)
{
    for (const char* players : {formats::kRosterName, formats::kGlobalsName}) {
        const std::string winPath = playersFileIn(winFolder + players);
        const std::optional<std::string> hostPath = paths().toHost(winPath);
        struct stat st {};
        if (!hostPath || ::stat(hostPath->c_str(), &st) != 0)
            continue;
        name = winPath.substr(winFolder.size());
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return -1;
        }
        return ::open(hostPath->c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    errno = ENOENT;
    return -1;
}

// The lock of an open users folder: the descriptor that holds it, -1 when
// none is held; had: the change may be saved (also without a lock where
// the file system keeps none).
struct Taken {
    int fd = -1;
    bool had = false;
};

void notLocked(const std::string& folder, const std::string& reason)
{
    logEvent("variables-file", "not locked: " + folder + ": " + reason);
}

// The lock of an open lock file (or its stand-in), waited for; the reason
// it is not held is logged.
Taken lockOpened(int fd, const std::string& folder, std::chrono::milliseconds wait, bool& waited)
{
    const int error = lockWaiting(fd, wait, waited);
    if (error == 0)
        return {fd, true};
    ::close(fd);
    if (error == EWOULDBLOCK) {
        notLocked(folder, "held by another program");
        return {};
    }
    if (keepsNoLocks(error)) {
        notLocked(folder, std::string(std::strerror(error)) + ": the folder keeps no locks, saved without one");
        return {-1, true};
    }
    notLocked(folder, std::strerror(error));
    return {};
}

// The maker of the lock file waits, once, for a process that locked the
// stand-in before the lock file was there; false when it is held past the
// wait.
bool waitOutStandIn(const std::string& winFolder, std::chrono::milliseconds wait, bool& waited)
{
    std::string name;
    const int fd = openStandIn(winFolder, name);
    if (fd < 0)
        return true;
    const int error = lockWaiting(fd, wait, waited);
    ::close(fd);
    return error != EWOULDBLOCK;
}

// The lock of a users folder: a write lock of its lock file; where the
// lock file is not there and the folder takes no new file, of the file
// that stands in for it, until the lock file is there.
Taken takeLock(int folderFd, const std::string& folder, const std::string& winFolder, const struct stat& st,
               std::chrono::milliseconds wait, bool& waited)
{
    Taken taken;
    for (;;) {
        bool missing = false;
        bool made = false;
        const int fd = openLockFile(folderFd, st, missing, made);
        const int refused = errno;
        if (fd >= 0) {
            taken = lockOpened(fd, folder, wait, waited);
            if (made && taken.fd >= 0 && !waitOutStandIn(winFolder, wait, waited)) {
                ::close(taken.fd);
                notLocked(folder, "held by another program");
                taken = {};
            }
            break;
        }
        const std::string reason = std::string(kPlayersLockName) + ": " + std::strerror(refused);
        if (!missing || !folderRefusesNewFiles(refused)) {
            notLocked(folder, reason);
            break;
        }
        std::string name;
        const int standIn = openStandIn(winFolder, name);
        if (standIn < 0) {
            notLocked(folder, name.empty() ? reason : reason + "; " + name + ": " + std::strerror(errno));
            break;
        }
        taken = lockOpened(standIn, folder, wait, waited);
        // A process that may make the lock file made it meanwhile: that is
        // the lock from now on.
        struct stat lockFile {};
        if (taken.fd < 0 || ::fstatat(folderFd, kPlayersLockName, &lockFile, AT_SYMLINK_NOFOLLOW) != 0)
            break;
        ::close(taken.fd);
        taken = {};
    }
    ::close(folderFd);
    return taken;
}

// A free slot of the table for a new entry.
size_t newSlot(Locks& l)
{
    size_t i = 0;
    while (i < l.held.size() && l.held[i].count > 0)
        ++i;
    if (i == l.held.size())
        l.held.emplace_back();
    return i;
}

} // namespace

PlayersLock::PlayersLock(std::string_view fileWinPath)
{
    const std::optional<std::string> hostPath = paths().toHost(fileWinPath);
    if (!hostPath)
        return;
    std::string folder = std::filesystem::path(*hostPath).parent_path().string();
    if (folder.empty())
        folder = ".";
    Locks& l = locks();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            logEvent("variables-file", "not locked: " + folder + ": " + std::strerror(errno));
            return;
        }
        // Nothing there to guard: the save fails on its own.
        const std::lock_guard guard(l.mutex);
        for (size_t i = 0; i < l.held.size(); ++i) {
            Held& h = l.held[i];
            if (h.count > 0 && !h.exists && h.folder == folder) {
                ++h.count;
                slot_ = int(i);
                held_ = h.had;
                return;
            }
        }
        const size_t i = newSlot(l);
        l.held[i] = Held{folder, false, 0, 0, -1, 1, true};
        slot_ = int(i);
        held_ = true;
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        logEvent("variables-file", "not locked: " + folder + ": " + std::strerror(errno));
        close(fd);
        return;
    }
    std::unique_lock guard(l.mutex);
    for (size_t i = 0; i < l.held.size(); ++i) {
        Held& h = l.held[i];
        if (h.count > 0 && h.exists && h.device == st.st_dev && h.inode == st.st_ino) {
            // Shared, had or not: a lock not had is not waited for again.
            close(fd);
            ++h.count;
            slot_ = int(i);
            held_ = h.had;
            return;
        }
    }
    const std::chrono::milliseconds wait = waitHeld(l);
    guard.unlock();
    bool waited = false;
    const Taken taken = takeLock(fd, folder, formats::playersFileBeside(fileWinPath, ""), st, wait, waited);
    guard.lock();
    if (waited)
        ++l.waits;
    const size_t i = newSlot(l);
    l.held[i] = Held{folder, true, st.st_dev, st.st_ino, taken.fd, 1, taken.had};
    slot_ = int(i);
    held_ = taken.had;
}

bool PlayersLock::covers(std::string_view fileWinPath) const
{
    if (slot_ < 0)
        return false;
    const std::optional<std::string> hostPath = paths().toHost(fileWinPath);
    if (!hostPath)
        return false;
    std::string folder = std::filesystem::path(*hostPath).parent_path().string();
    if (folder.empty())
        folder = ".";
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    const Held& h = l.held[size_t(slot_)];
    struct stat st {};
    if (!h.exists)
        return folder == h.folder;
    return ::stat(folder.c_str(), &st) == 0 && st.st_dev == h.device && st.st_ino == h.inode;
}

PlayersLock::~PlayersLock()
{
    if (slot_ < 0)
        return;
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    Held& h = l.held[size_t(slot_)];
    if (--h.count == 0 && h.fd >= 0) {
        // Closing the folder lets the lock go.
        close(h.fd);
        h.fd = -1;
    }
}

PlayersHold::PlayersHold(std::string_view fileWinPath, SayNotSaved say) : lock_(std::in_place, fileWinPath), say_(say)
{
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    from_ = l.failures.size();
    ++l.holds;
}

PlayersHold::~PlayersHold()
{
    lock_.reset();
    Locks& l = locks();
    std::vector<Failure> unsaid;
    {
        const std::lock_guard guard(l.mutex);
        if (--l.holds == 0)
            unsaid = std::exchange(l.failures, {});
    }
    // No lock of this process holds the other programs while it is said.
    for (const Failure& failure : unsaid)
        if (failure.say)
            failure.say(failure.path);
}

bool PlayersHold::mayChange(std::string_view path)
{
    if (!held())
        return false;
    if (lock_->covers(path))
        return true;
    logEvent("variables-file", "not locked: " + std::string(path) + ": outside the folder held");
    return false;
}

PlayersFileRead PlayersHold::readForChange(std::string_view path, int32_t slots, bool makeMissing)
{
    PlayersFileRead read = lookAtPlayersFile(path, slots);
    // Without the lock nothing is written, not even a missing file; one
    // that is there but cannot be read is never replaced.
    if (read.state != PlayersFileState::Missing || !makeMissing || !mayChange(path))
        return read;
    const formats::VariablesFile made(slots, int32_t(wallTime()));
    const std::vector<uint8_t> bytes = made.toBytes();
    if (!safeSave(path, bytes.data(), bytes.size())) {
        notSaved(path);
        return read;
    }
    read.file = made;
    return read;
}

std::optional<formats::VariablesFile> PlayersHold::read(std::string_view path, int32_t slots)
{
    return readForChange(path, slots).file;
}

PlayersSave PlayersHold::save(std::string_view path, const formats::VariablesFile& file,
                              const std::vector<uint8_t>& asRead)
{
    const std::vector<uint8_t> image = file.toBytes();
    // Nothing to change: nothing lost, and no save.
    if (image == asRead)
        return held() ? PlayersSave::Unchanged : PlayersSave::NotSaved;
    if (!mayChange(path) || !formats::writeVariablesFile(openFile, safeSave, fileOpenedAs(path), file)) {
        notSaved(path);
        return PlayersSave::NotSaved;
    }
    const std::optional<formats::VariablesFile> back = readPlayersFile(path, file.capacity());
    if (!back || back->toBytes() != image) {
        notSaved(path);
        return PlayersSave::NotSaved;
    }
    return PlayersSave::Saved;
}

void PlayersHold::notSaved(std::string_view path)
{
    logEvent("variables-file", "not written back: " + std::string(path));
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    const size_t from = std::min(from_, l.failures.size());
    const auto noted = std::find_if(l.failures.begin() + std::ptrdiff_t(from), l.failures.end(),
                                    [path](const Failure& f) { return f.path == path; });
    if (noted == l.failures.end())
        l.failures.push_back(Failure{std::string(path), say_});
}

std::vector<std::string> PlayersHold::takeFailures()
{
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    const size_t from = std::min(from_, l.failures.size());
    std::vector<std::string> taken;
    for (size_t i = from; i < l.failures.size(); ++i)
        taken.push_back(l.failures[i].path);
    l.failures.resize(from);
    return taken;
}

bool playersFileUsable(std::string_view path)
{
    const std::optional<std::string> hostPath = paths().toHost(path);
    struct stat there {};
    if (!hostPath)
        return false;
    // There, readable or not: one that cannot be read is said where it is.
    if (::lstat(hostPath->c_str(), &there) == 0 || (errno != ENOENT && errno != ENOTDIR))
        return true;
    std::string folder = std::filesystem::path(*hostPath).parent_path().string();
    if (folder.empty())
        folder = ".";
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::chrono::milliseconds playersLockWait()
{
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    return waitHeld(l);
}

std::chrono::milliseconds setPlayersLockWait(std::optional<std::chrono::milliseconds> wait)
{
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    const std::chrono::milliseconds before = waitHeld(l);
    l.wait = wait;
    return before;
}

int playersLockWaits()
{
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    return l.waits;
}

PlayersLockProbe setPlayersLockProbe(PlayersLockProbe probe)
{
    return std::exchange(lockProbe, probe);
}

} // namespace host
