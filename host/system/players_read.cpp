// Looking at a players' file (or a child's record): read whole and only
// read, telling a file that is not there from one that is there but cannot
// be read, a read that stops on an error included; in a users folder, the
// case variant its rule picks.
#include "host/system/players_lock.h"

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/roster.h"
#include "host/system/wall_clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace host {

namespace {

PlayersReadProbe readProbe = nullptr;

FileRead unreadable(std::string_view path, int error)
{
    FileRead read;
    read.state = PlayersFileState::Unreadable;
    read.error = error;
    logEvent("variables-file", "not read: " + std::string(path) + ": " + playersFileReason(error));
    return read;
}

// A file the path rules refuse while something lies at its name in its
// folder (a link out of the drive's folder, or round in a loop): why it
// cannot be read; 0 when nothing is there. What such a link leads to is
// never opened for a read.
int refusedThere(std::string_view path)
{
    const std::optional<std::string> there = hostPathInFolder(path);
    struct stat st {};
    if (!there || ::lstat(there->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return 0;
    struct stat target {};
    return ::stat(there->c_str(), &target) != 0 && errno == ELOOP ? ELOOP : EXDEV;
}

} // namespace

std::string playersFileReason(int error)
{
    // A device, a pipe or a socket in the file's place.
    if (error == EINVAL)
        return "not a plain file";
    if (error == EXDEV)
        return "a symbolic link out of its drive's folder";
    return std::strerror(error);
}

FileRead lookAtFile(std::string_view asked, uint64_t limit)
{
    // The case variant the users folder's rule picks, whatever the spelling.
    const std::string path = fileOpenedAs(asked);
    const std::optional<std::string> hostPath = paths().toHost(path);
    if (!hostPath) {
        const int refused = refusedThere(path);
        return refused ? unreadable(path, refused) : FileRead{};
    }
    // Not blocking: a pipe in the file's place is refused below, not waited on.
    const int fd = ::open(hostPath->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return unreadable(path, errno);
    }
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (!error && !S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    std::vector<uint8_t> bytes;
    while (!error && bytes.size() < limit) {
        uint8_t buffer[4096];
        if (readProbe && (error = readProbe(bytes.size())) != 0)
            break;
        const ssize_t n = ::read(fd, buffer, size_t(std::min<uint64_t>(sizeof buffer, limit - bytes.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    // A read that stopped on an error is no short file: nothing of it counts.
    if (error)
        return unreadable(path, error);
    FileRead read;
    read.state = PlayersFileState::Read;
    read.bytes = std::move(bytes);
    return read;
}

PlayersFileRead lookAtPlayersFile(std::string_view path, int32_t slots)
{
    const int32_t records = std::clamp(slots, 0, formats::kMaxVariablesCapacity);
    FileRead bytes = lookAtFile(path, formats::variablesFileSize(records));
    PlayersFileRead read;
    read.state = bytes.state;
    read.error = bytes.error;
    if (bytes.state == PlayersFileState::Read)
        read.file = formats::VariablesFile::fromBytes(formats::ByteView{bytes.bytes.data(), bytes.bytes.size()}, slots,
                                                      int32_t(wallTime()));
    return read;
}

std::optional<formats::VariablesFile> readPlayersFile(std::string_view path, int32_t slots)
{
    return lookAtPlayersFile(path, slots).file;
}

PlayersReadProbe setPlayersReadProbe(PlayersReadProbe probe)
{
    return std::exchange(readProbe, probe);
}

} // namespace host
