// Container files by name and the container stream: cache records, finding
// and listing through the search path, the named file registry's memory,
// whole and block reads, damaged files.
#include "omdll16.h"

#include "omcachedfile.h"
#include "omsearch.h"
#include "rescontainers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using restest::buildContainer;
using restest::bytesOf;
using restest::drain;
using restest::pattern;

namespace {

// Longer than two blocks of 4096, so block reads end with a short one, and a multiple of 16, so
// its length in the container includes no padding.
const std::vector<uint8_t> kBig = pattern(10000);

std::vector<tools::ContainerResource> resources() {
    return {{"ASEQ", 100, "", kBig}, {"WAVE", 5, "", bytesOf("wave five")}, {"snd ", 3, "", bytesOf("click")}};
}

// The search path and the cache records are static state, so TearDown clears both for the next
// test. folder_ is a member and goes only after TearDown has closed the files.
class OMIStreamDLL16Test : public testing::Test {
protected:
    void SetUp() override {
        OMSearchPath::clear();
        OMSearchPath::addDirectory(folder_.winFolder().c_str(), false);
    }
    void TearDown() override {
        OMIStreamDLL16::closeAllFiles();
        OMSearchPath::clear();
    }

    restest::Folder folder_;
};

} // namespace

TEST_F(OMIStreamDLL16Test, FindsAndListsThroughTheSearchPath) {
    folder_.write("a.rsc", buildContainer(resources()));
    const auto wave = OMIStreamDLL16::findResource(5, "WAVE", "a.rsc");
    ASSERT_TRUE(wave.found);
    // The container counts lengths in units of 16 here, so the 9 bytes of "wave five" are reported
    // as 16.
    EXPECT_EQ(wave.length, 16);
    EXPECT_EQ(OMIStreamDLL16::listTypes("A.RSC"), (std::vector<std::string>{"ASEQ", "WAVE", "snd "}));
    EXPECT_EQ(OMIStreamDLL16::listIds("a.rsc", "snd "), (std::vector<uint16_t>{3}));

    for (auto [id, type, file] : {std::tuple{5, "WAVE", "missing.rsc"}, {6, "WAVE", "a.rsc"}, {5, "", "a.rsc"},
                                  {5, "WAVE", ""}}) {
        EXPECT_FALSE(OMIStreamDLL16::findResource(id, type, file).found) << id << type << file;
    }
    EXPECT_FALSE(OMIStreamDLL16::findResource(5, nullptr, "a.rsc").found);
    EXPECT_TRUE(OMIStreamDLL16::listTypes("missing.rsc").empty());
    EXPECT_TRUE(OMIStreamDLL16::listTypes(nullptr).empty());
}

// Names that differ only in case share one record and its use count. After the last close a lookup
// needs the disk again, and with the file removed it fails.
TEST_F(OMIStreamDLL16Test, CacheRecordLivesUntilItsLastClose) {
    folder_.write("a.rsc", buildContainer(resources()));
    OMIStreamDLL16::openFile("a.rsc", false);
    OMIStreamDLL16::openFile("A.rsc", true);
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("a.rsc"), 2);
    OMIStreamDLL16::closeFile("a.rsc");
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("a.rsc"), 1);

    // The record keeps what it parsed: the file may go.
    folder_.remove("a.rsc");
    EXPECT_TRUE(OMIStreamDLL16::findResource(5, "WAVE", "a.rsc").found);
    OMIStreamDLL16::closeFile("a.rsc");
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("a.rsc"), 0);
    EXPECT_FALSE(OMIStreamDLL16::findResource(5, "WAVE", "a.rsc").found);
    OMIStreamDLL16::closeFile("a.rsc");  // nothing left to close
}

// A failed parse is kept like a good one: the record goes on listing no types although the file on
// disk is whole again, until reloadFile reads it anew. Reloading leaves the use count alone.
TEST_F(OMIStreamDLL16Test, ReloadReadsTheFileAgain) {
    auto damaged = buildContainer(resources());
    damaged[0] = 'X';
    folder_.write("a.rsc", damaged);
    OMIStreamDLL16::openFile("a.rsc", true);
    EXPECT_TRUE(OMIStreamDLL16::listTypes("a.rsc").empty());

    folder_.write("a.rsc", buildContainer(resources()));
    EXPECT_TRUE(OMIStreamDLL16::listTypes("a.rsc").empty());  // still the parsed blocks
    OMIStreamDLL16::reloadFile("a.rsc");
    EXPECT_EQ(OMIStreamDLL16::listTypes("a.rsc").size(), 3u);
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("a.rsc"), 1);
}

