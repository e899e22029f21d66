// Colours, palettes and the palette cache ordered by last use.
#include "omcolor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Palette data: record i holds (i, i + 1, i + 2) as signed 16-bit values.
std::vector<uint8_t> paletteData(size_t records = 256)
{
    // Six bytes per record: three components of two bytes each, so the default 256 records make
    // 1536 bytes.
    std::vector<uint8_t> data(records * 6);
    for (size_t i = 0; i < records; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            const uint16_t v = uint16_t(i + c);
            // Low byte first. Record 255 has 257 (0x0101) as its last component, so values above
            // 255 do occur and carry a nonzero high byte.
            data[i * 6 + c * 2] = uint8_t(v);
            data[i * 6 + c * 2 + 1] = uint8_t(v >> 8);
        }
    }
    return data;
}

} // namespace

// A colour is either three 16-bit components with index -1, or an index with its components at
// zero.
TEST(OMColorTest, HoldsComponentsOrAPaletteIndex)
{
    const OMColor none;
    EXPECT_EQ(none.getRed(), 0);
    EXPECT_EQ(none.getIndex(), -1);
    const OMColor rgb(0x1200, 0x3400, 0xFFFF);
    EXPECT_EQ(rgb.getRed(), 0x1200);
    EXPECT_EQ(rgb.getGreen(), 0x3400);
    EXPECT_EQ(rgb.getBlue(), 0xFFFF);
    EXPECT_EQ(rgb.getIndex(), -1);
    OMColor indexed(252);
    EXPECT_EQ(indexed.getIndex(), 252);
    EXPECT_EQ(indexed.getBlue(), 0);
    OMColor changed(0x1000, 0x2000, 0x3000);
    // Setting an index also wipes the components: red drops from 0x1000 to 0.
    changed.set(-2);
    EXPECT_EQ(changed.getIndex(), -2);
    EXPECT_EQ(changed.getRed(), 0);
}

// Accepted without a message are -2 and 0 to 255. -1 is reported when passed in, although
// getIndex() returns that same value for a colour without an index.
TEST(OMColorTest, IndicesOutOfRangeAreReportedAndKept)
{
    struct Case {
        int32_t index;
        bool reported;
    };
    const Case cases[] = {{-2, false}, {0, false}, {255, false}, {-1, true}, {-3, true}, {256, true}, {300, true}};
    for (const Case& c : cases) {
        // Each capture wraps a single call, so a message can be tied to the constructor or to
        // set(), which report under different prefixes.
        testing::internal::CaptureStderr();
        const OMColor made(c.index);
        const std::string madeErrors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(made.getIndex(), c.index);
        EXPECT_EQ(madeErrors.find("OMColor::OMColor - invalid index!") != std::string::npos, c.reported)
            << c.index << ": " << madeErrors;

        // Starts from nonzero components so that the red check below proves they were cleared,
        // even when the index is reported.
        OMColor changed(0x1000, 0x2000, 0x3000);
        testing::internal::CaptureStderr();
        changed.set(c.index);
        const std::string setErrors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(changed.getIndex(), c.index);
        EXPECT_EQ(changed.getRed(), 0);
        EXPECT_EQ(setErrors.find("OMColor::set - invalid index!") != std::string::npos, c.reported)
            << c.index << ": " << setErrors;
    }
}

