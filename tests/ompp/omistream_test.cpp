// Input streams: file streams (disk and named files), memory streams, whole
// and block mode, seeking, closing and cloning.
#include "omistream.h"

#include "omcachedfile.h"
#include "omsearch.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using restest::drain;
using restest::pattern;

namespace {

// The search path and the file kept open by the stream module are shared by the whole process.
// Both are reset around each test so that no result depends on the test before it.
class OMIStreamTest : public testing::Test {
protected:
    void SetUp() override { OMSearchPath::clear(); }
    void TearDown() override {
        // Runs before folder_ is destroyed, so the module no longer holds a file in the folder
        // when it is removed.
        OMIStreamFile::closeCachedFile();
        OMSearchPath::clear();
    }

    restest::Folder folder_;
};

} // namespace

TEST_F(OMIStreamTest, WholeFileArrivesInOneDeliveryThenNothing) {
    const auto bytes = pattern(10000);
    OMIStreamFile stream(folder_.write("a.bin", bytes).c_str());
    EXPECT_STREQ(stream.className(), "OMIStreamFile");
    EXPECT_EQ(stream.getLength(), 10000);
    // The constructor finds out the length but does not open the stream. The first delivery does
    // that, and reaching the end does not close it again.
    EXPECT_FALSE(stream.isOpen());
    std::vector<uint8_t> got;
    // drain delivers until it gets 0, returns the size of each delivery including that 0, and
    // appends the bytes to the vector.
    EXPECT_EQ(drain(stream, &got), (std::vector<int32_t>{10000, 0}));
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(stream.isOpen());
}

TEST_F(OMIStreamTest, BlocksOfAStreamFollowTheBufferSize) {
    // Size 0 stands for the default of 4096, so 10000 bytes come as 4096 + 4096 + 1808. With 5000
    // the file divides evenly and the end follows the second full block at once. An empty file
    // ends on its first delivery.
    struct Case { int32_t size; int32_t length; std::vector<int32_t> blocks; };
    const Case cases[] = {
        {4096, 10000, {4096, 4096, 1808, 0}},
        {0, 10000, {4096, 4096, 1808, 0}},
        {5000, 10000, {5000, 5000, 0}},
        {4096, 0, {0}},
        {1, 3, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " length " << c.length);
        const auto bytes = pattern(static_cast<size_t>(c.length));
        OMIStreamFile stream(folder_.write("b.bin", bytes).c_str(), c.size);
        std::vector<uint8_t> got;
        EXPECT_EQ(drain(stream, &got), c.blocks);
        EXPECT_EQ(got, bytes);
        // The end is lasting: asking again gives 0 once more.
        EXPECT_EQ(stream.deliver(), 0);
    }
}

TEST_F(OMIStreamTest, SeekClampsAndTheNextDeliveryStartsThere) {
    const auto bytes = pattern(10000);
    const std::string path = folder_.write("c.bin", bytes);
    struct Case { int32_t to; int32_t start; };
    const Case cases[] = {{-5, 0}, {0, 0}, {1234, 1234}, {9999, 9999}, {10000, 10000}, {20000, 10000}};
    for (int32_t size : {-1, 4096}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "size " << size << " seek " << c.to);
            OMIStreamFile stream(path.c_str(), size);
            // One delivery first, so that the seek acts on an open stream that already holds data.
            stream.deliver();
            stream.seek(c.to);
            // A seek drops the current data but keeps the stream open. Callers have to deliver
            // again before they read.
            EXPECT_EQ(stream.getData(), nullptr);
            EXPECT_TRUE(stream.isOpen());
            std::vector<uint8_t> got;
            drain(stream, &got);
            EXPECT_EQ(got, std::vector<uint8_t>(bytes.begin() + c.start, bytes.end()));
        }
    }
}

TEST_F(OMIStreamTest, AWholeReadIntoAShortCallerBufferDeliversOnlyWhatFits) {
    const auto bytes = pattern(10000);
    // The last 16 bytes are a guard beyond the capacity given to the stream. They must still hold
    // 0xEE after the read.
    std::vector<uint8_t> buffer(3000 + 16, 0xEE);
    OMIStreamFile stream(folder_.write("d.bin", bytes).c_str(), -1, buffer.data(), 3000);
    // The length remains that of the file, even though the buffer can take just 3000 bytes of it.
    EXPECT_EQ(stream.getLength(), 10000);
    EXPECT_EQ(stream.deliver(), 3000);
    EXPECT_EQ(stream.getData(), buffer.data());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 3000, bytes.begin()));
    EXPECT_EQ(std::count(buffer.begin() + 3000, buffer.end(), 0xEE), 16);
    EXPECT_EQ(stream.deliver(), 0);

    // From a position inside what was read, the rest of the buffer.
    stream.seek(1000);
    // A whole stream reads once and then serves from its buffer: 3000 - 1000 = 2000 bytes remain,
    // and the data pointer points into the middle of the buffer.
    EXPECT_EQ(stream.deliver(), 2000);
    EXPECT_EQ(stream.getData(), buffer.data() + 1000);
    // Past it, nothing.
    stream.seek(5000);
    EXPECT_EQ(stream.deliver(), 0);
}

