#pragma once
// Named files: a whole file held in memory (or copied to a local file) under
// its name, so that file streams and resource containers of that name read
// the held copy. The work is done by a file job (OMFileCopier) whose worker
// thread is stepped from the main thread.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "omfilecopier.h"
#include "omlink.h"

class OMCachedFile {
public:
    // The entry of a name (compared without regard to case): an existing one
    // counts one more open and is returned once its job has finished;
    // otherwise the file is read (or copied to `destination`) now. Null for
    // a null or empty name, or when the file cannot be read.
    static OMCachedFile* open(const char* name, const char* destination = nullptr);
    // One open less (not below 0); an entry left with no opens and no
    // stream users is deleted.
    static void close(const char* name);
    // The entry of a name, or null.
    static OMCachedFile* find(const char* name);

    ~OMCachedFile();
    OMCachedFile(const OMCachedFile&) = delete;
    OMCachedFile& operator=(const OMCachedFile&) = delete;

    // The held bytes and their count; a job still running is stepped until
    // they exist. A copying entry holds no data.
    const uint8_t* getData();
    int32_t getSize();

    // The completion link (a clone is kept, the previous one deleted).
    void setDoneLink(const OMLink* link);

    int32_t getStatus() const { return status_; }
    const char* getName() const { return name_.get(); }
    const char* getDestination() const { return destination_.get(); }
    int32_t getOpenCount() const { return openCount_; }
    int32_t getStreamUsers() const { return streamUsers_; }

    // File and container streams that read this entry count themselves here.
    void addStreamUser() { ++streamUsers_; }
    void releaseStreamUser() { if (streamUsers_ > 0) --streamUsers_; }

    // The entry's job calls this as it ends (its completion link), with the
    // job as the value.
    void jobDone(OMLinkArgument job);

private:
    OMCachedFile(const char* name, const char* destination);

    int32_t status_ = 0;                  // 0 read, else the job's error (1)
    OMLink* doneLink_ = nullptr;          // owned clone, or none
    std::unique_ptr<char[]> name_;
    int32_t size_ = 0;
    int32_t openCount_ = 0;
    int32_t streamUsers_ = 0;
    std::unique_ptr<uint8_t[]> data_;
    std::unique_ptr<char[]> destination_;
    OMFileCopier* job_ = nullptr;
};
