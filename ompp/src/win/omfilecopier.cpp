// File jobs: a worker thread reads a file into memory or copies it, one
// action per exchange with the main thread. The main thread changes the
// state only after the ready event, the worker only after the go event, so
// the two never act at the same time.
#include "omfilecopier.h"

#include "omapp.h"
#include "omdebug.h"
#include "omlist.h"
#include "omprofile.h"
#include "omsearch.h"
#include "omtext.h"
#include "host/system/event.h"
#include "host/system/paths.h"

#include <algorithm>
#include <climits>
#include <new>
#include <system_error>
#include <thread>

// Reads or copies a file in chunks on a thread of its own, while the main thread steers it through
// state_. The ready event starts set, so the first step passes at once and lets the worker open
// the files; after that each step picks the next action from the last result. Listed jobs are
// stepped from an idle hook, one at a time, or driven to the end by runToEnd. Both ways delete the
// job, and its destructor stops the thread, erases an unfinished destination and fires the link.
struct OMFileCopier::Worker {
    host::AutoResetEvent go{false};
    host::AutoResetEvent ready{true};
    std::thread thread;
};

namespace {

constexpr int32_t kRunToEndCopyChunk = 65536;

int compareJobs(OMFileCopier* a, OMFileCopier* b) {
    // A new job goes after the jobs of equal priority.
    return a->getPriority() <= b->getPriority();
}

// Never destroyed, so a program that ends from anywhere finds it intact.
OMList<OMFileCopier>& jobs() {
    static OMList<OMFileCopier>& list = *new OMList<OMFileCopier>;
    return list;
}

// The idle task that steps the first job, present while jobs exist.
OMIdleHook*& jobsHook() {
    static OMIdleHook* hook = nullptr;
    return hook;
}

void stepJobs(OMLinkArgument) {
    OMFileCopier::idleStep();
}

// The reporter's engine asks each path's driver; the others use the
// run-time's functions, the default driver.
OMFileSystem* driverOf(const char* path) {
    if (OMGetProgramProfile() == OMProgramProfile::reporter)
        return OMFileSystem::driverFor(path);
    return OMFileSystem::defaultDriver();
}

} // namespace

// A length of -1 means up to the end of the file. A job that fails in here has error_ set and is
// not listed, so idleStep does not reach it and its owner has to end it, by runToEnd, stepOnce or
// delete.
OMFileCopier::OMFileCopier(const char* source, const char* destination, const OMLink* link,
                           int32_t offset, int32_t length, uint32_t priority, bool start)
    : priority_(priority), length_(length), offset_(offset), whole_(length == -1) {
    // Installed before any check, so that a job that fails at once still fires its link when
    // destroyed.
    OMInstallLink(link_, link);
    if (!OMApp::isInitialized()) {
        OMDebugError("OMFileCopier made before the library is initialised");
        error_ = true;
        return;
    }
    std::unique_ptr<char[]> resolved = source ? OMSearchPath::resolve(source) : nullptr;
    if (!resolved || offset < 0 || length < -1) {
        error_ = true;
        return;
    }
    sourceName_ = std::move(resolved);
    sourceDriver_ = driverOf(sourceName_.get());
    if (destination && *destination) {
        destinationName_ = OMCopyText(destination);
        destinationDriver_ = driverOf(destinationName_.get());
    }
    // For the reporter a path such as 3:data names a numbered drive, and an empty drive slot gives
    // no driver.
    if (!sourceDriver_ || (destinationName_ && !destinationDriver_)) {
        error_ = true;
        return;
    }

    // Must exist before the thread starts, because workerLoop uses it straight away.
    worker_ = std::make_unique<Worker>();
    try {
        worker_->thread = std::thread(&OMFileCopier::workerLoop, this);
    } catch (const std::system_error&) {
        // No thread to be had: the job fails like an unreadable source.
        worker_.reset();
        error_ = true;
        return;
    }
    // Waits for the open to finish, so the caller learns of a missing file at once. The wait uses
    // up the ready event, so it is set again for the next step. After a failed open that second
    // step ends the thread and sets error_.
    if (start) {
        step();
        worker_->ready.wait();
        worker_->ready.set();
        if (state_ == kFailed)
            step();
    }
    if (error_)
        return;
    jobs().setCompare(&compareJobs);
    jobs().add(this);
    if (jobs().count() == 1 && !jobsHook()) {
        OMFunctionLink stepLink(&stepJobs, 0);
        jobsHook() = new OMIdleHook(&stepLink, 0);
        if (OMApp* app = OMApp::getApp())
            app->addIdleHook(jobsHook());
    }
}