TEST_F(OMIStreamTest, ACallerBlockBufferIsFilledNoFurtherThanItsCapacity) {
    const auto bytes = pattern(1000);
    std::vector<uint8_t> buffer(300 + 8, 0xEE);
    // The block size of 512 exceeds the buffer's 300 bytes, so the capacity sets the block: 3 *
    // 300 + 100 = 1000.
    OMIStreamFile stream(folder_.write("e.bin", bytes).c_str(), 512, buffer.data(), 300);
    std::vector<uint8_t> got;
    EXPECT_EQ(drain(stream, &got), (std::vector<int32_t>{300, 300, 300, 100, 0}));
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(std::count(buffer.begin() + 300, buffer.end(), 0xEE), 8);

    // A whole caller buffer large enough takes the whole file.
    std::vector<uint8_t> large(2000);
    OMIStreamFile whole(folder_.winPath("e.bin").c_str(), -1, large.data(), 2000);
    EXPECT_EQ(whole.deliver(), 1000);
    EXPECT_EQ(whole.getData(), large.data());
}

TEST_F(OMIStreamTest, UnusableArgumentsAndMissingFilesGiveEmptyStreams) {
    const std::string present = folder_.write("f.bin", pattern(10));
    const std::string missing = folder_.winPath("missing.bin");
    struct Case { const char* name; int32_t size; };
    // Size -2 is refused even for a file that exists, since -1 is the one negative size with a
    // meaning. The other rows have no usable name or no file.
    const Case cases[] = {{nullptr, -1}, {"", -1}, {present.c_str(), -2}, {missing.c_str(), -1},
                          {missing.c_str(), 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.name ? c.name : "(null)") << " size " << c.size);
        OMIStreamFile stream(c.name, c.size);
        EXPECT_EQ(stream.getLength(), 0);
        EXPECT_EQ(stream.deliver(), 0);
        EXPECT_EQ(stream.deliver(), 0);
        // Even an empty stream can be cloned, and the clone is just as empty.
        std::unique_ptr<OMIStream> copy(stream.clone());
        EXPECT_EQ(copy->deliver(), 0);
    }
}

TEST_F(OMIStreamTest, AFileRemovedBeforeTheFirstDeliveryDeliversNothing) {
    const std::string path = folder_.write("g.bin", pattern(100));
    OMIStreamFile stream(path.c_str(), 4096);
    // Without this call the module's open file would still serve the first delivery, as a later
    // test shows.
    OMIStreamFile::closeCachedFile();
    folder_.remove("g.bin");
    // The length was recorded at construction and does not follow the disk, so a positive length
    // does not promise any data.
    EXPECT_EQ(stream.getLength(), 100);
    EXPECT_EQ(stream.deliver(), 0);
}

TEST_F(OMIStreamTest, SetBufferSizeOnAnOpenBlockStreamTakesEffectAtTheNextBlock) {
    const auto bytes = pattern(10000);
    OMIStreamFile stream(folder_.write("h.bin", bytes).c_str(), 1000);
    std::vector<uint8_t> got;
    ASSERT_EQ(stream.deliver(), 1000);
    // The block is copied before setBufferSize, which discards it.
    got.insert(got.end(), stream.getData(), stream.getData() + 1000);
    stream.setBufferSize(0, nullptr);
    EXPECT_EQ(stream.getData(), nullptr);
    // Reading continues at 1000 with the default block size: 4096 + 4096 + 808 = 9000 bytes.
    EXPECT_EQ(drain(stream, &got), (std::vector<int32_t>{4096, 4096, 808, 0}));
    EXPECT_EQ(got, bytes);

    // An open whole stream keeps its mode; an open block stream does not
    // turn whole.
    OMIStreamFile whole(folder_.winPath("h.bin").c_str());
    whole.deliver();
    whole.setBufferSize(100, nullptr);
    // After rewinding, the full 10000 bytes come at once, so the requested block size of 100 had
    // no effect.
    whole.seek(0);
    EXPECT_EQ(whole.deliver(), 10000);
    OMIStreamFile blocks(folder_.winPath("h.bin").c_str(), 100);
    blocks.deliver();
    blocks.setBufferSize(-1, nullptr);
    EXPECT_EQ(blocks.deliver(), 100);
}

