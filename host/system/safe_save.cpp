#include "host/system/safe_save.h"

#include "host/system/paths.h"
#include "host/system/write_all.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace host {

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// One write of the whole image over the file itself, then fsync.
bool saveInPlace(const std::string& hostPath, const void* data, std::size_t size, mode_t mode)
{
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

bool safeSaveHost(const std::string& hostPath, const void* data, std::size_t size)
{
    if (hostPath.empty() || (size != 0 && !data))
        return false;
    mode_t mode = 0644;
    struct stat st;
    if (::lstat(hostPath.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode))
            return false;
        mode = st.st_mode & 07777;
    }
    const std::string folder = folderOf(hostPath);
    std::string temp = hostPath + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return saveInPlace(hostPath, data, size, mode);
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), hostPath.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool safeSave(std::string_view winPath, const void* data, std::size_t size)
{
    const std::optional<std::string> host = paths().toHost(winPath);
    return host && safeSaveHost(*host, data, size);
}

} // namespace host
