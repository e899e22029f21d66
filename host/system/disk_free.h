#pragma once
// The free space of a drive, as Windows answers it: free clusters, sectors
// per cluster and bytes per sector. The drive's mapped folder is asked
// (statvfs); the host setting `disk-free` (bytes) answers a fixed size in its
// place, for tests and headless runs.
#include <cstdint>

namespace host {

struct DiskFree {
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 0;
    uint32_t freeClusters = 0;
    uint32_t totalClusters = 0;
};

// False when the drive letter is not mapped or its folder cannot be asked.
// Clusters are 4096 bytes (8 sectors of 512); counts past 32 bits saturate.
bool getDiskFreeSpace(char drive, DiskFree* out);

} // namespace host
