// Named files and file jobs: the registry's open counts and stream users,
// read and copy jobs stepped through their worker, failures and clean-up.
#include "omcachedfile.h"

#include "omistream.h"
#include "omsearch.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using restest::pattern;

namespace {

// Counts the jobs that ended and remembers how the last one ended.
struct JobWatcher {
    int ended = 0;
    bool failed = false;
    // Starts at -1 so that a watcher whose job never reported differs from one that reported an
    // empty read, which gives 0.
    int32_t length = -1;
    std::vector<uint8_t> data;

    // The link hands over the job itself as its argument. Length and bytes are copied here because
    // the job is deleted once it has ended, so the tests can look only at the watcher afterwards.
    // After a failure, or for a job that holds no data in memory, data stays empty.
    void jobEnded(OMLinkArgument value) {
        auto* job = reinterpret_cast<OMFileCopier*>(value);
        ++ended;
        failed = job->hasError();
        length = job->getLength();
        if (job->getData() && !failed)
            data.assign(job->getData(), job->getData() + job->getLength());
    }
};

class OMCachedFileTest : public testing::Test {
protected:
    // The search path is static state shared by the whole process. Clearing it on both sides keeps
    // a directory added by one test from resolving names in another.
    void SetUp() override { OMSearchPath::clear(); }
    void TearDown() override { OMSearchPath::clear(); }

    // Steps a job until it ended (and was deleted).
    static void stepToEnd(OMFileCopier* job) {
        // Many steps may pass while the worker is still busy, so the bound is generous. It turns a
        // job that hangs into a test failure instead of an endless run.
        for (long guard = 0; guard < 10000000; ++guard) {
            if (job->stepOnce())
                return;
        }
        // FAIL returns from this helper alone; the calling test carries on and its own checks on
        // the watcher fail as well.
        FAIL() << "the job never ended";
    }

    // The states in which the worker acts; the main thread steps only in
    // the others, so that it sees every state the worker reaches.
    static bool workerBusy(int32_t state) {
        return state == OMFileCopier::kOpenRequested || state == OMFileCopier::kReadRequested ||
               state == OMFileCopier::kWriteRequested;
    }

    restest::Folder folder_;
};

} // namespace

TEST_F(OMCachedFileTest, OpeningANameTwiceCountsTwoOpensOnOneEntry) {
    const auto bytes = pattern(5000);
    const std::string path = folder_.write("act.rsc", bytes);
    OMCachedFile* first = OMCachedFile::open(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStatus(), 0);
    EXPECT_EQ(first->getSize(), 5000);
    EXPECT_EQ(std::vector<uint8_t>(first->getData(), first->getData() + 5000), bytes);

    // The name is the key, compared without regard to case.
    std::string upper = folder_.winPath("ACT.RSC");
    // Opening the other spelling must give the same pointer, not a second entry, and raises the
    // count from 1 to 2.
    EXPECT_EQ(OMCachedFile::open(upper.c_str()), first);
    EXPECT_EQ(first->getOpenCount(), 2);
    // The first close lowers the count from 2 to 1 and the entry stays. The second, through the
    // other spelling, reaches 0 and removes it, after which first must not be used.
    OMCachedFile::close(path.c_str());
    EXPECT_EQ(OMCachedFile::find(upper.c_str()), first);
    EXPECT_EQ(first->getOpenCount(), 1);
    OMCachedFile::close(upper.c_str());
    EXPECT_EQ(OMCachedFile::find(path.c_str()), nullptr);
    // Closing what is not held does nothing.
    OMCachedFile::close(path.c_str());
    OMCachedFile::close(nullptr);
}

TEST_F(OMCachedFileTest, NamesThatCannotBeReadKeepNoEntry) {
    const std::string missing = folder_.winPath("missing.rsc");
    // The cast is needed because the list's element type is deduced from its items, and a plain
    // nullptr would not agree with the character pointers.
    for (const char* name : {static_cast<const char*>(nullptr), "", missing.c_str()}) {
        EXPECT_EQ(OMCachedFile::open(name), nullptr);
        EXPECT_EQ(OMCachedFile::find(name), nullptr);
    }
    // A failed open must not leave its read job behind in the list, where a later idle step would
    // meet it.
    EXPECT_EQ(OMFileCopier::jobCount(), 0);
}

