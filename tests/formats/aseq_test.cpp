// The shared ASEQ parse: both byte orders give one structure, every
// shortened block is refused, the images' runs are walked (a skip of 0
// pixels included), and the conversion turns exactly the fields it found,
// an image shared by two table entries once.
#include "formats/aseq.h"
#include "formats/rle.h"
#include "tools/lib/aseq_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using formats::ByteOrder;

// Nothing here checks that pixels holds width times height values; the caller must make them
// match.
tools::RlePicture picture(int width, int height, std::vector<int> pixels)
{
    tools::RlePicture p;
    p.width = width;
    p.height = height;
    p.pixels = std::move(pixels);
    return p;
}

// The content is the same for either order. The empty sequence in the middle checks that one
// without steps still takes its place in the layout.
tools::AseqDescription sample(ByteOrder order)
{
    tools::AseqDescription d;
    d.order = order;
    d.framesPerSecond = 10;
    d.sequences = {{{1, 2, 0, 0}, {0, 0, -1, 0}}, {}, {{-3, 4, 1, 9}}};
    d.images = {picture(3, 2, {1, 1, 1, -1, 2, 3}), picture(1, 1, {7})};
    return d;
}

std::vector<uint8_t> write(const tools::AseqDescription& d)
{
    std::vector<uint8_t> out;
    std::string error;
    // An EXPECT, because an ASSERT cannot stand in a function that returns a value; on failure the
    // caller still gets whatever out holds.
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

TEST(AseqParse, BothByteOrdersGiveOneStructure)
{
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        const std::vector<uint8_t> bytes = write(sample(order));
        const auto layout = formats::parseAseq({bytes.data(), bytes.size()}, order);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->sequenceCount, 3);
        EXPECT_EQ(layout->imageCount, 2);
        EXPECT_EQ(layout->slotsOffset, 18u);
        ASSERT_EQ(layout->sequences.size(), 3u);
        // The header's 10 bytes and two image entries of 4 bytes bring the slots to 18, and three
        // slots of 4 bytes bring the first sequence to 18 + 12 = 30.
        EXPECT_EQ(layout->sequences[0].countOffset, 30u);
        EXPECT_EQ(layout->sequences[0].stepCount, 2);
        EXPECT_EQ(layout->sequences[1].stepCount, 0);
        // A step count takes 2 bytes and a step 8: the first sequence ends at 30 + 2 + 16 = 48,
        // the empty one is its count alone, and the third starts at 50 and ends at 60, where the
        // images begin.
        EXPECT_EQ(layout->sequences[2].countOffset, 50u);
        EXPECT_EQ(layout->imageAreaOffset, 60u);
        ASSERT_EQ(layout->images.size(), 2u);
        EXPECT_EQ(layout->images[0].width, 3);
        EXPECT_EQ(layout->images[0].height, 2);
        EXPECT_EQ(layout->images[1].offset, 60u + layout->images[0].length);
        EXPECT_EQ(layout->images[1].offset + layout->images[1].length, bytes.size());
        EXPECT_EQ(*formats::readU16({bytes.data(), bytes.size()}, layout->sequences[2].stepOffset(0) + 6, order),
                  9);

        // Every shortened block is refused, and so is the other order.
        for (size_t size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(formats::parseAseq({bytes.data(), size}, order)) << size;
        // Read in the other order, the count of 3 sequences becomes 0x0300 = 768, whose slots
        // alone would run far past the block.
        const ByteOrder other = order == ByteOrder::Big ? ByteOrder::Little : ByteOrder::Big;
        EXPECT_FALSE(formats::parseAseq({bytes.data(), bytes.size()}, other));
    }
}

