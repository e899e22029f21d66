// Transfers of 8-bit pixels between contexts of the older library's kind:
// every pixel lands on the target entry that holds its colour, whether the
// row is copied as it stands, in blocks of kept values, or through the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/drawing/rop.h"
#include "host/ui/legacy_dc.h"

namespace {

constexpr int32_t kWidth = 100;  // three whole blocks of 32 and a tail
constexpr int32_t kPitch = (kWidth + 3) & ~3;
constexpr int32_t kOffset = 2;  // the target block starts off its row's start

// Colours told apart by every channel, one per index.
host::RgbQuad colourOf(int i)
{
    // Multiplying by the odd number 3 stays one-to-one after wrapping to a byte: 86 gives 258,
    // stored as 2, and no other index gives 2.
    return host::RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
}

// One bitmap row of the source: value gives the palette index to put in column x.
struct Row {
    const char* name;
    std::function<uint8_t(int32_t)> value;
};

const std::vector<Row>& rows()
{
    // Values below 10 or above 245 are the static ones. Placing a single one at column 31, 32 or
    // 99 tests the end of a block, the start of the next and the tail after column 95.
    static const std::vector<Row> r = {
        {"only middle values", [](int32_t x) { return uint8_t(10 + x); }},
        {"a static value opening the second block", [](int32_t x) { return uint8_t(x == 32 ? 3 : 10 + x); }},
        {"a static value closing the first block", [](int32_t x) { return uint8_t(x == 31 ? 250 : 50 + x); }},
        {"a static value in the tail", [](int32_t x) { return uint8_t(x == 99 ? 0 : 20 + x); }},
        {"the edges of the middle",
         [](int32_t x) {
             // Two values on each side of the limits at 10 and 245, so a comparison that is off by
             // one shows up.
             static constexpr uint8_t edges[] = {9, 10, 245, 246};
             return edges[x % 4];
         }},
        {"every value", [](int32_t x) { return uint8_t(x * 37 + 11); }},
        {"the values around 100", [](int32_t x) { return uint8_t(99 + x % 3); }},
    };
    return r;
}

struct Mapping {
    const char* name;
    // The target index that holds the colour of source value v.
    std::function<int(int)> to;
};

// Source entry v is given the colour that target entry m.to(v) holds. As no two target colours are
// equal, each pixel has exactly one right answer.
TEST(LegacyDcTest, EachPixelLandsOnTheEntryHoldingItsColour)
{
    // Mirrors the ten entries at either end, 3 becoming 252, and leaves 10 to 245 in place.
    const auto staticSwapped = [](int v) { return v < 10 || v > 245 ? 255 - v : v; };
    // The third mapping also breaks two entries in the middle, so rows of middle values cannot all
    // be copied as they stand. In the last, v never equals 255 - v because 255 is odd.
    const Mapping mappings[] = {
        {"the same table", [](int v) { return v; }},
        {"the static entries apart", staticSwapped},
        {"the static entries and 100 and 101 apart",
         [&](int v) { return v == 100 ? 101 : v == 101 ? 100 : staticSwapped(v); }},
        {"no entry the same", [](int v) { return 255 - v; }},
    };
    host::RgbQuad targetColours[256];
    for (int i = 0; i < 256; ++i)
        targetColours[i] = colourOf(i);
    const int32_t height = int32_t(rows().size());

    for (const Mapping& m : mappings) {
        SCOPED_TRACE(m.name);
        host::RgbQuad sourceColours[256];
        for (int v = 0; v < 256; ++v)
            sourceColours[v] = colourOf(m.to(v));
        host::HBITMAP source = host::createDIBitmap8(kWidth, height, true, sourceColours);
        // Two spare columns on each side make the target 104 wide, so its pitch differs from the
        // source's 100.
        host::HBITMAP target = host::createDIBitmap8(kWidth + 2 * kOffset, height, true, targetColours);
        ASSERT_TRUE(source && target);
        uint8_t* in = host::bitmapBits(source);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                in[y * kPitch + x] = rows()[size_t(y)].value(x);
        host::HDC from = host::createCompatibleDC(nullptr);
        host::HDC to = host::createCompatibleDC(nullptr);
        host::HBITMAP oldFrom = host::selectBitmap(from, source);
        host::HBITMAP oldTo = host::selectBitmap(to, target);

        EXPECT_TRUE(host::bitBlt(to, kOffset, 0, kWidth, height, from, 0, 0, host::SRCCOPY));

        const uint8_t* out = host::bitmapBits(target);
        const int32_t outPitch = (kWidth + 2 * kOffset + 3) & ~3;
        for (int32_t y = 0; y < height; ++y) {
            // Gathers all the bad pixels of a row, so a failure prints one message with the whole
            // pattern.
            std::string wrong;
            for (int32_t x = 0; x < kWidth; ++x) {
                const int v = in[y * kPitch + x];
                const int got = out[y * outPitch + kOffset + x];
                if (got != m.to(v))
                    wrong += " x " + std::to_string(x) + ": " + std::to_string(v) + " -> " + std::to_string(got);
            }
            EXPECT_EQ(wrong, "") << rows()[size_t(y)].name;
        }
        // The earlier bitmaps go back first, because a bitmap should not be deleted while a
        // context still has it selected.
        host::selectBitmap(from, oldFrom);
        host::selectBitmap(to, oldTo);
        host::deleteDC(from);
        host::deleteDC(to);
        host::deleteBitmap(source);
        host::deleteBitmap(target);
    }
}

} // namespace