TEST_F(OMCachedFileTest, ABareNameIsFoundThroughTheSearchPath) {
    const auto bytes = pattern(40);
    folder_.write("Bare.RSC", bytes);
    OMSearchPath::addDirectory(folder_.winFolder().c_str(), false);
    // The file is written as Bare.RSC, opened as bare.rsc and streamed as BARE.rsc, so both the
    // directory lookup and the registry have to ignore case.
    OMCachedFile* entry = OMCachedFile::open("bare.rsc");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getSize(), 40);
    {
        // Reading from memory shows that the stream joined the held entry. The inner scope ends
        // the stream before the close below, so that no stream still uses the entry when its last
        // open goes.
        OMIStreamFile stream("BARE.rsc");
        EXPECT_TRUE(stream.readsMemory());
    }
    OMCachedFile::close("bare.rsc");
    EXPECT_EQ(OMCachedFile::find("bare.rsc"), nullptr);
}

TEST_F(OMCachedFileTest, AnEmptyFileIsHeldWithNoError) {
    const std::string path = folder_.write("empty.rsc", {});
    OMCachedFile* entry = OMCachedFile::open(path.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getStatus(), 0);
    EXPECT_EQ(entry->getSize(), 0);
    {
        OMIStreamFile stream(path.c_str());
        // An entry of 0 bytes still counts as held, so the stream must attach to it and not take
        // the size for a sign that nothing was loaded.
        EXPECT_TRUE(stream.readsMemory());
        EXPECT_EQ(stream.getLength(), 0);
        EXPECT_EQ(stream.deliver(), 0);
    }
    OMCachedFile::close(path.c_str());
    EXPECT_EQ(OMCachedFile::find(path.c_str()), nullptr);
}

TEST_F(OMCachedFileTest, ACopyingEntryHoldsTheFileOnDiskAndRemovesItWhenDeleted) {
    const auto bytes = pattern(100000);
    const std::string source = folder_.write("source.rsc", bytes);
    const std::string copy = folder_.winPath("copy.rsc");
    // With a destination the bytes go to that file and not into memory: getData is null while the
    // size is still known.
    OMCachedFile* entry = OMCachedFile::open(source.c_str(), copy.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getData(), nullptr);
    EXPECT_EQ(entry->getSize(), 100000);
    EXPECT_STREQ(entry->getDestination(), copy.c_str());
    EXPECT_EQ(folder_.read("copy.rsc"), bytes);

    // A stream of the name reads the copy, from disk.
    folder_.remove("source.rsc");
    {
        // The source has just been removed, so the bytes can come from nowhere but the copy. The
        // stream's buffer is 4096 bytes and one deliver fills it once.
        OMIStreamFile stream(source.c_str(), 4096);
        EXPECT_FALSE(stream.readsMemory());
        EXPECT_EQ(stream.getLength(), 100000);
        EXPECT_EQ(stream.deliver(), 4096);
        OMIStreamFile::closeCachedFile();
    }
    OMCachedFile::close(source.c_str());
    EXPECT_FALSE(folder_.exists("copy.rsc"));
}

TEST_F(OMCachedFileTest, AReadJobTakesAnyPartOfAFileInAnyChunkSize) {
    const auto bytes = pattern(30000);
    const std::string path = folder_.write("part.bin", bytes);
    struct Case { int32_t offset, length, chunk; bool start; };
    // A length of -1 means up to the end of the file, and a chunk of 0 here means that
    // setChunkSize isn't called. Offset 30000 is exactly the file's size: that is a valid read of
    // nothing, while one byte further on would be an error.
    const Case cases[] = {
        {0, -1, 0, true}, {100, 5000, 0, true}, {29000, -1, 0, false},
        {0, -1, 4096, false}, {10, 20000, -1, true}, {30000, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.length << " " << c.chunk);
        JobWatcher watcher;
        OMMethodLink<JobWatcher> link(&watcher, &JobWatcher::jobEnded, 0);
        auto* job = new OMFileCopier(path.c_str(), nullptr, &link, c.offset, c.length, 0, c.start);
        ASSERT_FALSE(job->hasError());
        if (c.chunk)
            job->setChunkSize(c.chunk);
        // The job must not be touched after this call, as its last step deletes it. Jobs made with
        // start set to false have to finish this way too.
        stepToEnd(job);
        // For offset 29000 and length -1 this gives 30000 - 29000 = 1000 bytes.
        const int32_t expected = c.length == -1 ? 30000 - c.offset : c.length;
        EXPECT_EQ(watcher.ended, 1);
        EXPECT_FALSE(watcher.failed);
        EXPECT_EQ(watcher.length, expected);
        EXPECT_EQ(watcher.data, std::vector<uint8_t>(bytes.begin() + c.offset,
                                                     bytes.begin() + c.offset + expected));
    }
}