TEST(AseqParse, ImagesAreWalkedRunByRun)
{
    // A skip of 0 pixels is a run; a run past its row ends the row.
    const std::vector<uint8_t> zeroSkip = tools::rleCelFromRuns(
        2, 2,
        {{tools::RleRun::Kind::Skip, 0, 0, {}}, {tools::RleRun::Kind::Fill, 2, 5, {}},
         {tools::RleRun::Kind::Fill, 9, 6, {}}});
    // The walk starts after the cel's 6 header bytes and takes 8 bytes; with one byte less, or a
    // negative width, there is no length. An empty picture gives a length of 0, which is not a
    // refusal.
    EXPECT_EQ(formats::rleRowsLength({zeroSkip.data() + 6, zeroSkip.size() - 6}, 2, 2), 8u);
    EXPECT_FALSE(formats::rleRowsLength({zeroSkip.data() + 6, zeroSkip.size() - 7}, 2, 2));
    EXPECT_FALSE(formats::rleRowsLength({zeroSkip.data() + 6, zeroSkip.size() - 6}, -1, 2));
    EXPECT_EQ(formats::rleRowsLength({zeroSkip.data(), 0}, 0, 0), 0u);

    tools::AseqDescription d = sample(ByteOrder::Little);
    d.images.clear();
    std::vector<uint8_t> bytes = write(d);
    bytes[2] = 1;   // one image, its offset 0, and the cel with the skip of 0
    bytes.insert(bytes.begin() + 10, {0, 0, 0, 0});
    bytes.insert(bytes.end(), zeroSkip.begin(), zeroSkip.end());
    const auto layout = formats::parseAseq({bytes.data(), bytes.size()}, ByteOrder::Little);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->images[0].length, zeroSkip.size());
}

TEST(AseqParse, CountsThatHoldNothingAreRefused)
{
    const std::vector<uint8_t> good = write(sample(ByteOrder::Little));
    struct Row {
        size_t at;
        uint8_t low, high;
    };
    // Each row overwrites one little-endian word of a good block: no sequences, 0xFFFF sequences,
    // 0xFFFF images, a step count of 0xFFFE in the first sequence, and a first image offset of
    // 0x1000 = 4096, past the end of this small block.
    for (const Row& row : {Row{0, 0, 0}, Row{0, 0xFF, 0xFF}, Row{2, 0xFF, 0xFF}, Row{30, 0xFE, 0xFF},
                           Row{10, 0, 0x10}}) {
        std::vector<uint8_t> bytes = good;
        bytes[row.at] = row.low;
        bytes[row.at + 1] = row.high;
        EXPECT_FALSE(formats::parseAseq({bytes.data(), bytes.size()}, ByteOrder::Little)) << row.at;
    }
}

TEST(AseqParse, TheConversionTurnsWhatTheParseFound)
{
    const std::vector<uint8_t> little = write(sample(ByteOrder::Little));
    std::vector<uint8_t> big = write(sample(ByteOrder::Big));
    const auto layout = formats::parseAseq({big.data(), big.size()}, ByteOrder::Big);
    ASSERT_TRUE(layout);
    formats::swapAseqToLittle(big.data(), *layout);
    // Words 4, 6 and 8 are the caller's to turn.
    for (size_t i : {4, 6, 8})
        std::swap(big[i], big[i + 1]);
    // Comparing whole blocks also catches a field turned twice or one turned that should have been
    // left alone.
    EXPECT_EQ(big, little);

    // Two table entries naming one image: its header turns once.
    tools::AseqDescription one = sample(ByteOrder::Big);
    one.images.pop_back();
    std::vector<uint8_t> shared = write(one);
    // The low byte of the big-endian image count becomes 2, and a second table entry of offset 0
    // goes in after the first, at 10 + 4 = 14, so both name the same image.
    shared[3] = 2;
    shared.insert(shared.begin() + 14, {0, 0, 0, 0});
    const auto twice = formats::parseAseq({shared.data(), shared.size()}, ByteOrder::Big);
    ASSERT_TRUE(twice);
    ASSERT_EQ(twice->images.size(), 2u);
    EXPECT_EQ(formats::distinctImageOffsets(*twice).size(), 1u);
    formats::swapAseqToLittle(shared.data(), *twice);
    const auto after = formats::parseAseq({shared.data(), shared.size()}, ByteOrder::Little);
    ASSERT_TRUE(after);
    // Turned twice, the width would be back in big-endian order and read here as 0x0300 = 768.
    EXPECT_EQ(after->images[1].width, 3);
}

} // namespace
