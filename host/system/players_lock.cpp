#include "host/system/players_lock.h"

#include "formats/players.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/roster.h"
#include "host/system/settings.h"
#include "host/system/users_folder_lock.h"
#include "host/system/wall_clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

namespace host {

namespace {

constexpr std::chrono::milliseconds kDefaultWait{5000};

// A folder this process holds (or failed to lock), and how many
// PlayersLock share it. A folder that is not there is known by its path.
struct Held {
    std::string folder;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    int count = 0;
    bool had = false;
    UsersFolderLock lock;
    // A players' file of the folder was written under it.
    bool changed = false;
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
    // A malformed one was reported as the program started.
    const std::optional<unsigned> ms = settings().playersLockWaitMs();
    return ms ? std::chrono::milliseconds(*ms) : kDefaultWait;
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
        // Nothing there to guard, nor to save: a look finds nothing.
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
        l.held[i] = Held{folder, false, 0, 0, 1, true, UsersFolderLock(), false};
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
    UsersFolderLock taken = lockUsersFolder(fd, folder, formats::playersFileBeside(fileWinPath, ""), wait, waited);
    if (!taken.had)
        unlockUsersFolder(taken, false);
    guard.lock();
    if (waited)
        ++l.waits;
    const size_t i = newSlot(l);
    l.held[i] = Held{folder, true, st.st_dev, st.st_ino, 1, taken.had, taken, false};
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
    if (--h.count == 0 && h.exists)
        unlockUsersFolder(h.lock, h.changed);
}

bool PlayersLock::save(std::string_view fileWinPath, const void* data, std::size_t size)
{
    const std::optional<std::string> hostPath = paths().toHost(fileOpenedAs(fileWinPath));
    if (slot_ < 0 || !held_ || !hostPath) {
        errno = hostPath ? ENOLCK : ENOENT;
        return false;
    }
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    Held& h = l.held[size_t(slot_)];
    // A folder that was not there is not locked, even where it is there
    // now: nothing is saved in it.
    if (!h.exists) {
        errno = ENOENT;
        return false;
    }
    const bool saved = saveHeldFile(h.lock, *hostPath, data, size);
    h.changed = h.changed || saved;
    return saved;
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
    if (!saveBytes(path, bytes.data(), bytes.size()))
        return read;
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
    if (!mayChange(path)) {
        notSaved(path);
        return PlayersSave::NotSaved;
    }
    // What the file holds past the records written stays.
    const FileRead onDisk = lookAtFile(fileOpenedAs(path), UINT64_MAX);
    if (onDisk.state != PlayersFileState::Read) {
        notSaved(path);
        return PlayersSave::NotSaved;
    }
    const std::vector<uint8_t> bytes =
        formats::writeBackImage(file, formats::ByteView{onDisk.bytes.data(), onDisk.bytes.size()});
    if (!saveBytes(path, bytes.data(), bytes.size()))
        return PlayersSave::NotSaved;
    const std::optional<formats::VariablesFile> back = readPlayersFile(path, file.capacity());
    if (!back || back->toBytes() != image) {
        notSaved(path);
        return PlayersSave::NotSaved;
    }
    return PlayersSave::Saved;
}

bool PlayersHold::saveBytes(std::string_view path, const void* data, std::size_t size)
{
    if (mayChange(path) && lock_->save(path, data, size))
        return true;
    notSaved(path);
    return false;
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
    // As it lies in its folder: a link the path rules refuse is there too.
    const std::optional<std::string> hostPath = hostPathInFolder(path);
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

} // namespace host
