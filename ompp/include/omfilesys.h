#pragma once
// File-system drivers: in the reporter's engine the file loader and the
// file information, listing and deletion calls pick a driver for the path
// and call it. There is one driver class, the DOS driver over the C
// run-time's low-level file functions (the default driver), and a table of
// ten numbered drives "0:" to "9:", all empty: a path on a numbered drive
// always fails.
#include <cstdint>
#include <string>
#include <vector>

#include "host/system/crt_files.h"

// The request record of an open file, as the file loader fills it.
struct OMFileRequest {
    const char* name = nullptr;
    int32_t handle = -1;     // -1 while not open
    int32_t offset = 0;      // of the next read or write
    int32_t size = -1;       // -1 until the open determines it
    void* buffer = nullptr;
    int32_t bytesRead = 0;   // -1 after a failed read
    int32_t readCount = 0;   // bytes asked for
    int32_t bytesWritten = 0;  // -1 after a failed write
    int32_t writeCount = 0;  // bytes asked for
    int32_t flags = 0;       // host::CRT_O_*
    int32_t permission = 0;  // host::CRT_S_* of a created file
};

// One entry of a directory listing.
struct OMDirectoryRecord {
    uint32_t size = 0;  // low 32 bits
    std::string name;
    uint32_t attributes = 0;  // host::CRT_A_*
};

// The run-time's status record of a path.
using OMFileStatus = host::CrtStatus;

class OMFileSystem {
public:
    static constexpr int32_t kDriveCount = 10;

    // Operations in slot order; each answers non-zero on success. The
    // base does nothing and fails.
    virtual ~OMFileSystem() = default;
    virtual int32_t open(OMFileRequest& request) { return 0; }
    virtual int32_t read(OMFileRequest& request) { return 0; }
    virtual int32_t write(OMFileRequest& request) { return 0; }
    virtual int32_t close(OMFileRequest& request) { return 0; }
    // Frees the previous listing and lists the entries the pattern matches;
    // records and count describe the listing, which the driver owns until
    // its next listing.
    virtual int32_t list(const char* pattern, const OMDirectoryRecord*& records, int32_t& count) { return 0; }
    virtual int32_t info(const char* path, OMFileStatus& status) { return 0; }
    virtual int32_t erase(const char* path) { return 0; }

    // The drive table's entry of a path on a numbered drive ("5:x"), which
    // is empty; otherwise the default driver.
    static OMFileSystem* driverFor(const char* path);
    static bool isKnownDriver(const OMFileSystem* driver);
    static OMFileSystem* defaultDriver();

    // The path's driver's operation; 0 when the path has no driver.
    static int32_t getInfo(const char* path, OMFileStatus& status);
    static int32_t remove(const char* path);
    static int32_t listDirectory(const char* pattern, const OMDirectoryRecord*& records, int32_t& count);

private:
    static OMFileSystem* sDrives_[kDriveCount];
};

// The DOS driver: the run-time's open, read and write at an offset, close,
// status, unlink and find-first / find-next.
class OMDOSFileSystem : public OMFileSystem {
public:
    // Opens the name with the request's flags in untranslated mode and its
    // permission; on success the size is read. On failure handle and size
    // are -1.
    int32_t open(OMFileRequest& request) override;
    // Reads readCount bytes at the offset; bytesRead is the count (-1 on
    // failure).
    int32_t read(OMFileRequest& request) override;
    int32_t write(OMFileRequest& request) override;
    int32_t close(OMFileRequest& request) override;
    // An empty pattern gives an empty listing and 0; otherwise non-zero when
    // at least one entry matched.
    int32_t list(const char* pattern, const OMDirectoryRecord*& records, int32_t& count) override;
    // Clears the record, then fills it from the run-time's status.
    int32_t info(const char* path, OMFileStatus& status) override;
    int32_t erase(const char* path) override;

private:
    std::vector<OMDirectoryRecord> listing_;
};
