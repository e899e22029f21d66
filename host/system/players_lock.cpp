#include "host/system/players_lock.h"

#include "host/system/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace host {

namespace {

constexpr std::chrono::milliseconds kRetry{10};

// A folder this process holds locked, and how many PlayersLock share it.
struct Held {
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
    int count = 0;
};

struct Locks {
    std::mutex mutex;
    std::vector<Held> held;
    std::chrono::milliseconds wait{5000};
};

Locks& locks()
{
    static Locks l;
    return l;
}

// Takes the lock of an open folder, retrying while another process holds
// it; true when had (or when the file system keeps no locks).
bool lockFolder(int fd, std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kRetry);
    }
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
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Nothing there to guard: the save fails on its own.
        held_ = errno == ENOENT || errno == ENOTDIR;
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return;
    }
    Locks& l = locks();
    std::unique_lock guard(l.mutex);
    for (size_t i = 0; i < l.held.size(); ++i) {
        Held& h = l.held[i];
        if (h.count > 0 && h.device == st.st_dev && h.inode == st.st_ino) {
            close(fd);
            ++h.count;
            slot_ = int(i);
            held_ = true;
            return;
        }
    }
    const std::chrono::milliseconds wait = l.wait;
    guard.unlock();
    if (!lockFolder(fd, wait)) {
        close(fd);
        return;
    }
    guard.lock();
    size_t i = 0;
    while (i < l.held.size() && l.held[i].count > 0)
        ++i;
    if (i == l.held.size())
        l.held.emplace_back();
    l.held[i] = Held{st.st_dev, st.st_ino, fd, 1};
    slot_ = int(i);
    held_ = true;
}

PlayersLock::~PlayersLock()
{
    if (slot_ < 0)
        return;
    Locks& l = locks();
    const std::lock_guard guard(l.mutex);
    Held& h = l.held[size_t(slot_)];
    if (--h.count == 0) {
        // Closing the folder lets the lock go.
        close(h.fd);
        h.fd = -1;
    }
}

std::chrono::milliseconds setPlayersLockWait(std::chrono::milliseconds wait)
{
    const std::lock_guard guard(locks().mutex);
    return std::exchange(locks().wait, wait);
}

} // namespace host