TEST_F(OMCachedFileTest, JobsThatCannotStartReportAnErrorAtOnce) {
    const std::string path = folder_.write("short.bin", pattern(100));
    const std::string missing = folder_.winPath("missing.bin");
    struct Case { const char* source; int32_t offset, length; };
    const Case cases[] = {
        {missing.c_str(), 0, -1},
        {nullptr, 0, -1},
        // The rest of a file from past its end is an error, not a huge read.
        {path.c_str(), 101, -1},
        {path.c_str(), -1, 10},
        {path.c_str(), 0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.source ? c.source : "(null)") << " " << c.offset);
        JobWatcher watcher;
        OMMethodLink<JobWatcher> link(&watcher, &JobWatcher::jobEnded, 0);
        auto* job = new OMFileCopier(c.source, nullptr, &link, c.offset, c.length, 0, true);
        // The constructor finds the error itself. Such a job never enters the list, even though
        // start is true, so the count stays 0.
        EXPECT_TRUE(job->hasError());
        EXPECT_EQ(OMFileCopier::jobCount(), 0);
        // Running a failed job returns 0 at once and still calls the link exactly once, so an
        // owner waiting for the end always hears of it.
        EXPECT_EQ(job->runToEnd(), 0);
        EXPECT_EQ(watcher.ended, 1);
        EXPECT_TRUE(watcher.failed);
    }
}

TEST_F(OMCachedFileTest, ACopyThatFailsMidwayDeletesItsPartialDestination) {
    // Asking for more bytes than the file has makes the third read fail.
    const std::string source = folder_.write("src.bin", pattern(10000));
    const std::string destination = folder_.winPath("dst.bin");
    JobWatcher watcher;
    OMMethodLink<JobWatcher> link(&watcher, &JobWatcher::jobEnded, 0);
    // The file has 10000 bytes and 20000 are asked for. Two chunks of 4096 succeed and make 8192;
    // the third finds only 1808 bytes left and fails.
    auto* job = new OMFileCopier(source.c_str(), destination.c_str(), &link, 0, 20000, 0, true);
    ASSERT_FALSE(job->hasError());
    job->setChunkSize(4096);
    // Remembers that a partial file was really there. Without it the last check would also pass if
    // the destination had never been created.
    uintmax_t largestPartial = 0;
    for (;;) {
        // The state is read once per turn because the worker may change it at any moment. Both
        // tests below must judge the same value, or a kWritten could slip by unmeasured.
        const int32_t state = job->getState();
        if (state == OMFileCopier::kWritten)
            largestPartial = std::max(largestPartial, std::filesystem::file_size(folder_.hostPath("dst.bin")));
        if (workerBusy(state))
            continue;
        if (job->stepOnce())
            break;
    }
    EXPECT_EQ(watcher.ended, 1);
    EXPECT_TRUE(watcher.failed);
    EXPECT_GE(largestPartial, 4096u);
    EXPECT_FALSE(folder_.exists("dst.bin"));
}

TEST_F(OMCachedFileTest, ACopyThatCannotOpenItsSourceLeavesAnExistingDestinationAlone) {
    const auto kept = pattern(50);
    const std::string destination = folder_.write("keep.bin", kept);
    const std::string missing = folder_.winPath("missing.bin");
    // The job has no link, which is allowed. The destination may be created or emptied only after
    // the source has been opened, otherwise this failure would cost the user the old file.
    auto* job = new OMFileCopier(missing.c_str(), destination.c_str(), nullptr, 0, -1, 0, true);
    EXPECT_EQ(job->runToEnd(), 0);
    EXPECT_EQ(folder_.read("keep.bin"), kept);
    EXPECT_EQ(OMCachedFile::open(missing.c_str(), destination.c_str()), nullptr);
    EXPECT_EQ(folder_.read("keep.bin"), kept);
}