TEST_F(OMIStreamTest, CloseRewindsAndTheNextDeliveryReopens) {
    const auto bytes = pattern(5000);
    for (int32_t size : {-1, 4096}) {
        OMIStreamFile stream(folder_.write("i.bin", bytes).c_str(), size);
        drain(stream);
        // Unlike a seek, close also ends the open state. Position and data are reset, so the next
        // drain opens the file again and starts at byte 0.
        stream.close();
        EXPECT_FALSE(stream.isOpen());
        EXPECT_EQ(stream.getPosition(), 0);
        EXPECT_EQ(stream.getData(), nullptr);
        std::vector<uint8_t> got;
        drain(stream, &got);
        EXPECT_EQ(got, bytes);
    }
}

TEST_F(OMIStreamTest, AFileStreamResolvesABareNameThroughTheSearchPath) {
    const auto bytes = pattern(64);
    folder_.write("Found.RSC", bytes);
    OMSearchPath::addDirectory(folder_.winFolder().c_str(), false);
    OMIStreamFile stream("found.rsc");
    // The name stays as the caller gave it, although the file found in the search directory is
    // spelled differently.
    EXPECT_STREQ(stream.getFileName(), "found.rsc");
    std::vector<uint8_t> got;
    drain(stream, &got);
    EXPECT_EQ(got, bytes);
}

TEST_F(OMIStreamTest, ACloneCopiesTheStateAndTheCurrentBlock) {
    const auto bytes = pattern(10000);
    const std::string path = folder_.write("j.bin", bytes);

    // Not yet open: same length and position, opens on its own.
    OMIStreamFile closed(path.c_str(), 4096);
    // The seek happens before the stream has been opened. The position is kept, and the clone
    // starts there too.
    closed.seek(5000);
    std::unique_ptr<OMIStream> fromClosed(closed.clone());
    EXPECT_STREQ(fromClosed->className(), "OMIStreamFile");
    EXPECT_EQ(fromClosed->getLength(), 10000);
    EXPECT_FALSE(fromClosed->isOpen());
    EXPECT_EQ(fromClosed->deliver(), 4096);
    EXPECT_EQ(std::memcmp(fromClosed->getData(), bytes.data() + 5000, 4096), 0);

    // Open in block mode: the clone holds the same block and goes on alike.
    OMIStreamFile blocks(path.c_str(), 4096);
    blocks.deliver();
    // The second delivery leaves bytes 4096 to 8191 as the current block, so a clone that started
    // from the beginning would be noticed.
    blocks.deliver();
    std::unique_ptr<OMIStream> fromBlocks(blocks.clone());
    ASSERT_NE(fromBlocks->getData(), nullptr);
    EXPECT_NE(fromBlocks->getData(), blocks.getData());
    EXPECT_EQ(std::memcmp(fromBlocks->getData(), bytes.data() + 4096, 4096), 0);
    EXPECT_EQ(fromBlocks->getPosition(), blocks.getPosition());
    // Both sides deliver the remaining 1808 bytes. With a shared position, one of the two would
    // already be at the end and return 0.
    EXPECT_EQ(fromBlocks->deliver(), blocks.deliver());

    // Open whole: the clone holds the same bytes in its own buffer.
    OMIStreamFile whole(path.c_str());
    whole.seek(100);
    whole.deliver();
    std::unique_ptr<OMIStream> fromWhole(whole.clone());
    EXPECT_EQ(std::memcmp(fromWhole->getData(), bytes.data() + 100, 9900), 0);
    // The clone also copies that the block has been handed out, so it has nothing more to deliver
    // until a seek.
    EXPECT_EQ(fromWhole->deliver(), 0);
}

TEST_F(OMIStreamTest, TheShareCountTravelsWithCopiesOnly) {
    OMIStreamFile stream(folder_.write("k.bin", pattern(10)).c_str());
    EXPECT_EQ(stream.shareCount, 0);
    stream.shareCount = 3;
    std::unique_ptr<OMIStream> copy(stream.clone());
    // clone copies the count as it stands. It does not raise it on either stream.
    EXPECT_EQ(copy->shareCount, 3);
}

