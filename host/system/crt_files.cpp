/*
 * Carries out C run-time style file calls with POSIX ones. Calls that take a Windows path first
 * translate it through paths() and fail when there is no host path; the others work directly on
 * the descriptor that crtOpen returned. Flags, mode bits and attributes are converted by the small
 * helpers at the top. A search lists one folder, filters the names by wildcard and then looks up
 * each remaining entry. No state is kept here between calls.
 */
#include "host/system/crt_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "host/system/paths.h"

namespace host {

namespace {

int hostOpenFlags(int32_t flags)
{
    int out = O_CLOEXEC;
    // The low two bits are one access value, not separate flags; the unnamed value 3 falls to
    // read-only.
    switch (flags & 3) {
    case CRT_O_WRONLY: out |= O_WRONLY; break;
    case CRT_O_RDWR: out |= O_RDWR; break;
    default: out |= O_RDONLY; break;
    }
    if (flags & CRT_O_APPEND)
        out |= O_APPEND;
    if (flags & CRT_O_CREAT)
        out |= O_CREAT;
    if (flags & CRT_O_TRUNC)
        out |= O_TRUNC;
    if (flags & CRT_O_EXCL)
        out |= O_EXCL;
    return out;
}

// A new file is read-only unless write permission is asked for; the umask
// applies as usual.
mode_t hostPermission(int32_t permission)
{
    return (permission & CRT_S_IWRITE) ? 0666 : 0444;
}

// The run-time's mode word: type, the owner's read, write and execute
// bits, copied to group and others.
uint16_t crtMode(const struct stat& st)
{
    // Execute is set for folders only; a host file's own execute bits are not carried over.
    uint16_t mode = S_ISDIR(st.st_mode) ? uint16_t(CRT_S_IFDIR | CRT_S_IEXEC) : CRT_S_IFREG;
    mode |= uint16_t(CRT_S_IREAD);
    if (st.st_mode & S_IWUSR)
        mode |= uint16_t(CRT_S_IWRITE);
    // 0x1C0 masks the owner's three bits, and the shifts by 3 and 6 copy them down. A writable
    // file has 0x8180, so owner is 0x180 and the result is 0x8180 | 0x30 | 0x06 = 0x81B6.
    const uint16_t owner = mode & 0x1C0;
    return uint16_t(mode | owner >> 3 | owner >> 6);
}

uint32_t crtAttributes(const struct stat& st)
{
    uint32_t attributes = S_ISDIR(st.st_mode) ? CRT_A_SUBDIR : CRT_A_ARCH;
    if (!(st.st_mode & S_IWUSR))
        attributes |= CRT_A_RDONLY;
    return attributes;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char fold(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool matches(std::string_view pattern, std::string_view name)
{
    // Iterative matching with one saved star: linear in practice, never
    // recursive on long names.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing; star and mark remember where to resume if that
            // fails.
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and the rest is tried again.
            // With *.TXT and a.b.txt, the first dot fails at b, and the star grows until it covers
            // a.b.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // With the name used up, only stars may remain, as they can match nothing; a leftover ? still
    // needs a character.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

int crtOpen(std::string_view winPath, int32_t flags, int32_t permission)
{
    const std::optional<std::string> path = paths().toHost(winPath);
    if (!path)
        return -1;
    const int fd = ::open(path->c_str(), hostOpenFlags(flags), hostPermission(permission));
    if (fd < 0)
        return -1;
    struct stat st;
    // open() accepts a folder for reading, so the type is checked on the descriptor itself, which
    // is closed again on refusal. A file of exactly 2147483647 bytes still passes.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || st.st_size > INT32_MAX) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int64_t crtFileSize(int handle)
{
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

int32_t crtReadAt(int handle, int64_t offset, void* buffer, int32_t count)
{
    if (handle < 0 || offset < 0 || count < 0 || (count > 0 && !buffer))
        return -1;
    int32_t done = 0;
    // pread may return less than asked, so the loop goes on until count is reached or the file
    // ends. An error after a partial read gives -1, not the bytes read so far.
    while (done < count) {
        const ssize_t n = ::pread(handle, static_cast<char*>(buffer) + done, size_t(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += int32_t(n);
    }
    return done;
}

int32_t crtWriteAt(int handle, int64_t offset, const void* buffer, int32_t count)
{
    if (handle < 0 || offset < 0 || count < 0 || (count > 0 && !buffer))
        return -1;
    int32_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pwrite(handle, static_cast<const char*>(buffer) + done, size_t(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure here, unlike in reading; otherwise a write that makes no progress
        // would loop forever.
        if (n <= 0)
            return -1;
        done += int32_t(n);
    }
    return done;
}

bool crtClose(int handle)
{
    return handle >= 0 && ::close(handle) == 0;
}

bool crtStat(std::string_view winPath, CrtStatus& status)
{
    const std::optional<std::string> path = paths().toHost(winPath);
    struct stat st;
    if (!path || ::stat(path->c_str(), &st) != 0)
        return false;
    status = CrtStatus{};
    status.dev = uint32_t(st.st_dev);
    // Only the low 16 bits fit, so different files can show the same number.
    status.ino = uint16_t(st.st_ino);
    status.mode = crtMode(st);
    status.nlink = int16_t(st.st_nlink);
    status.size = st.st_size > INT32_MAX ? INT32_MAX : int32_t(st.st_size);
    status.atime = int32_t(st.st_atime);
    status.mtime = int32_t(st.st_mtime);
    status.ctime = int32_t(st.st_ctime);
    return true;
}

bool crtUnlink(std::string_view winPath)
{
    const std::optional<std::string> path = paths().toHost(winPath);
    return path && ::unlink(path->c_str()) == 0;
}

bool crtNameMatches(std::string_view pattern, std::string_view name)
{
    if (matches(pattern, name))
        return true;
    // "NAME.*" also stands for NAME without any extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return matches(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::vector<CrtFoundEntry> crtFind(std::string_view winPattern)
{
    std::vector<CrtFoundEntry> found;
    const std::size_t cut = winPattern.find_last_of("\\/:");
    const std::string folder(cut == std::string_view::npos ? std::string_view() : winPattern.substr(0, cut + 1));
    const std::string_view pattern = cut == std::string_view::npos ? winPattern : winPattern.substr(cut + 1);
    if (pattern.empty())
        return found;
    const std::string listed = folder.empty() ? std::string(".") : folder;
    for (const std::string& name : listDirectory(listed)) {
        if (!crtNameMatches(pattern, name))
            continue;
        // Each entry is reached through the translator, so a link leading
        // out of the drive is passed over like a missing entry.
        const std::optional<std::string> path = paths().toHost(folder + name);
        struct stat st;
        if (!path || ::stat(path->c_str(), &st) != 0)
            continue;
        found.push_back(CrtFoundEntry{crtAttributes(st), uint32_t(uint64_t(st.st_size)), name});
    }
    return found;
}

} // namespace host
