#include "host/system/folder_search.h"

#include "host/system/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace host {

namespace {

DIR* asDir(void* dir)
{
    return static_cast<DIR*>(dir);
}

// An entry of a folder by Windows path.
std::string within(const std::string& winFolder, std::string_view name)
{
    std::string path = winFolder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    return path;
}

// The entry's attributes, size and time from the folder's own descriptor,
// following a link (one the paths reach) to what it leads to.
void describe(DIR* dir, const char* name, FolderEntry& entry)
{
    entry.name = name;
    entry.attributes = FILE_ATTRIBUTE_NORMAL;
    entry.writeTime = 0;
    entry.size = 0;
    struct stat st;
    if (::fstatat(::dirfd(dir), name, &st, 0) != 0)
        return;
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else
        entry.size = uint64_t(st.st_size);
    if ((st.st_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    entry.attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    entry.writeTime = int64_t(st.st_mtime);
}

// Whether the folder opened is its drive's folder itself, however it was
// reached: "Q:\" or "Q:\sub\.." as much as a link inside the drive
// that leads back to it. Its drive is the one the search's path names.
bool isDriveFolder(int fd, const std::string& winFolder)
{
    if (winFolder.size() < 2 || winFolder[1] != ':')
        return false;
    const std::optional<std::string> drive = paths().driveFolder(winFolder[0]);
    struct stat opened;
    struct stat root;
    return drive && ::fstat(fd, &opened) == 0 && ::stat(drive->c_str(), &root) == 0 && opened.st_dev == root.st_dev &&
           opened.st_ino == root.st_ino;
}

} // namespace

bool FolderSearch::first(std::string_view winFolder, FolderEntry& entry)
{
    close();
    const std::optional<std::string> host = paths().toHost(winFolder);
    if (!host)
        return false;
    // Not inherited by programs this one starts.
    const int fd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    dir_ = dir;
    // Absolute, so that a change of the current folder during the search
    // does not move it.
    const bool absolute = winFolder.size() >= 3 && winFolder[1] == ':' && (winFolder[2] == '\\' || winFolder[2] == '/');
    winFolder_ = absolute ? std::string(winFolder) : paths().toWindows(*host).value_or(std::string(winFolder));
    root_ = isDriveFolder(fd, winFolder_);
    if (!next(entry)) {
        close();
        return false;
    }
    return true;
}

bool FolderSearch::next(FolderEntry& entry)
{
    if (!dir_)
        return false;
    for (const dirent* found; (found = ::readdir(asDir(dir_))) != nullptr;) {
        const std::string_view name = found->d_name;
        if (root_ && (name == "." || name == ".."))
            continue;
        if (reachable(found->d_name)) {
            describe(asDir(dir_), found->d_name, entry);
            return true;
        }
    }
    return false;
}

bool FolderSearch::reachable(const char* name) const
{
    struct stat st;
    if (::fstatat(::dirfd(asDir(dir_)), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return true;
    return paths().toHost(within(winFolder_, name)).has_value();
}

void FolderSearch::close()
{
    if (dir_)
        ::closedir(asDir(dir_));
    dir_ = nullptr;
}

bool setCurrentFolder(std::string_view winPath)
{
    const std::optional<std::string> host = paths().toHost(winPath);
    return host && ::chdir(host->c_str()) == 0;
}

int64_t fileModificationTime(std::string_view winPath)
{
    const std::optional<std::string> host = paths().toHost(winPath);
    struct stat st;
    if (!host || ::stat(host->c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_mtime);
}

} // namespace host
