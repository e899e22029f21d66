/*
 * Answers a drive's free and total space in clusters of a fixed shape, whatever block size the
 * host uses. The drive letter is resolved first, then the byte counts come from the setting or,
 * failing that, from the file system, and both are converted by the same rounding and capping. The
 * result is written only once everything has succeeded, so a failed call leaves the caller's
 * record as it was.
 */
#include "host/system/disk_free.h"

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/settings.h"

#include <sys/statvfs.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace host {

namespace {

constexpr uint32_t kBytesPerSector = 512;
constexpr uint32_t kSectorsPerCluster = 8;
constexpr uint64_t kClusterBytes = uint64_t(kBytesPerSector) * kSectorsPerCluster;

// Rounds down to whole clusters: 10000 bytes give 2. The cap takes effect from 2^32 clusters,
// which is 16 TiB.
uint32_t clusters(uint64_t bytes)
{
    const uint64_t count = bytes / kClusterBytes;
    return count > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(count);
}

// The setting's size in bytes; nothing when not given or not a number
// (reported, and the folder is asked).
std::optional<uint64_t> settingBytes()
{
    const std::optional<std::string> setting = settings().get("disk-free");
    if (!setting)
        return std::nullopt;
    uint64_t bytes = 0;
    const char* end = setting->data() + setting->size();
    const auto [stop, error] = std::from_chars(setting->data(), end, bytes);
    // The whole text must be digits: 4096k stops early and is refused, as is a number too large
    // for 64 bits.
    if (error == std::errc() && stop == end && !setting->empty())
        return bytes;
    std::fprintf(stderr, "host setting disk-free: not a number of bytes: %s\n", setting->c_str());
    logEvent("settings-error", "disk-free " + *setting);
    return std::nullopt;
}

} // namespace

bool getDiskFreeSpace(char drive, DiskFree* out)
{
    if (!out)
        return false;
    const std::optional<std::string> folder = paths().driveFolder(drive);
    if (!folder)
        return false;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    if (const std::optional<uint64_t> fixed = settingBytes()) {
        freeBytes = totalBytes = *fixed;
    } else {
        struct statvfs info {};
        if (::statvfs(folder->c_str(), &info) != 0)
            return false;
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; widening
        // before the product keeps it in 64 bits.
        freeBytes = uint64_t(info.f_bavail) * info.f_frsize;
        totalBytes = uint64_t(info.f_blocks) * info.f_frsize;
    }
    out->sectorsPerCluster = kSectorsPerCluster;
    out->bytesPerSector = kBytesPerSector;
    out->freeClusters = clusters(freeBytes);
    out->totalClusters = clusters(totalBytes);
    return true;
}

} // namespace host
