#include "host/system/instance.h"

#include "formats/fnv1a.h"
#include "host/system/eventlog.h"
#include "host/system/user_folders.h"
#include "host/system/write_all.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace host {

namespace {

// A probe by classWindowExists holds a shared lock for an instant; a real
// holder keeps it. Retrying a few times tells the two apart.
constexpr int kBusyRetries = 5;
constexpr auto kBusyPause = std::chrono::milliseconds(2);
// Bound on reopening after a holder removed the file under us.
constexpr int kStaleRetries = 100;

std::string frontRequestPath(const std::string& lockPath)
{
    const std::size_t dot = lockPath.rfind('.');
    return lockPath.substr(0, dot) + ".front";
}

// The holder's process id, for a person looking at the lock files.
void writePid(int fd)
{
    const std::string pid = std::to_string(::getpid()) + "\n";
    writeAll(fd, pid.data(), pid.size());
}

// A copy that gives up says why, with the holder's process id when the
// lock file holds one.
void logInstanceExists(const std::string& lockPath)
{
    std::string detail;
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        char text[24] = {};
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        char* end = nullptr;
        const long pid = got > 0 ? std::strtol(text, &end, 10) : 0;
        if (pid > 0 && end && *end == '\n')
            detail = std::to_string(pid);
    }
    logEvent("instance-exists", detail);
}

} // namespace

std::string instanceLockPath(std::string_view className)
{
    char name[64];
    std::snprintf(name, sizeof name, "/quillsuite-%016llx.lock",
                  static_cast<unsigned long long>(formats::fnv1a64(className)));
    return runtimeFolder() + name;
}

InstanceLock::InstanceLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

std::unique_ptr<InstanceLock> InstanceLock::acquire(std::string_view className)
{
    const std::string path = instanceLockPath(className);
    const std::string folder = path.substr(0, path.rfind('/'));
    // Without a usable lock folder the program still runs, only unguarded.
    auto unguarded = [&path] { return std::unique_ptr<InstanceLock>(new InstanceLock(-1, path)); };
    // The folder must be ours: /tmp is shared with other users.
    if (!folderIsOurs(folder))
        return unguarded();

    int busy = 0;
    for (int attempt = 0; attempt < kStaleRetries; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return unguarded();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EINTR)
                continue;
            if (error != EWOULDBLOCK)
                return unguarded();
            if (++busy > kBusyRetries) {
                logInstanceExists(path);
                return nullptr;
            }
            std::this_thread::sleep_for(kBusyPause);
            continue;
        }
        // A holder that ended removed the file; a lock on the removed file
        // would guard nothing, so start over on the file the path names now.
        struct stat held, named;
        if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        if (::ftruncate(fd, 0) == 0)
            writePid(fd);
        // A request left for an earlier holder is not for this one.
        ::unlink(frontRequestPath(path).c_str());
        return std::unique_ptr<InstanceLock>(new InstanceLock(fd, path));
    }
    return unguarded();
}

InstanceLock::~InstanceLock()
{
    if (fd_ < 0)
        return;
    // Remove the files while still holding the lock, then release it.
    ::unlink(frontRequestPath(path_).c_str());
    ::unlink(path_.c_str());
    ::close(fd_);
}

bool InstanceLock::takeFrontRequest()
{
    return fd_ >= 0 && ::unlink(frontRequestPath(path_).c_str()) == 0;
}

bool classWindowExists(std::string_view className)
{
    const std::string path = instanceLockPath(className);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A shared probe: it never blocks and is dropped at once.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool bringClassWindowToFront(std::string_view className)
{
    if (!classWindowExists(className))
        return false;
    const std::string request = frontRequestPath(instanceLockPath(className));
    const int fd = ::open(request.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    writePid(fd);
    ::close(fd);
    logInstanceExists(instanceLockPath(className));
    return true;
}

} // namespace host
