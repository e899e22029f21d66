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
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace host {

namespace {

// What a new file gets before its owner, group and mode are set.
constexpr mode_t kNewFileMode = 0600;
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

// The write classes a folder gives: those that may replace its files (a
// sticky folder lets only a file's owner replace it).
mode_t sharedWrite(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) ? 0 : folder.st_mode & 0022;
}

// The owner, group and mode a file made in the folder gets, or the one it
// replaces keeps: the replaced file's owner, group and mode, or the
// folder's owner and group and the classes it lets read (0600 at least);
// either way every class that may replace it may write it too, unless it
// was made read-only.
struct Sharing {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

Sharing sharingFor(const struct stat& folder, const struct stat* replaced)
{
    const mode_t shared = sharedWrite(folder);
    if (replaced) {
        const mode_t mode = replaced->st_mode & 07777;
        return {replaced->st_uid, replaced->st_gid, (mode & 0222) ? mode | shared | shared << 1 : mode};
    }
    return {folder.st_uid, folder.st_gid, mode_t(0600 | (folder.st_mode & 0044) | shared | shared << 1)};
}

// What the folder's other accounts may not do to the file as it is now that
// its sharing would let them (its group not the folder's, or its mode
// short), and why (the errno of the change refused); "" when nothing.
std::string notSharedAs(int fd, const Sharing& sharing, int refused)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return "";
    const mode_t groupWanted = (sharing.mode >> 3) & 07;
    const mode_t otherWanted = sharing.mode & 07;
    // Of another group, the folder's group has what others have.
    const mode_t groupHas = now.st_gid == sharing.gid ? (now.st_mode >> 3) & 07 : now.st_mode & 07;
    if ((groupWanted & ~groupHas) == 0 && (otherWanted & ~now.st_mode & 07) == 0)
        return "";
    char text[64];
    std::snprintf(text, sizeof text, "group %u mode %04o, not %u %04o: ", unsigned(now.st_gid),
                  unsigned(now.st_mode & 07777), unsigned(sharing.gid), unsigned(sharing.mode));
    return text + std::string(std::strerror(refused));
}

// Gives the file the sharing: the owner only where this process is root,
// the group where it may (a member of it); a file system that keeps no
// owners keeps its own. A file system that keeps no modes (FAT through
// FUSE, some network shares) refuses the mode (ENOSYS, EPERM, ENOTSUP): the
// file keeps the mode the file system gives, and the save goes on. A group
// or a mode refused that the folder's other accounts need is told in
// notShared.
bool giveSharing(int fd, const Sharing& sharing, std::string* notShared)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    const uid_t uid = ::geteuid() == 0 ? sharing.uid : st.st_uid;
    int refused = 0;
    if (st.st_uid != uid || st.st_gid != sharing.gid) {
        const KeepErrno keep;
        if (::fchown(fd, uid, sharing.gid) != 0)
            refused = errno;
    }
    bool ok = true;
    if ((st.st_mode & 07777) != sharing.mode || st.st_uid != uid || st.st_gid != sharing.gid) {
        if (::fchmod(fd, sharing.mode) != 0) {
            refused = errno;
            ok = errno == ENOSYS || errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP;
        }
    }
    if (refused != 0 && notShared)
        *notShared = notSharedAs(fd, sharing, refused);
    return ok;
}

// The same for a save's file, a step tests may fail.
bool share(int fd, const Sharing& sharing, std::string* notShared)
{
    if (probeFails(SafeSaveStep::Mode, fd))
        return errno == ENOSYS || errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP;
    return giveSharing(fd, sharing, notShared);
}

