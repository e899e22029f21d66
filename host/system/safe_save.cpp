#include "host/system/safe_save.h"

#include "host/system/ending.h"
#include "host/system/paths.h"
#include "host/system/roster.h"
#include "host/system/write_all.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace host {

namespace {

constexpr mode_t kNewFileMode = 0644;
// The temporary name keeps this much of the real one, so it stays within a
// file name's limit.
constexpr std::size_t kTempNameKeep = 200;
// The random part mkostemp gives a temporary name: six letters or digits.
constexpr std::string_view kTempRandom = "XXXXXX";
// A save writes its temporary within seconds; one last changed this long
// ago was left by a save that never ended (a kill before its rename).
constexpr std::time_t kStaleTempSeconds = 10 * 60;

SafeSaveProbe& probe()
{
    static SafeSaveProbe current = nullptr;
    return current;
}

// True when a test's probe fails the step (errno is set then).
bool probeFails(SafeSaveStep step, int fd)
{
    if (!probe())
        return false;
    const int error = probe()(step, fd);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes now; false when the close reports a failed write.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Keeps errno across clean-up calls that may change it.
class KeepErrno {
public:
    KeepErrno() : saved_(errno) {}
    ~KeepErrno() { errno = saved_; }
    KeepErrno(const KeepErrno&) = delete;
    KeepErrno& operator=(const KeepErrno&) = delete;

private:
    int saved_;
};

bool writeAndSync(int fd, const void* data, std::size_t size, SafeSaveStep write, SafeSaveStep sync)
{
    return !probeFails(write, fd) && writeAll(fd, static_cast<const char*>(data), size) &&
           !probeFails(sync, fd) && ::fsync(fd) == 0;
}

// A rename or a new name lasts only once its folder is synced.
void syncFolder(const std::string& folder)
{
    if (probeFails(SafeSaveStep::SyncFolder, -1))
        return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

enum class TempResult { Saved, Failed, NoTemp };

// The hidden name of a temporary of the file `name`, to its random part.
std::string tempPrefix(const std::string& name)
{
    return "." + name.substr(0, kTempNameKeep) + ".";
}

bool isTempOf(std::string_view entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kTempRandom.size() || entry.substr(0, prefix.size()) != prefix)
        return false;
    for (const char c : entry.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Removes the temporaries that saves of this file left behind when they were
// killed: plain files of its temporary name, last changed long enough ago
// that no save under way can own them. Nothing else in the folder is
// touched.
void removeStaleTemps(const std::string& folder, const std::string& name)
{
    const KeepErrno keep;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = tempPrefix(name);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempOf(entry->d_name, prefix))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime >= kStaleTempSeconds)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The temporary file gets the mode of the file it replaces. A file system
// that keeps no modes (FAT through FUSE, some network shares) refuses it
// (ENOSYS, EPERM, ENOTSUP): the file keeps the mode the file system gives,
// and the save goes on.
bool setMode(int fd, mode_t mode)
{
    if (!probeFails(SafeSaveStep::Mode, fd) && ::fchmod(fd, mode) == 0)
        return true;
    return errno == ENOSYS || errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP;
}

TempResult saveThroughTemp(const std::string& target, const std::string& folder, const std::string& name,
                           mode_t mode, const void* data, std::size_t size)
{
    // Hidden, and its extension is the random part, so no program takes it
    // for one of its own files.
    std::string temp = folder + "/" + tempPrefix(name) + std::string(kTempRandom);
    Descriptor file(probeFails(SafeSaveStep::CreateTemp, -1) ? -1 : ::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0)
        return folderRefusesNewFiles(errno) ? TempResult::NoTemp : TempResult::Failed;
    bool ok = setMode(file.get(), mode) && writeAndSync(file.get(), data, size, SafeSaveStep::Write, SafeSaveStep::Sync);
    ok = file.close() && ok;
    ok = ok && !probeFails(SafeSaveStep::Rename, -1) && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const KeepErrno keep;
        ::unlink(temp.c_str());
        return TempResult::Failed;
    }
    syncFolder(folder);
    return TempResult::Saved;
}

// The file made its new length before a byte of it is overwritten, so a
// disk that cannot hold the new image refuses here with the old bytes whole.
// A file that shrinks is cut and synced first.
bool sizeForImage(int fd, off_t oldSize, std::size_t size)
{
    if (probeFails(SafeSaveStep::InPlaceSize, fd))
        return false;
    if (off_t(size) < oldSize)
        return ::ftruncate(fd, off_t(size)) == 0 && ::fsync(fd) == 0;
    if (size == 0)
        return true;
    const int error = ::posix_fallocate(fd, 0, off_t(size));
    errno = error;
    return error == 0;
}

// One whole write over the real file, for a folder that takes no new file.
bool saveInPlace(const std::string& target, const std::string& folder, bool existed, const void* data,
                 std::size_t size)
{
    if (probeFails(SafeSaveStep::InPlaceOpen, -1))
        return false;
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (existed ? 0 : O_CREAT | O_EXCL);
    Descriptor file(::open(target.c_str(), flags, kNewFileMode));
    if (file.get() < 0)
        return false;
    struct stat st;
    if (::fstat(file.get(), &st) != 0 || !sizeForImage(file.get(), st.st_size, size))
        return false;
    const bool written =
        !probeFails(SafeSaveStep::InPlaceWrite, file.get()) && writeAll(file.get(), static_cast<const char*>(data), size);
    if (!written && off_t(size) > st.st_size) {
        // What the sizing added goes again; a write cut short is reported.
        const KeepErrno keep;
        if (::ftruncate(file.get(), st.st_size) == 0)
            ::fsync(file.get());
    }
    bool ok = written && !probeFails(SafeSaveStep::InPlaceSync, file.get()) && ::fsync(file.get()) == 0;
    ok = file.close() && ok;
    if (!ok && !existed) {
        // A file made here holds nothing worth keeping.
        const KeepErrno keep;
        ::unlink(target.c_str());
    }
    if (ok && !existed)
        syncFolder(folder);
    return ok;
}

} // namespace

// Only a folder that may not take a new file is worked around: a full disk,
// no inode or no descriptor left would leave an in-place write short too.
bool folderRefusesNewFiles(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

SafeSaveProbe setSafeSaveProbe(SafeSaveProbe next)
{
    const SafeSaveProbe before = probe();
    probe() = next;
    return before;
}

bool safeSave(std::string_view winPath, const void* data, std::size_t size)
{
    // In a users folder, the case variant its rule picks, whatever the
    // caller's spelling.
    const std::optional<std::string> hostPath = paths().toHost(fileOpenedAs(winPath));
    if (!hostPath) {
        errno = ENOENT;
        return false;
    }
    return safeSaveHost(*hostPath, data, size);
}

bool safeSaveHost(const std::string& hostPath, const void* data, std::size_t size)
{
    // In a session's end, a save is its write-back: a grace that runs out
    // meanwhile says so.
    const EndingWork work("write-back");
    if (hostPath.empty() || (size > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    std::filesystem::path target(hostPath);
    struct stat st;
    bool existed = ::lstat(target.c_str(), &st) == 0;
    if (existed && S_ISLNK(st.st_mode)) {
        // The link stays; what it leads to is replaced.
        std::error_code ec;
        target = std::filesystem::canonical(target, ec);
        if (ec || ::lstat(target.c_str(), &st) != 0) {
            errno = ec ? ec.value() : errno;
            return false;
        }
    }
    if (existed && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A file that may not be written is not replaced behind its back.
    if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    const mode_t mode = existed ? (st.st_mode & 07777) : kNewFileMode;
    std::string folder = target.parent_path().string();
    if (folder.empty())
        folder = ".";
    const std::string name = target.filename().string();

    removeStaleTemps(folder, name);
    switch (saveThroughTemp(target.string(), folder, name, mode, data, size)) {
    case TempResult::Saved:
        return true;
    case TempResult::Failed:
        return false;
    case TempResult::NoTemp:
        break;
    }
    return saveInPlace(target.string(), folder, existed, data, size);
}

} // namespace host
