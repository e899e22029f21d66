#pragma once
// The file job behind the named files (omcachedfile.h) and the background
// loader: it reads a file into memory or copies it, on a worker thread the
// main thread steps. Its files go through the file-system drivers
// (omfilesys.h): in the reporter's profile the driver of each path, in the
// others the default driver.
#include <atomic>
#include <cstdint>
#include <memory>

#include "omfilesys.h"
#include "omlink.h"

// A file job: reads `length` bytes (-1: to the end) of a file from an offset
// into memory, or copies them to a destination file, on a worker thread that
// the main thread steps one exchange at a time.
class OMFileCopier {
public:
    // Job states.
    enum : int32_t {
        kFailed = 0, kOpenRequested = 1, kOpened = 2, kReadRequested = 3, kReadDone = 4,
        kWriteRequested = 5, kWritten = 6, kStopped = 7,
    };

    // The source is resolved through the search path. A path without a
    // driver fails like an unreadable source. With `start` the open
    // is done before the constructor returns, so an unreadable source is
    // reported at once (hasError). A job without error joins the job list,
    // stepped by an idle task. Jobs live on the heap: runToEnd and stepOnce
    // delete them.
    OMFileCopier(const char* source, const char* destination, const OMLink* link, int32_t offset,
                 int32_t length, uint32_t priority, bool start);
    ~OMFileCopier();
    OMFileCopier(const OMFileCopier&) = delete;
    OMFileCopier& operator=(const OMFileCopier&) = delete;

    // One exchange with the worker; does nothing while it is busy.
    void step();
    // Runs the job to its end in as few steps as possible, deletes it and
    // returns 1 on success, 0 on failure.
    int32_t runToEnd();
    // Steps, and deletes the job once it finished or failed. Returns true
    // when the job was deleted.
    bool stepOnce();
    // Takes effect at the next read; -1 reads all remaining bytes at once.
    void setChunkSize(int32_t n);
    // Stops the worker (state 7) and closes the events; a job stopped
    // before its end counts as failed.
    void abort();

    bool isDone() const { return done_; }
    bool hasError() const { return error_; }
    uint32_t getPriority() const { return priority_; }
    int32_t getState() const { return state_; }
    // The read job's data (length bytes once done); takeData hands it over.
    const uint8_t* getData() const { return data_.get(); }
    int32_t getLength() const { return length_; }
    std::unique_ptr<uint8_t[]> takeData() { return std::move(data_); }
    bool isCopy() const { return destinationName_ != nullptr; }

    // The number of jobs not yet ended (0 once every copy and read is over).
    static int32_t jobCount();
    // Steps the first job of the list, deleting it when it ended.
    static void idleStep();

private:
    struct Worker;

    void workerLoop();
    void workerOpen();
    void workerRead();
    void workerWrite();
    void workerFinish();
    void join();

    OMLink* link_ = nullptr;
    uint32_t priority_ = 0;
    bool done_ = false;
    bool error_ = false;
    int64_t remaining_ = 0;
    std::unique_ptr<char[]> sourceName_;
    OMFileSystem* sourceDriver_ = nullptr;
    OMFileRequest source_;
    int32_t length_ = -1;
    int32_t offset_ = 0;
    bool whole_ = false;
    std::unique_ptr<uint8_t[]> data_;
    int64_t writePos_ = 0;
    std::unique_ptr<char[]> destinationName_;
    OMFileSystem* destinationDriver_ = nullptr;
    OMFileRequest destination_;
    bool createdDestination_ = false;  // the job made (or truncated) it
    std::unique_ptr<uint8_t[]> chunk_;
    // Written by one side at a time; atomic so that getState may be read
    // while the worker acts.
    std::atomic<int32_t> state_{kOpenRequested};
    int32_t chunkInUse_ = 0;
    // Set by the main thread at any time, read by the worker at its reads.
    std::atomic<int32_t> chunkRequested_{8192};
    std::atomic<int32_t> chunkChanged_{0};
    std::unique_ptr<Worker> worker_;     // the two events and the thread
};