// Unlike a damaged file, a missing one leaves no parsed result behind, so a file that appears
// later is found without a reload.
TEST_F(OMIStreamDLL16Test, AMissingFileIsTriedAgainAtTheNextCall) {
    OMIStreamDLL16::openFile("late.rsc", true);
    EXPECT_FALSE(OMIStreamDLL16::findResource(5, "WAVE", "late.rsc").found);
    folder_.write("late.rsc", buildContainer(resources()));
    EXPECT_TRUE(OMIStreamDLL16::findResource(5, "WAVE", "late.rsc").found);
}

// drain collects what each deliver returns, up to and including the final 0. After a seek to 9990
// the whole read gives the remaining 10 bytes, and after close the stream starts again from the
// beginning.
TEST_F(OMIStreamDLL16Test, WholeStreamDeliversTheResourceOnce) {
    folder_.write("a.rsc", buildContainer(resources()));
    OMIStreamDLL16 stream(100, "ASEQ", "a.rsc");
    EXPECT_STREQ(stream.className(), "OMIStreamDLL16");
    EXPECT_EQ(stream.getLength(), 10000);
    std::vector<uint8_t> got;
    EXPECT_EQ(drain(stream, &got), (std::vector<int32_t>{10000, 0}));
    EXPECT_EQ(got, kBig);

    stream.seek(9990);
    got.clear();
    EXPECT_EQ(drain(stream, &got), (std::vector<int32_t>{10, 0}));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), kBig.end() - 10));
    stream.close();
    EXPECT_EQ(drain(stream), (std::vector<int32_t>{10000, 0}));
}

// A size of 0 selects blocks of 4096, so 10000 bytes arrive as 4096 + 4096 + 1808.
TEST_F(OMIStreamDLL16Test, BlockStreamDeliversBlocksOfTheBufferSize) {
    folder_.write("a.rsc", buildContainer(resources()));
    OMIStreamDLL16 stream(100, "ASEQ", "a.rsc", 0);
    std::vector<uint8_t> got;
    EXPECT_EQ(drain(stream, &got), (std::vector<int32_t>{4096, 4096, 1808, 0}));
    EXPECT_EQ(got, kBig);

    // A clone of an open stream holds the same current block.
    stream.seek(5000);
    ASSERT_EQ(stream.deliver(), 4096);
    std::unique_ptr<OMIStream> copy(stream.clone());
    ASSERT_NE(copy->getData(), nullptr);
    EXPECT_EQ(copy->getData()[0], kBig[5000]);
    // The clone carries the position on as well: 5000 + 4096 = 9096, which leaves 904 bytes.
    EXPECT_EQ(copy->deliver(), 904);
}

TEST_F(OMIStreamDLL16Test, WholeReadIntoACallerBufferStopsAtItsCapacity) {
    folder_.write("a.rsc", buildContainer(resources()));
    std::vector<uint8_t> buffer(100, 0xEE);
    // The buffer has 100 bytes but the stream is told 60, so the untouched 0xEE at index 60 shows
    // that it keeps to the stated capacity.
    OMIStreamDLL16 stream(100, "ASEQ", "a.rsc", -1, buffer.data(), 60);
    EXPECT_EQ(stream.deliver(), 60);
    EXPECT_EQ(stream.getData(), buffer.data());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 60, kBig.begin()));
    EXPECT_EQ(buffer[60], 0xEE);
}

TEST_F(OMIStreamDLL16Test, UnusableArgumentsGiveAnEmptyStream) {
    folder_.write("a.rsc", buildContainer(resources()));
    struct Case {
        int32_t id;
        const char* type;
        const char* file;
        int32_t size;
    };
    // In the last row 0x8005 is 5 with the high bit set, the bit that NE resource tables use to
    // mark numeric ids; it must not pass for 5.
    const Case cases[] = {
        {0, "WAVE", "a.rsc", -1}, {5, nullptr, "a.rsc", -1}, {5, "", "a.rsc", -1}, {5, "WAVE", nullptr, -1},
        {5, "WAVE", "", -1},      {5, "WAVE", "a.rsc", -2},  {9, "WAVE", "a.rsc", -1}, {5, "WAVE", "none.rsc", 0},
        {0x8005, "WAVE", "a.rsc", -1},
    };
    for (const Case& c : cases) {
        OMIStreamDLL16 stream(c.id, c.type, c.file, c.size);
        EXPECT_EQ(stream.getLength(), 0) << c.id << " " << (c.type ? c.type : "null");
        EXPECT_EQ(stream.deliver(), 0);
        std::unique_ptr<OMIStream> copy(stream.clone());
        EXPECT_EQ(copy->deliver(), 0);
    }
}