TEST_F(OMCachedFileTest, ACopyJobRunToEndCopiesTheRequestedBytes) {
    const auto bytes = pattern(200000);
    const std::string source = folder_.write("big.bin", bytes);
    struct Case { int32_t offset, length; };
    // Offset 200000 is the end of the file, so the last case copies nothing and must leave an
    // empty out.bin where the case before left 131075 bytes.
    for (const Case c : {Case{0, -1}, Case{70000, -1}, Case{5, 65536 * 2 + 3}, Case{200000, -1}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.length);
        // The string made by winPath lives only until the end of this statement, so the job cannot
        // lean on that pointer once its constructor has returned.
        auto* job = new OMFileCopier(source.c_str(), folder_.winPath("out.bin").c_str(), nullptr, c.offset,
                                     c.length, 0, false);
        EXPECT_EQ(job->runToEnd(), 1);
        const int32_t expected = c.length == -1 ? 200000 - c.offset : c.length;
        EXPECT_EQ(folder_.read("out.bin"), std::vector<uint8_t>(bytes.begin() + c.offset,
                                                        bytes.begin() + c.offset + expected));
    }
}

TEST_F(OMCachedFileTest, TheIdleStepRunsJobsInPriorityOrder) {
    const auto bytes = pattern(20000);
    const std::string path = folder_.write("idle.bin", bytes);
    std::vector<int> order;
    struct Tagged {
        std::vector<int>* order;
        int tag;
        void ended(OMLinkArgument) { order->push_back(tag); }
    };
    Tagged a{&order, 1}, b{&order, 2}, c{&order, 3};
    OMMethodLink<Tagged> la(&a, &Tagged::ended, 0), lb(&b, &Tagged::ended, 0), lc(&c, &Tagged::ended, 0);
    // Priorities are 5, 0 and 5. The lower number goes first and equal ones keep their order of
    // creation, which gives the tags 2, 1, 3.
    auto* first = new OMFileCopier(path.c_str(), nullptr, &la, 0, -1, 5, false);
    new OMFileCopier(path.c_str(), nullptr, &lb, 0, -1, 0, false);
    new OMFileCopier(path.c_str(), nullptr, &lc, 0, -1, 5, false);
    // Tag 1 now needs 20 chunks for its 20000 bytes, yet must still end before tag 3: a slow job
    // isn't overtaken by a later one of the same priority.
    first->setChunkSize(1000);
    EXPECT_EQ(OMFileCopier::jobCount(), 3);
    // The jobs were made with start set to false, so the idle steps alone set them going. If the
    // guard runs out, the order comes out incomplete and the check below fails.
    for (long guard = 0; OMFileCopier::jobCount() > 0 && guard < 10000000; ++guard)
        OMFileCopier::idleStep();
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

TEST_F(OMCachedFileTest, AnAbortedCopyFailsAndLeavesNoPartialFile) {
    const std::string source = folder_.write("abort.bin", pattern(50000));
    JobWatcher watcher;
    OMMethodLink<JobWatcher> link(&watcher, &JobWatcher::jobEnded, 0);
    auto* job = new OMFileCopier(source.c_str(), folder_.winPath("aborted.bin").c_str(), &link, 0, -1, 0, true);
    job->setChunkSize(1000);
    // Steps until the first chunk of 1000 bytes is on disk. Stepping is skipped while the worker
    // acts, so kWritten is seen here before another step moves past it; kStopped would mean that
    // the job ended too early.
    for (int32_t state; (state = job->getState()) != OMFileCopier::kWritten;) {
        ASSERT_NE(state, OMFileCopier::kStopped);
        if (!workerBusy(state))
            job->step();
    }
    ASSERT_TRUE(folder_.exists("aborted.bin"));
    // Aborting marks the job as failed but neither completes nor deletes it, so the test still
    // owns it and deletes it. By the time the delete returns, the link has been called once and
    // the partial file is gone.
    job->abort();
    EXPECT_TRUE(job->hasError());
    EXPECT_FALSE(job->isDone());
    delete job;
    EXPECT_EQ(watcher.ended, 1);
    EXPECT_TRUE(watcher.failed);
    EXPECT_FALSE(folder_.exists("aborted.bin"));
}
