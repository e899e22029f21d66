// NC1-packed ASEQ resources: the unpacked memory stream, its clones, and
// resources handed back as they are.
#include "Creative/expandedstream.h"

#include "tests/ompp/testfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A memory stream that reports its deletion.
class WatchedStream : public OMIStreamMem {
public:
    WatchedStream(const std::vector<uint8_t>& bytes, bool* deleted)
        : OMIStreamMem(static_cast<int32_t>(bytes.size()), bytes.data()), deleted_(deleted) {}
    // The flag is written through the caller's pointer, so the bool has to outlive the stream. It
    // lets a test tell whether loadASEQFromResource deleted its argument or handed it back.
    ~WatchedStream() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// Builds a packed resource: the signature 4E 43 31 1A, the unpacked size as four bytes with the
// low one first, eight zero bytes, the first output byte at offset 16 and the tokens from offset
// 17. A size of 1284 (0x504) is stored as 04 05 00 00. The size is written as given, so a case can
// make it disagree with what the tokens produce.
std::vector<uint8_t> packed(uint32_t unpackedSize, uint8_t first, const std::vector<uint8_t>& tokens) {
    std::vector<uint8_t> bytes = {0x4E, 0x43, 0x31, 0x1A,
                                  uint8_t(unpackedSize), uint8_t(unpackedSize >> 8),
                                  uint8_t(unpackedSize >> 16), uint8_t(unpackedSize >> 24),
                                  0, 0, 0, 0, 0, 0, 0, 0, first};
    bytes.resize(17 + tokens.size());
    std::copy(tokens.begin(), tokens.end(), bytes.begin() + 17);
    return bytes;
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Every byte a stream delivers in whole mode from its start.
std::vector<uint8_t> contents(OMIStream& stream) {
    stream.seek(0);
    // One call gives the count of bytes now behind getData. A count of 0 or less becomes an empty
    // vector, which is what the malformed cases compare with.
    const int32_t n = stream.deliver();
    if (n <= 0)
        return {};
    return std::vector<uint8_t>(stream.getData(), stream.getData() + n);
}

// 1280 bytes made of literal tokens after a first byte of 0, then a copy
// token from 1280 bytes back.
std::vector<uint8_t> farCopy() {
    std::vector<uint8_t> tokens;
    int produced = 1;
    while (produced < 1280) {
        // A literal token is a count below 0x80 followed by that many bytes, so 127 is the longest
        // run. The 1279 bytes after the first become ten runs of 127 and one of 9.
        const int n = std::min(127, 1280 - produced);
        tokens.push_back(uint8_t(n));
        for (int i = 0; i < n; ++i)
            tokens.push_back(uint8_t(produced + i));
        produced += n;
    }
    // The top bit of 0x85 marks a copy and its low seven bits are the high part of the distance: 5
    // * 256 + 0 = 1280. The last byte is the length, 4, so the copy starts at the very first byte
    // and brings the total to 1284.
    tokens.insert(tokens.end(), {0x85, 0x00, 0x04});
    return packed(1284, 0, tokens);
}

std::vector<uint8_t> farCopyResult() {
    std::vector<uint8_t> out(1284);
    for (int i = 0; i < 1280; ++i)
        out[i] = uint8_t(i);
    for (int i = 0; i < 4; ++i)
        out[1280 + i] = out[i];
    return out;
}

} // namespace

TEST(ExpandedResourceStream, AnUnpackedResourceComesBackAsTheVeryStream) {
    const auto plain = bytesOf("ASEQ plain data");
    bool deleted = false;
    auto* stream = new WatchedStream(plain, &deleted);
    OMIStream* result = loadASEQFromResource(stream);
    EXPECT_EQ(result, stream);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(contents(*result), plain);
    // The result is the watched stream itself, so this is its one deletion; the flag was still
    // false after the load.
    delete result;

    EXPECT_EQ(loadASEQFromResource(nullptr), nullptr);
    // A resource shorter than the signature is not packed.
    const auto shortData = bytesOf("NC");
    // These two bytes match the start of the signature, so the length has to be taken into account
    // as well as the bytes.
    OMIStreamMem* tiny = new OMIStreamMem(2, shortData.data());
    EXPECT_EQ(loadASEQFromResource(tiny), tiny);
    delete tiny;
}

// The caller of an unpacked resource reads it from its start, whole or in
// blocks, without seeking first.
TEST(ExpandedResourceStream, AnUnpackedResourceComesBackAtItsStart) {
    const std::vector<uint8_t> data = restest::pattern(1000);
    const restest::Folder folder;
    const std::string name = folder.write("plain.bin", data);
    // Block size -1 reads the file whole, and 100 splits the 1000 bytes into ten blocks. Nothing
    // seeks before the drain, so a position left behind by the signature check would show as bytes
    // missing at the front.
    for (int32_t blockSize : {-1, 100}) {
        SCOPED_TRACE(blockSize);
        OMIStream* result = loadASEQFromResource(new OMIStreamFile(name.c_str(), blockSize));
        ASSERT_NE(result, nullptr);
        EXPECT_STREQ(result->className(), "OMIStreamFile");
        std::vector<uint8_t> read;
        restest::drain(*result, &read);
        EXPECT_EQ(read, data);
        delete result;
    }
}

// The given stream is deleted either way; malformed packed data gives an
// empty memory stream.
TEST(ExpandedResourceStream, PackedResourcesAreUnpackedIntoAnOwnedMemoryStream) {
    struct Case { const char* what; std::vector<uint8_t> input; std::vector<uint8_t> output; };
    // In the first case 'A' and the run BCD give four bytes, then the copy of length 6 at distance
    // 1 repeats the D, for 1 + 3 + 6 = 10. Its source overlaps its target, so the bytes have to be
    // copied one after another in order.
    const Case cases[] = {
        {"literals and an overlapping copy", packed(10, 'A', {3, 'B', 'C', 'D', 0x80, 1, 6}),
         bytesOf("ABCDDDDDDD")},
        {"a literal run cut at the unpacked size", packed(3, 'x', {5, 'a', 'b', 'c', 'd', 'e'}),
         bytesOf("xab")},
        {"a copy cut at the unpacked size", packed(4, 'z', {0x80, 1, 200}), bytesOf("zzzz")},
        {"only the first byte", packed(1, 'q', {}), bytesOf("q")},
        {"a copy from 1280 bytes back", farCopy(), farCopyResult()},
        {"distance 0", packed(5, 'a', {0x80, 0, 4}), {}},
        {"distance before the start", packed(5, 'a', {0x80, 2, 4}), {}},
        {"input ends early", packed(10, 'a', {5, 'b', 'c'}), {}},
        {"unpacked size 0", packed(0, 'a', {}), {}},
        {"header only", std::vector<uint8_t>{0x4E, 0x43, 0x31, 0x1A, 9, 0, 0}, {}},
        {"huge unpacked size", packed(0xFFFFFFFFu, 'a', {0x80, 1, 255}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool deleted = false;
        OMIStream* result = loadASEQFromResource(new WatchedStream(c.input, &deleted));
        ASSERT_NE(result, nullptr);
        // Checked while the result is still alive, so the deletion seen here was done by the load
        // and not by the delete below.
        EXPECT_TRUE(deleted);
        EXPECT_STREQ(result->className(), "OMIStreamMem");
        EXPECT_EQ(result->getLength(), static_cast<int32_t>(c.output.size()));
        EXPECT_EQ(contents(*result), c.output);
        delete result;
    }
}

// The input is 1310 bytes, so blocks of 100 give thirteen full ones and a last one of ten. A run
// of 127 with its count byte is longer than a block, so tokens continue across block ends.
TEST(ExpandedResourceStream, APackedResourceReadInBlocksUnpacksAlike) {
    const auto input = farCopy();
    const restest::Folder folder;
    const std::string name = folder.write("expanded.bin", input);
    OMIStream* result = loadASEQFromResource(new OMIStreamFile(name.c_str(), 100));
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result->className(), "OMIStreamMem");
    EXPECT_EQ(contents(*result), farCopyResult());
    delete result;
}

TEST(ExpandedResourceStream, ClonesShareTheUnpackedBytesUntilTheLastIsDeleted) {
    const auto input = packed(10, 'A', {3, 'B', 'C', 'D', 0x80, 1, 6});
    bool deleted = false;
    auto* original = dynamic_cast<ExpandedResourceStream*>(
        loadASEQFromResource(new WatchedStream(input, &deleted)));
    ASSERT_NE(original, nullptr);
    original->seek(4);
    // From position 4 of the 10 bytes, 6 remain. This leaves the original at its end with a
    // current block, the state the clone has to take over.
    ASSERT_EQ(original->deliver(), 6);

    std::unique_ptr<OMIStream> copy(original->clone());
    auto* expanded = dynamic_cast<ExpandedResourceStream*>(copy.get());
    ASSERT_NE(expanded, nullptr);
    EXPECT_STREQ(copy->className(), "OMIStreamMem");
    EXPECT_EQ(expanded->bytesUseCount(), 2);
    // The clone holds the same current block over the same bytes.
    EXPECT_EQ(copy->getData(), original->getData());
    EXPECT_EQ(copy->deliver(), 0);

    delete original;
    // Deleting the original drops its share only; the clone still reads from the start.
    EXPECT_EQ(expanded->bytesUseCount(), 1);
    EXPECT_EQ(contents(*copy), bytesOf("ABCDDDDDDD"));
    std::unique_ptr<OMIStream> second(copy->clone());
    // From here expanded points to a deleted stream, so only the second clone may be used.
    copy.reset();
    EXPECT_EQ(contents(*second), bytesOf("ABCDDDDDDD"));
}