OMFileCopier::~OMFileCopier() {
    // Ends the thread first: it uses the members, and its finish closes the destination before the
    // file is erased.
    abort();
    // A job that did not finish leaves no partial file behind.
    if (!done_ && createdDestination_ && destinationName_)
        destinationDriver_->erase(destinationName_.get());
    if (jobs().remove(this) && jobs().count() == 0) {
        delete jobsHook();
        jobsHook() = nullptr;
    }
    // Fired last, with the outcome settled and the job off the list. The argument is the address
    // of a job being destroyed, so the receiver must not keep it.
    OMLink* link = link_;
    link_ = nullptr;
    if (link) {
        link->fire(reinterpret_cast<OMLinkArgument>(this));
        delete link;
    }
}

int32_t OMFileCopier::jobCount() {
    return jobs().count();
}

// Steps only the job at the front; the others wait until it is deleted or a new job is placed
// before it.
void OMFileCopier::idleStep() {
    if (OMFileCopier* job = jobs().firstItem())
        job->stepOnce();
}

void OMFileCopier::step() {
    // Does not wait for a busy worker: the step is simply skipped. Taking the ready event gives
    // this thread the state until go is set.
    if (!worker_ || !worker_->ready.tryWait())
        return;
    switch (state_.load()) {
    // An empty range also goes through one read, and one write for a copy, with a count of 0
    // before it stops.
    case kOpened:
        state_ = kReadRequested;
        break;
    case kReadDone:
        // A copy lowers remaining_ only in workerWrite, so whether more is left is decided after
        // the write.
        if (isCopy())
            state_ = kWriteRequested;
        else
            state_ = remaining_ > 0 ? kReadRequested : kStopped;
        break;
    case kWritten:
        state_ = remaining_ > 0 ? kReadRequested : kStopped;
        break;
    case kFailed:
        worker_->ready.set();
        break;
    default:
        break;
    }
    // Taken before go is set, because the worker may change state_ right after. A read that failed
    // at once would otherwise look like a finishing worker here, and join would wait for a thread
    // that is itself waiting for go.
    const int32_t state = state_;
    worker_->go.set();
    if (state == kFailed || state == kStopped) {
        worker_->ready.wait();
        join();
        if (state == kFailed)
            error_ = true;
        else
            done_ = true;
    }
}

// Blocks until the job ends, deletes it, and returns 1 for success or 0 for failure. The pointer
// is dead afterwards.
int32_t OMFileCopier::runToEnd() {
    if (worker_) {
        // Let the worker finish what it does before its fields are read.
        worker_->ready.wait();
        worker_->ready.set();
        // A read takes all that remains as one chunk, as its buffer already has room for the whole
        // range; a copy needs a separate buffer and keeps that to 64 KB.
        if (isCopy())
            chunkRequested_ = kRunToEndCopyChunk;
        else
            chunkRequested_ = remaining_ > 0 ? static_cast<int32_t>(remaining_) : -1;
        chunkChanged_ = 1;
    }
    while (worker_ && !done_ && !error_) {
        // Sleeps until the worker is done, then sets the event again so that the step below can
        // take it.
        worker_->ready.wait();
        worker_->ready.set();
        step();
    }
    const int32_t ok = error_ || !done_ ? 0 : 1;
    delete this;
    return ok;
}

// True means that the job has ended and is deleted, so the caller must not touch it again.
bool OMFileCopier::stepOnce() {
    step();
    if (!done_ && !error_)
        return false;
    delete this;
    return true;
}

void OMFileCopier::setChunkSize(int32_t n) {
    if (n == 0 || n < -1)
        return;
    // The size is stored before the flag, so a worker that sees the flag finds the new size. It
    // applies from the next read; -1 asks for the whole length in one chunk.
    chunkRequested_ = n;
    chunkChanged_ = 1;
}

void OMFileCopier::abort() {
    if (!worker_)
        return;
    // An action in progress is not cut short: this waits for the current open, read or write to
    // return.
    worker_->ready.wait();
    state_ = kStopped;
    worker_->go.set();
    worker_->ready.wait();
    join();
    // Stopped before its end: the job failed.
    if (!done_)
        error_ = true;
}

