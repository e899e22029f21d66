/*
 * Checks the path from a text description through parseCombDescription to a CombDescription and
 * through writeComb to bytes, which formats::parseComb then reads back. The layout of the record
 * is checked by its offsets and total size, in both byte orders. Faulty texts must be refused with
 * the number of their line, and a description too large for the record's 16-bit offsets must be
 * refused by the writer.
 */
#include "tools/lib/comb_writer.h"

#include "formats/comb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CombWriterTest, DescriptionsReadBackInEitherOrder)
{
    for (const char* order : {"little", "big"}) {
        SCOPED_TRACE(order);
        const std::string text = std::string("# the map\nscene 3100 version 2 order ") + order +
                                 "\n"
                                 "object -12 10 20 110 -300\n"
                                 "object 2850 40 50 0 0 sound 2203 4 sound 2206 11  # talks\n"
                                 "object 2851 1 2 3 4 sound 7 0\n";
        tools::CombDescription d;
        int line = 0;
        std::string error;
        ASSERT_TRUE(tools::parseCombDescription(text, d, line, error)) << line << ": " << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(tools::writeComb(d, bytes, error)) << error;
        const formats::ByteView view{bytes.data(), bytes.size()};
        // The reader works out the byte order from the bytes alone, and the record is then parsed
        // with the order it found, not with the one the text asked for.
        const formats::ByteOrder found = formats::combByteOrder(view);
        EXPECT_EQ(found, std::string(order) == "big" ? formats::ByteOrder::Big : formats::ByteOrder::Little);
        const auto record = formats::parseComb(view, found);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->version, 2);
        EXPECT_EQ(record->sceneID, 3100);
        ASSERT_EQ(record->entries.size(), 3u);
        EXPECT_EQ(record->entries[0].yB, -300);
        // An object without sounds has no table, and its offset is 0.
        EXPECT_EQ(record->entries[0].sndOffset, 0);
        // The tables follow the entries, in the objects' order.
        EXPECT_EQ(record->entries[1].sndOffset, 6 + 3 * 12);
        // The header takes 6 bytes and the three entries 36, so the first table starts at 42. It
        // holds a 2-byte count and two sounds of 4 bytes, which puts the next table at 52.
        EXPECT_EQ(record->entries[2].sndOffset, 6 + 3 * 12 + 2 + 2 * 4);
        ASSERT_EQ(record->entries[1].sounds.size(), 2u);
        EXPECT_EQ(record->entries[1].sounds[1].waveId, 2206);
        EXPECT_EQ(record->entries[1].sounds[1].position, 11);
        ASSERT_EQ(record->entries[2].sounds.size(), 1u);
        // The last table holds one sound and takes 6 bytes, from 52 to the end at 58.
        EXPECT_EQ(bytes.size(), size_t(6 + 3 * 12 + 10 + 6));
    }
}

TEST(CombWriterTest, BadDescriptionsNameTheLine)
{
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"object 1 0 0 0 0\n", 1},
        {"scene 1\n\nobject 1 0 0 0\n", 3},
        {"scene 1\nobject 1 0 0 0 0 sound 5\n", 2},
        {"scene 1\nobject 1 0 0 0 40000\n", 2},
        {"scene 1 version 256\n", 1},
        {"scene 1 version 0\n", 1},
        {"scene 1 order middle\n", 1},
        {"scene 1\nscene 2\n", 2},
        {"scene 1\npicture 2\n", 2},
        {"# nothing\n", 0},
    };
    for (const Case& c : cases) {
        tools::CombDescription d;
        // Starting at -1 makes sure that the parser sets the line itself, also when the answer is
        // 0.
        int line = -1;
        std::string error;
        EXPECT_FALSE(tools::parseCombDescription(c.text, d, line, error)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(CombWriterTest, RecordsPastSixteenBitOffsetsAreRefused)
{
    tools::CombDescription d;
    tools::CombObject o;
    // Each table takes 2 + 8000 * 4 = 32002 bytes. With three objects the tables start at 42,
    // 32044 and 64046 and the record would end at 96048. A single object gives an offset of 18 and
    // 32020 bytes in all, which fits.
    o.sounds.assign(8000, {1, 2});
    d.objects = {o, o, o};
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(tools::writeComb(d, bytes, error));
    d.objects.resize(1);
    EXPECT_TRUE(tools::writeComb(d, bytes, error)) << error;
}

} // namespace