TEST(OMPaletteTest, ReadsPaletteDataIntoHighBytes)
{
    // Record 5 starts at byte 5 * 6 = 30; the six bytes from there are replaced by hand.
    std::vector<uint8_t> data = paletteData();
    // Record 5: 0x00FF, 0x0180 (a 9-bit value: only its low byte counts), -1.
    data[30] = 0xFF;
    data[31] = 0x00;
    data[32] = 0x80;
    data[33] = 0x01;
    data[34] = 0xFF;
    data[35] = 0xFF;
    OMPalette* palette = new OMPalette(77, data.data(), data.size());
    EXPECT_EQ(palette->getId(), 77);
    EXPECT_EQ(palette->getRefCount(), 1);
    const OMColor* colors = palette->getColors();
    // The low byte moves to the high half: 0x00FF gives 0xFF00, 0x0180 gives 0x8000, and -1
    // (0xFFFF) gives 0xFF00.
    EXPECT_EQ(colors[5].getRed(), 0xFF00);
    EXPECT_EQ(colors[5].getGreen(), 0x8000);
    EXPECT_EQ(colors[5].getBlue(), 0xFF00);
    EXPECT_EQ(colors[200].getRed(), 200 << 8);
    EXPECT_EQ(colors[200].getBlue(), 202 << 8);
    EXPECT_EQ(colors[200].getIndex(), -1);
    palette->release();
}

TEST(OMPaletteTest, ShortDataLeavesTheMissingRecordsBlack)
{
    const std::vector<uint8_t> data = paletteData(10);
    // Ten records are 60 bytes; passing 59 cuts the last byte of record 9. The whole record is
    // then dropped, including its red, whose two bytes are present.
    OMPalette* palette = new OMPalette(1, data.data(), data.size() - 1);
    EXPECT_EQ(palette->getColors()[8].getRed(), 8 << 8);
    EXPECT_EQ(palette->getColors()[9].getRed(), 0);
    EXPECT_EQ(palette->getColors()[255].getBlue(), 0);
    palette->release();
    // Null data with size 0 is accepted and leaves default colours, with index -1.
    OMPalette* none = new OMPalette(2, nullptr, 0);
    EXPECT_EQ(none->getColors()[0].getIndex(), -1);
    none->release();
}

TEST(OMPaletteTest, ColourTablesAreCopied)
{
    OMColor colors[256];
    colors[3] = OMColor(0x0100, 0x0200, 0x0300);
    OMPalette* palette = new OMPalette(colors);
    // Overwriting the source entry after construction shows whether the palette kept its own copy.
    colors[3] = OMColor();
    EXPECT_EQ(palette->getId(), 0);
    EXPECT_EQ(palette->getColors()[3].getBlue(), 0x0300);
    palette->release();
}

TEST(OMPaletteTest, TheCacheIsOrderedByLastUse)
{
    // The cache is shared by the whole process, so the test remembers the latest palette instead
    // of assuming an empty cache.
    OMPalette* before = OMPalette::latest();
    const std::vector<uint8_t> data = paletteData();
    OMPalette* older = new OMPalette(500, data.data(), data.size());
    OMPalette* newer = new OMPalette(500, data.data(), data.size());
    OMPalette* other = new OMPalette(501, data.data(), data.size());
    EXPECT_EQ(OMPalette::latest(), other);

    // Two palettes of one id: the one nearer the head, used less recently.
    EXPECT_EQ(OMPalette::find(500), older);
    // find() takes a reference for its caller and counts as a use, so the palette moves to the
    // latest place.
    EXPECT_EQ(older->getRefCount(), 2);
    EXPECT_EQ(OMPalette::latest(), older);
    // The order is now newer, other, older, so the same id yields the other palette.
    EXPECT_EQ(OMPalette::find(500), newer);
    // A failed search leaves the order alone: newer is still the latest.
    EXPECT_EQ(OMPalette::find(999), nullptr);
    EXPECT_EQ(OMPalette::latest(), newer);

    // addRef() returns the new count and also counts as a use.
    EXPECT_EQ(other->addRef(), 2);
    EXPECT_EQ(OMPalette::latest(), other);

    // Releasing to zero takes a palette out of the cache.
    other->release();
    EXPECT_EQ(other->getRefCount(), 1);
    other->release();
    EXPECT_EQ(OMPalette::find(501), nullptr);
    EXPECT_EQ(OMPalette::latest(), newer);

    // Two releases each for older and newer: one for the reference from new, one for the reference
    // from find().
    older->release();
    older->release();
    newer->release();
    EXPECT_EQ(OMPalette::latest(), newer);
    newer->release();
    EXPECT_EQ(OMPalette::latest(), before);
}
