// The BMP writer: file and bare headers, both row orders, the colour table,
// the stored image size and the pictures it refuses.
#include "tools/lib/bmp_writer.h"

#include "tests/host/le_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using lebytes::get32;

// Rows of three one-byte pixels need one byte of padding to reach 4 bytes, and the two rows hold
// different values, so both padding and row order can be checked. The palette fills only two of
// the 256 table entries.
tools::BmpImage image8()
{
    tools::BmpImage image;
    image.width = 3;
    image.height = 2;
    image.bitsPerPixel = 8;
    image.pixels = {1, 2, 3, 4, 5, 6};
    image.palette = {0x112233, 0x445566};
    return image;
}

TEST(BmpWriter, EightBitFileBottomUpAndTopDown)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        tools::BmpOptions options;
        options.topDown = topDown;
        Bytes b;
        std::string error;
        ASSERT_TRUE(tools::writeBmp(image8(), options, b, error)) << error;
        // The pixels start after the 14-byte file header, the 40-byte info header and 256 table
        // entries of 4 bytes, at 1078. Two rows of 4 bytes make the file 1086 bytes long.
        const size_t bits = 14 + 40 + 256 * 4;
        ASSERT_EQ(b.size(), bits + 2 * 4);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(get32(b, 2), b.size());
        EXPECT_EQ(get32(b, 10), bits);
        EXPECT_EQ(get32(b, 14), 40u);
        EXPECT_EQ(int32_t(get32(b, 18)), 3);
        // A negative height is how a BMP says that its first stored row is the top one.
        EXPECT_EQ(int32_t(get32(b, 22)), topDown ? -2 : 2);
        // The bit count is a 16-bit field, so the mask drops the two bytes of the next field that
        // get32 reads along with it.
        EXPECT_EQ(get32(b, 14 + 14) & 0xFFFF, 8u);
        EXPECT_EQ(get32(b, 14 + 20), 8u);  // image size: 2 rows of 4 bytes
        EXPECT_EQ(get32(b, 14 + 32), 0u);  // colours used: 0 stands for 256
        // Entry 1 of the table, in blue, green, red order.
        EXPECT_EQ(get32(b, 14 + 40 + 4), 0x445566u);
        // Finds the picture's top row: at the start of the pixels when stored top-down, and 4
        // bytes later, behind the lower row, when stored bottom-up.
        const Bytes top(b.begin() + long(bits) + (topDown ? 0 : 4), b.begin() + long(bits) + (topDown ? 4 : 8));
        EXPECT_EQ(top, (Bytes{1, 2, 3, 0}));
    }
}

// One pixel per picture shows the byte order of each depth. A row is padded to 4 bytes, so the 2,
// 3 and 4 bytes of a pixel all give a block of 44 bytes.
TEST(BmpWriter, DeepPixelsBareHeaderAndZeroImageSize)
{
    struct Case {
        int bits;
        uint32_t pixel;
        Bytes stored;
    } cases[] = {
        {24, 0x0000FF, {0xFF, 0x00, 0x00}},
        {24, 0xFF0000, {0x00, 0x00, 0xFF}},
        {32, 0x123456, {0x56, 0x34, 0x12, 0x00}},
        {16, 0x001F, {0x1F, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        tools::BmpImage image;
        image.width = 1;
        image.height = 1;
        image.bitsPerPixel = c.bits;
        image.pixels = {c.pixel};
        tools::BmpOptions options;
        // Without the file header the offsets lose their 14 bytes: the header size is at 0 and the
        // image size at 20.
        options.fileHeader = false;
        options.zeroImageSize = true;
        Bytes b;
        std::string error;
        ASSERT_TRUE(tools::writeBmp(image, options, b, error)) << error;
        ASSERT_EQ(b.size(), 40u + 4);
        EXPECT_EQ(get32(b, 0), 40u);
        EXPECT_EQ(get32(b, 20), 0u);
        // Only the bytes of the pixel itself are compared; the padding after them is left out.
        EXPECT_EQ(Bytes(b.begin() + 40, b.begin() + 40 + long(c.stored.size())), c.stored);
    }
}

TEST(BmpWriter, ShortColourTable)
{
    tools::BmpOptions options;
    // The table shrinks to two entries, so the file takes 14 + 40 + 8 + 8 = 70 bytes, and the
    // count is stored as 2 instead of 0.
    options.colorsUsed = 2;
    Bytes b;
    std::string error;
    ASSERT_TRUE(tools::writeBmp(image8(), options, b, error)) << error;
    EXPECT_EQ(b.size(), 14u + 40 + 2 * 4 + 8);
    EXPECT_EQ(get32(b, 14 + 32), 2u);
}

// Each case spoils one thing in a picture that is otherwise accepted, so the refusal can be put
// down to that change. In the last case the palette holds two colours while the table has room for
// one.
TEST(BmpWriter, RefusesPicturesItCannotWrite)
{
    struct Case {
        const char* what;
        void (*change)(tools::BmpImage&, tools::BmpOptions&);
    } cases[] = {
        {"no width", [](tools::BmpImage& i, tools::BmpOptions&) { i.width = 0; }},
        {"negative height", [](tools::BmpImage& i, tools::BmpOptions&) { i.height = -2; }},
        {"4 bits", [](tools::BmpImage& i, tools::BmpOptions&) { i.bitsPerPixel = 4; }},
        {"too few pixels", [](tools::BmpImage& i, tools::BmpOptions&) { i.pixels.pop_back(); }},
        {"palette past the table", [](tools::BmpImage&, tools::BmpOptions& o) { o.colorsUsed = 1; }},
    };
    for (const Case& c : cases) {
        tools::BmpImage image = image8();
        tools::BmpOptions options;
        c.change(image, options);
        Bytes b;
        std::string error;
        EXPECT_FALSE(tools::writeBmp(image, options, b, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