void OMFileCopier::join() {
    if (worker_->thread.joinable())
        worker_->thread.join();
    // A null worker_ marks the job as ended for step, abort and runToEnd.
    worker_.reset();
}

void OMFileCopier::workerLoop() {
    Worker& worker = *worker_;
    for (;;) {
        worker.go.wait();
        switch (state_.load()) {
        case kOpenRequested:
            workerOpen();
            break;
        case kReadRequested:
            workerRead();
            break;
        case kWriteRequested:
            workerWrite();
            break;
        case kFailed:
        case kStopped:
            workerFinish();
            worker.ready.set();
            return;
        default:
            break;
        }
        worker.ready.set();
    }
}

void OMFileCopier::workerOpen() {
    source_.name = sourceName_.get();
    source_.flags = host::CRT_O_RDONLY;
    // The source is opened first, so an unreadable one does not empty an existing destination. An
    // offset equal to the size is allowed and gives an empty range.
    if (!sourceDriver_->open(source_) || source_.size < offset_) {
        state_ = kFailed;
        return;
    }
    source_.offset = offset_;
    if (destinationName_) {
        destination_.name = destinationName_.get();
        destination_.flags = host::CRT_O_WRONLY | host::CRT_O_CREAT | host::CRT_O_TRUNC;
        destination_.permission = host::CRT_S_IREAD | host::CRT_S_IWRITE;
        if (!destinationDriver_->open(destination_)) {
            state_ = kFailed;
            return;
        }
        // Set only after a successful open, so the destructor erases no file that this job failed
        // to open.
        createdDestination_ = true;
        destination_.offset = 0;
    }
    // The rest of the file from the offset; an offset past the end is an
    // error, not a negative length.
    if (length_ == -1)
        length_ = source_.size - offset_;
    remaining_ = length_;
    if (!destinationName_) {
        // At least one byte, so that an empty range still has a buffer. A failed allocation
        // becomes a failed job; an exception leaving the thread would end the program.
        data_.reset(new (std::nothrow) uint8_t[std::max(length_, 1)]);
        if (!data_) {
            state_ = kFailed;
            return;
        }
    }
    state_ = kOpened;
}

void OMFileCopier::workerRead() {
    // Reads and clears the flag in one step, so a change made meanwhile is kept for the next read.
    // The size changes only here, which keeps it the same for a read and the write that follows.
    if (chunkChanged_.exchange(0)) {
        chunk_.reset();
        chunkInUse_ = 0;
    }
    if (chunkInUse_ == 0) {
        const int32_t requested = chunkRequested_;
        chunkInUse_ = requested == -1 ? length_ : requested;
        if (destinationName_) {
            chunk_.reset(new (std::nothrow) uint8_t[std::max(chunkInUse_, 1)]);
            if (!chunk_) {
                state_ = kFailed;
                return;
            }
        }
    }
    // A copy of 150000 bytes in chunks of 65536 moves 65536, 65536 and then 18928.
    const int32_t count = int32_t(std::min<int64_t>(chunkInUse_, remaining_));
    if (count > 0) {
        source_.buffer = destinationName_ ? chunk_.get() : data_.get() + writePos_;
        source_.readCount = count;
        // A short read fails the job, which also catches a requested length that runs past the end
        // of the file.
        if (!sourceDriver_->read(source_) || source_.bytesRead != count) {
            state_ = kFailed;
            return;
        }
        source_.offset += count;
    }
    if (!destinationName_) {
        writePos_ += count;
        remaining_ -= count;
    }
    state_ = kReadDone;
}

void OMFileCopier::workerWrite() {
    // Gives the same count as the read before it, since remaining_ has not been lowered yet.
    const int32_t count = int32_t(std::min<int64_t>(chunkInUse_, remaining_));
    if (count > 0) {
        destination_.buffer = chunk_.get();
        destination_.writeCount = count;
        if (!destinationDriver_->write(destination_) || destination_.bytesWritten != count) {
            state_ = kFailed;
            return;
        }
        destination_.offset += count;
    }
    remaining_ -= count;
    state_ = kWritten;
}

void OMFileCopier::workerFinish() {
    // Only files that were opened have a handle of 0 or more. The chunk buffer goes, while data_
    // stays with the job.
    if (source_.handle >= 0)
        sourceDriver_->close(source_);
    if (destination_.handle >= 0)
        destinationDriver_->close(destination_);
    chunk_.reset();
}
