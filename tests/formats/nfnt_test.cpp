// The shared NFNT layout: both byte orders give one layout with the parts
// where the writer put them, and a resource that does not hold what its
// header says (cut short, tables over the header or past the end, a strike
// taller than the data, negative sizes) gives none.
#include "formats/nfnt.h"
#include "tests/host/le_bytes.h"
#include "tools/lib/nfnt_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using formats::ByteOrder;
using Bytes = std::vector<uint8_t>;

// firstChar 10, lastChar 90: 83 table entries; a strike of 7 columns.
Bytes sample(tools::NfntByteOrder order)
{
    tools::NfntFont font;
    font.firstChar = 10;
    font.lastChar = 90;
    font.ascent = 3;
    font.descent = 1;
    font.leading = 2;
    font.kernMax = -2;
    font.byteOrder = order;
    font.glyphs['A'] = {{"###", "#.#", "###", "#.#"}, 1, 4};
    font.glyphs['B'] = {{"####", "#..#", "###.", "####"}, 0, 5};
    Bytes out;
    std::string error;
    EXPECT_TRUE(tools::writeNfnt(font, out, error)) << error;
    return out;
}

formats::ByteView view(const Bytes& bytes)
{
    return {bytes.data(), bytes.size()};
}

TEST(NfntLayout, BothByteOrdersGiveOneLayout)
{
    const struct {
        tools::NfntByteOrder written;
        ByteOrder read;
    } orders[] = {{tools::NfntByteOrder::BigEndian, ByteOrder::Big},
                  {tools::NfntByteOrder::LittleEndian, ByteOrder::Little}};
    for (const auto& o : orders) {
        const Bytes bytes = sample(o.written);
        const auto layout = formats::parseNfnt(view(bytes), o.read);
        ASSERT_TRUE(layout);
        const formats::NfntHeader& h = layout->header;
        EXPECT_EQ(uint16_t(h.fontType), 0x9000);
        EXPECT_EQ(h.firstChar, 10);
        EXPECT_EQ(h.lastChar, 90);
        EXPECT_EQ(h.kernMax, -2);
        EXPECT_EQ(h.fRectHeight, 4);
        EXPECT_EQ(h.ascent, 3);
        EXPECT_EQ(h.descent, 1);
        EXPECT_EQ(h.leading, 2);
        EXPECT_EQ(h.rowWords, 1);
        EXPECT_EQ(layout->strikeOffset, 26u);
        EXPECT_EQ(layout->rowBytes, 2u);
        EXPECT_EQ(layout->strikeRows, 4u);
        EXPECT_EQ(layout->tableEntries, 83u);
        EXPECT_EQ(layout->locationOffset, 26u + 8u);
        EXPECT_EQ(layout->offsetWidthOffset, 26u + 8u + 166u);
        EXPECT_EQ(layout->offsetWidthOffset + layout->tableSize(), bytes.size());
        // 'B' starts where 'A' ends, in the caller's order.
        EXPECT_EQ(*formats::readU16(view(bytes), layout->locationOffset + 2 * 'B', o.read), 3);
        EXPECT_EQ(bytes[layout->offsetWidthOffset + 2 * 'B' + 1], 5);
        // The header alone reads the same.
        const auto header = formats::readNfntHeader(view(bytes), o.read);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->owTLoc, h.owTLoc);
    }
}

TEST(NfntLayout, DataThatDoesNotHoldTheHeadersPromiseGivesNone)
{
    const Bytes good = sample(tools::NfntByteOrder::LittleEndian);
    const uint16_t owTLoc = lebytes::get16(good, 16);
    const struct {
        const char* what;
        size_t at;
        uint16_t value;
    } rows[] = {
        {"lastChar below firstChar", 4, 9},
        {"negative strike height", 14, 0xFFFF},
        {"negative row width", 24, 0x8000},
        {"strike past the end", 14, 200},
        {"location table over the header", 16, uint16_t(owTLoc - 5)},
        {"offset/width table past the end", 16, uint16_t(owTLoc + 1)},
        {"owTLoc far out", 16, 0xFFFF},
        {"tables too long for the data", 4, 0x7FFF},
    };
    for (const auto& row : rows) {
        Bytes bytes = good;
        lebytes::put16(bytes, row.at, row.value);
        EXPECT_FALSE(formats::parseNfnt(view(bytes), ByteOrder::Little)) << row.what;
    }
    // Read in the other order, the same bytes mean other sizes.
    EXPECT_FALSE(formats::parseNfnt(view(good), ByteOrder::Big));
    for (size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + long(size));
        EXPECT_FALSE(formats::parseNfnt(view(cut), ByteOrder::Little)) << size;
        EXPECT_EQ(formats::readNfntHeader(view(cut), ByteOrder::Little).has_value(), size >= 26) << size;
    }
    EXPECT_TRUE(formats::parseNfnt(view(good), ByteOrder::Little));
}

} // namespace
