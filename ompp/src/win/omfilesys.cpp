// File-system drivers: the numbered drive table (always empty) and the DOS
// driver over the run-time's low-level file functions.
#include "omfilesys.h"

namespace {

// Made by a static initialiser, gone at program exit with its listing.
OMDOSFileSystem gDefaultDriver;

} // namespace

// Indexed by the digit that begins a path. The slots start null, so whoever calls driverFor must
// test the result.
OMFileSystem* OMFileSystem::sDrives_[kDriveCount] = {};

OMFileSystem* OMFileSystem::defaultDriver()
{
    return &gDefaultDriver;
}

OMFileSystem* OMFileSystem::driverFor(const char* path)
{
    // 3:maps picks slot 3, while C:maps, 3maps and a null path go to the default driver.
    if (path && path[0] >= '0' && path[0] <= '9' && path[1] == ':')
        return sDrives_[path[0] - '0'];
    return &gDefaultDriver;
}

bool OMFileSystem::isKnownDriver(const OMFileSystem* driver)
{
    // Refused first, because null would otherwise match an empty drive slot.
    if (!driver)
        return false;
    if (driver == &gDefaultDriver)
        return true;
    // Compares addresses only; the driver itself is not used.
    for (const OMFileSystem* drive : sDrives_) {
        if (drive == driver)
            return true;
    }
    return false;
}

int32_t OMFileSystem::getInfo(const char* path, OMFileStatus& status)
{
    OMFileSystem* driver = driverFor(path);
    return driver ? driver->info(path, status) : 0;
}

int32_t OMFileSystem::remove(const char* path)
{
    OMFileSystem* driver = driverFor(path);
    return driver ? driver->erase(path) : 0;
}

int32_t OMFileSystem::listDirectory(const char* pattern, const OMDirectoryRecord*& records, int32_t& count)
{
    OMFileSystem* driver = driverFor(pattern);
    if (!driver) {
        // No driver runs to clear the results, so it is done here.
        records = nullptr;
        count = 0;
        return 0;
    }
    return driver->list(pattern, records, count);
}

int32_t OMDOSFileSystem::open(OMFileRequest& request)
{
    // Set before anything can fail, so a request that did not open is told by its negative handle.
    request.handle = -1;
    request.size = -1;
    if (!request.name)
        return 0;
    // Binary mode keeps line ends untranslated, so offsets and counts are true file bytes.
    const int handle = host::crtOpen(request.name, request.flags | host::CRT_O_BINARY, request.permission);
    if (handle < 0)
        return 0;
    const int64_t size = host::crtFileSize(handle);
    // The size is handed on in 32 bits: a file of 2147483647 bytes opens, one byte more is
    // refused.
    if (size < 0 || size > INT32_MAX) {
        host::crtClose(handle);
        return 0;
    }
    request.handle = handle;
    request.size = int32_t(size);
    return 1;
}

int32_t OMDOSFileSystem::read(OMFileRequest& request)
{
    request.bytesRead = host::crtReadAt(request.handle, request.offset, request.buffer, request.readCount);
    // Fewer bytes than asked for still count as success; the caller has to compare bytesRead with
    // readCount, as the file jobs do.
    return request.bytesRead >= 0 ? 1 : 0;
}

int32_t OMDOSFileSystem::write(OMFileRequest& request)
{
    request.bytesWritten = host::crtWriteAt(request.handle, request.offset, request.buffer, request.writeCount);
    return request.bytesWritten >= 0 ? 1 : 0;
}

int32_t OMDOSFileSystem::close(OMFileRequest& request)
{
    const bool closed = host::crtClose(request.handle);
    // Cleared even when closing fails, so the same handle is not closed twice.
    request.handle = -1;
    return closed ? 1 : 0;
}

int32_t OMDOSFileSystem::list(const char* pattern, const OMDirectoryRecord*& records, int32_t& count)
{
    // The records belong to this driver, and the next call of list replaces them; a caller that
    // needs them longer must copy them.
    listing_.clear();
    records = nullptr;
    count = 0;
    if (!pattern || !*pattern)
        return 0;
    for (host::CrtFoundEntry& entry : host::crtFind(pattern))
        listing_.push_back(OMDirectoryRecord{entry.size, std::move(entry.name), entry.attributes});
    if (listing_.empty())
        return 0;
    records = listing_.data();
    count = int32_t(listing_.size());
    return 1;
}

int32_t OMDOSFileSystem::info(const char* path, OMFileStatus& status)
{
    // Reset first, so a null path leaves a default status and not the values of an earlier query.
    status = OMFileStatus{};
    return path && host::crtStat(path, status) ? 1 : 0;
}

int32_t OMDOSFileSystem::erase(const char* path)
{
    return path && host::crtUnlink(path) ? 1 : 0;
}