TEST_F(OMIStreamTest, AHeldNamedFileIsReadFromMemoryAfterTheDiskFileIsGone) {
    const auto bytes = pattern(10000);
    const std::string path = folder_.write("held.rsc", bytes);
    // Opening a named file loads it into memory, so removing it from the disk afterwards does no
    // harm to its readers.
    ASSERT_NE(OMCachedFile::open(path.c_str()), nullptr);
    folder_.remove("held.rsc");

    // Any case of the name, any requested mode: one whole block of memory.
    auto stream = std::make_unique<OMIStreamFile>(folder_.winPath("HELD.RSC").c_str(), 4096);
    OMCachedFile* entry = OMCachedFile::find(path.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(stream->readsMemory());
    EXPECT_TRUE(stream->isOpen());
    EXPECT_TRUE(stream->isWhole());
    EXPECT_EQ(stream->getLength(), 10000);
    // The stream points directly at the entry's memory and has no copy. The entry therefore has to
    // live as long as a stream uses it, which the user count ensures.
    EXPECT_EQ(stream->getData(), entry->getData());
    EXPECT_EQ(entry->getStreamUsers(), 1);
    {
        // A clone made before the first delivery starts from the beginning.
        std::unique_ptr<OMIStream> fresh(stream->clone());
        // The inner scope ends this clone at once, so it no longer counts as a user when the count
        // is checked below.
        EXPECT_EQ(fresh->deliver(), 10000);
    }
    std::vector<uint8_t> got;
    EXPECT_EQ(drain(*stream, &got), (std::vector<int32_t>{10000, 0}));
    EXPECT_EQ(got, bytes);

    // close keeps it open over the same memory.
    stream->close();
    EXPECT_TRUE(stream->isOpen());
    stream->seek(9000);
    EXPECT_EQ(stream->deliver(), 1000);
    EXPECT_EQ(stream->getData(), entry->getData() + 9000);

    // A clone reads the same memory and counts as a user too.
    std::unique_ptr<OMIStream> copy(stream->clone());
    // One for the original and one for the clone. Each stream takes its own count off when it is
    // destroyed.
    EXPECT_EQ(entry->getStreamUsers(), 2);
    EXPECT_EQ(copy->getData(), stream->getData());
    EXPECT_EQ(copy->deliver(), 0);
    copy->seek(0);
    EXPECT_EQ(copy->deliver(), 10000);

    // The entry outlives its last close while streams read it.
    OMCachedFile::close(path.c_str());
    EXPECT_EQ(OMCachedFile::find(path.c_str()), entry);
    copy.reset();
    stream.reset();
    EXPECT_EQ(entry->getStreamUsers(), 0);
    OMCachedFile::close(path.c_str());
    EXPECT_EQ(OMCachedFile::find(path.c_str()), nullptr);
}

TEST_F(OMIStreamTest, TheCachedOpenFileServesTheFirstDeliveryUntilTheModuleClosesIt) {
    const auto bytes = pattern(300);
    const std::string path = folder_.write("l.bin", bytes);
    // Constructing the stream leaves the file open in the module, and the first delivery uses that
    // open file. Removing the name from the disk in between therefore loses nothing.
    OMIStreamFile kept(path.c_str());
    folder_.remove("l.bin");
    std::vector<uint8_t> got;
    drain(kept, &got);
    EXPECT_EQ(got, bytes);

    folder_.write("l.bin", bytes);
    OMIStreamFile dropped(path.c_str());
    // With the cached file closed, the first delivery has to open the file by name, which fails
    // once it is removed.
    OMIStreamFile::closeCachedFile();
    folder_.remove("l.bin");
    EXPECT_EQ(dropped.deliver(), 0);
}

TEST_F(OMIStreamTest, AMemoryStreamDeliversItsBlockOnceUntilCloseOrSeek) {
    const auto bytes = pattern(100);
    OMIStreamMem stream(100, bytes.data());
    EXPECT_STREQ(stream.className(), "OMIStreamMem");
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.getLength(), 100);
    EXPECT_EQ(stream.deliver(), 100);
    // The data is the caller's own block, not a copy, so that block must outlive the stream and
    // its clones.
    EXPECT_EQ(stream.getData(), bytes.data());
    EXPECT_EQ(stream.deliver(), 0);
    // Closing a memory stream rewinds it, and the full block can be delivered again.
    stream.close();
    EXPECT_EQ(stream.deliver(), 100);
    stream.seek(40);
    EXPECT_EQ(stream.deliver(), 60);
    EXPECT_EQ(stream.getData(), bytes.data() + 40);
    EXPECT_EQ(stream.deliver(), 0);

    std::unique_ptr<OMIStream> copy(stream.clone());
    EXPECT_STREQ(copy->className(), "OMIStreamMem");
    // The clone takes over position and delivery state: it points at byte 40 and has nothing left
    // to deliver, but a seek to 0 gives it the full 100 bytes.
    EXPECT_EQ(copy->getData(), bytes.data() + 40);
    EXPECT_EQ(copy->deliver(), 0);
    copy->seek(0);
    EXPECT_EQ(copy->deliver(), 100);

    // A negative size has no special meaning for memory streams, not even -1, which selects whole
    // mode for files. It gives an empty stream although the pointer is valid.
    for (int32_t size : {-1, -2}) {
        OMIStreamMem bad(size, bytes.data());
        EXPECT_EQ(bad.getLength(), 0);
        EXPECT_EQ(bad.deliver(), 0);
    }
    OMIStreamMem empty(0, nullptr);
    EXPECT_EQ(empty.deliver(), 0);
}