TempResult saveThroughTemp(const std::string& target, const std::string& folder, const std::string& name,
                           const Sharing& sharing, const void* data, std::size_t size, SaveSteps& steps)
{
    // Hidden, and its extension is the random part, so no program takes it
    // for one of its own files.
    std::string temp = folder + "/" + tempPrefix(name) + std::string(kTempRandom);
    Descriptor file(probeFails(SafeSaveStep::CreateTemp, -1) ? -1 : ::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0)
        return folderRefusesNewFiles(errno) ? TempResult::NoTemp : TempResult::Failed;
    bool ok = share(file.get(), sharing, &steps.notShared) &&
              writeAndSync(file.get(), data, size, SafeSaveStep::Write, SafeSaveStep::Sync);
    ok = ok && (!steps.beforeName || steps.beforeName(file.get()));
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

// Removes a file this save made at its name, only while the name is still
// that file: never another file put there since.
void removeMade(const std::string& target, const struct stat& made)
{
    const KeepErrno keep;
    struct stat named;
    if (::lstat(target.c_str(), &named) == 0 && made.st_dev == named.st_dev && made.st_ino == named.st_ino)
        ::unlink(target.c_str());
}

// One whole write over the real file, for a folder that takes no new file.
bool saveInPlace(const std::string& target, const std::string& folder, bool existed, const Sharing& sharing,
                 const void* data, std::size_t size, SaveSteps& steps)
{
    if (probeFails(SafeSaveStep::InPlaceOpen, -1))
        return false;
    // A file made here is open for reading too: its step may lock it so.
    const int flags = O_CLOEXEC | O_NOFOLLOW | (existed ? O_WRONLY : O_RDWR | O_CREAT | O_EXCL);
    Descriptor file(::open(target.c_str(), flags, kNewFileMode));
    if (file.get() < 0)
        return false;
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        return false;
    // What this save made, known by its inode: only that is removed again.
    const struct stat made = st;
    bool ok = existed || ((!steps.madeInPlace || steps.madeInPlace(file.get())) &&
                          share(file.get(), sharing, &steps.notShared));
    ok = ok && sizeForImage(file.get(), st.st_size, size);
    if (!ok) {
        if (!existed)
            removeMade(target, made);
        return false;
    }
    const bool written =
        !probeFails(SafeSaveStep::InPlaceWrite, file.get()) && writeAll(file.get(), static_cast<const char*>(data), size);
    if (!written && off_t(size) > st.st_size) {
        // What the sizing added goes again; a write cut short is reported.
        const KeepErrno keep;
        if (::ftruncate(file.get(), st.st_size) == 0)
            ::fsync(file.get());
    }
    ok = written && !probeFails(SafeSaveStep::InPlaceSync, file.get()) && ::fsync(file.get()) == 0;
    ok = file.close() && ok;
    // A file made here holds nothing worth keeping.
    if (!ok && !existed)
        removeMade(target, made);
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

bool shareAsMadeIn(int fd, const struct stat& folder, std::string* notShared)
{
    return giveSharing(fd, sharingFor(folder, nullptr), notShared);
}

int makeSharedTemp(const std::string& hostPath, std::string& tempPath, std::string* notShared)
{
    const std::filesystem::path target(hostPath);
    std::string folder = target.parent_path().string();
    if (folder.empty())
        folder = ".";
    const std::string name = target.filename().string();
    struct stat folderStat;
    if (::stat(folder.c_str(), &folderStat) != 0)
        return -1;
    removeStaleTemps(folder, name);
    tempPath = folder + "/" + tempPrefix(name) + std::string(kTempRandom);
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!shareAsMadeIn(fd, folderStat, notShared)) {
        const KeepErrno keep;
        ::close(fd);
        ::unlink(tempPath.c_str());
        return -1;
    }
    return fd;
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
    SaveSteps none;
    return safeSaveHost(hostPath, data, size, none);
}

bool safeSaveHost(const std::string& hostPath, const void* data, std::size_t size, SaveSteps& steps)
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
    std::string folder = target.parent_path().string();
    if (folder.empty())
        folder = ".";
    struct stat folderStat;
    if (::stat(folder.c_str(), &folderStat) != 0)
        return false;
    const Sharing sharing = sharingFor(folderStat, existed ? &st : nullptr);
    const std::string name = target.filename().string();

    removeStaleTemps(folder, name);
    switch (saveThroughTemp(target.string(), folder, name, sharing, data, size, steps)) {
    case TempResult::Saved:
        return true;
    case TempResult::Failed:
        return false;
    case TempResult::NoTemp:
        break;
    }
    return saveInPlace(target.string(), folder, existed, sharing, data, size, steps);
}

} // namespace host