// A file held by the named registry is read from its memory, even with the disk file gone. The
// stream hands out pointers into that memory, so the entry counts the streams using it, clones
// included.
TEST_F(OMIStreamDLL16Test, NamedFileMemoryServesAfterTheDiskFileIsGone) {
    folder_.write("mem.rsc", buildContainer(resources()));
    OMCachedFile* entry = OMCachedFile::open("mem.rsc");
    ASSERT_NE(entry, nullptr);
    folder_.remove("mem.rsc");

    // Nothing is opened for the registry's file: no cache record is made.
    OMIStreamDLL16::openFile("mem.rsc", true);
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("mem.rsc"), 0);
    EXPECT_EQ(OMIStreamDLL16::listTypes("mem.rsc").size(), 3u);

    {
        // A size of 0 asks for blocks, but a memory source needs no block buffer, so the stream
        // counts as whole and delivers all 16 bytes at once.
        OMIStreamDLL16 stream(5, "WAVE", "mem.rsc", 0);
        EXPECT_TRUE(stream.readsMemory());
        EXPECT_TRUE(stream.isWhole());
        EXPECT_EQ(entry->getStreamUsers(), 1);
        ASSERT_EQ(stream.deliver(), 16);
        EXPECT_EQ(stream.getData(), entry->getData() + stream.getFileOffset());
        EXPECT_EQ(std::string(stream.getData(), stream.getData() + 9), "wave five");
        EXPECT_EQ(stream.deliver(), 0);

        std::unique_ptr<OMIStream> copy(stream.clone());
        EXPECT_EQ(entry->getStreamUsers(), 2);
        // The clone was taken at the end of the data, so it has to go back before it can deliver.
        copy->seek(0);
        EXPECT_EQ(copy->deliver(), 16);
    }
    EXPECT_EQ(entry->getStreamUsers(), 0);
    // TearDown does not close registry entries, so the test closes its own.
    OMCachedFile::close("mem.rsc");
}

TEST_F(OMIStreamDLL16Test, DamagedFilesHaveNoResources) {
    const auto good = buildContainer(resources());
    const auto layout = restest::layoutOf(good);
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&, const restest::Layout&);
    };
    // Offset 24 holds the MZ header's relocation table offset, which is at least 64 when a new
    // header follows. Offset 62 is the upper half of the 32-bit new header offset at 60, so 0x7FFF
    // there points almost 2 GB into the file.
    const Case cases[] = {
        {"no NE", [](auto& b, auto& l) { b[l.neOffset] = 'L'; }},
        {"relocation table offset below 64", [](auto& b, auto&) { restest::put16(b, 24, 0x20); }},
        {"truncated resource table", [](auto& b, auto& l) { b.resize(l.tableOffset + 12); }},
        {"new header offset past the end", [](auto& b, auto&) { restest::put16(b, 62, 0x7FFF); }},
    };
    for (const Case& c : cases) {
        // A fresh copy each round keeps the damages apart. The file name can be reused because no
        // openFile call holds a record with an earlier parse.
        auto bytes = good;
        c.damage(bytes, layout);
        folder_.write("bad.rsc", bytes);
        EXPECT_TRUE(OMIStreamDLL16::listTypes("bad.rsc").empty()) << c.what;
        EXPECT_TRUE(OMIStreamDLL16::listIds("bad.rsc", "WAVE").empty()) << c.what;
        OMIStreamDLL16 stream(5, "WAVE", "bad.rsc");
        EXPECT_EQ(stream.getLength(), 0) << c.what;
        EXPECT_EQ(stream.deliver(), 0) << c.what;
    }
}

// The 13 bytes are padded to 16 in the container, and cutting 3 leaves exactly the data. The
// length has to follow the bytes present, not the 16 of the table.
TEST_F(OMIStreamDLL16Test, AResourceCutByTheFileEndDeliversWhatIsThere) {
    auto bytes = buildContainer({{"WAVE", 5, "", bytesOf("0123456789ABC")}});
    bytes.resize(bytes.size() - 3);  // the padding of the last resource
    folder_.write("cut.rsc", bytes);
    OMIStreamDLL16 stream(5, "WAVE", "cut.rsc");
    EXPECT_EQ(stream.getLength(), 13);
    EXPECT_EQ(stream.deliver(), 13);
    EXPECT_EQ(std::string(stream.getData(), stream.getData() + 13), "0123456789ABC");
}
