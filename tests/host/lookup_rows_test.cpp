// Palette values through a table onto deeper rows: every width around the
// eight- and sixty-four-at-a-time blocks, every pixel size, rows stepping
// either way.
#include "host/drawing/lookup_rows.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LookUpRows, EveryValueLandsWholeAndNothingPastTheRow)
{
    uint32_t table[256];
    // Each of the three low bytes differs for every index, so a wrong entry shows even at one byte
    // per pixel. Entry 0 is 0xA100FF5A, expected in memory as 5A FF 00 A1.
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = 0xA1000000u | (i << 16) | ((255 - i) << 8) | (i ^ 0x5A);
    for (int bytes = 1; bytes <= 4; ++bytes) {
        for (int32_t count : {1, 7, 8, 9, 15, 16, 17, 23, 63, 64, 65, 72, 128, 200}) {
            const int32_t rows = 3;
            // Both pitches exceed the row's own bytes, by 5 and by 6, so stepping by the width
            // instead of the pitch would go wrong from the second row.
            const ptrdiff_t inPitch = count + 5;
            const ptrdiff_t outPitch = ptrdiff_t(count) * bytes + 6;
            std::vector<uint8_t> in(size_t(inPitch * rows));
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = uint8_t(i * 37 + 11);
            for (bool upward : {false, true}) {
                std::vector<uint8_t> out(size_t(outPitch * rows), 0xEE);
                // Going upward, the first output row is the last in memory and the pitch is
                // negative, so input row 0 lands in memory row 2.
                uint8_t* first = upward ? out.data() + outPitch * (rows - 1) : out.data();
                host::lookUpRows(first, upward ? -outPitch : outPitch, in.data(), inPitch, count, rows, bytes, table);
                for (int32_t r = 0; r < rows; ++r) {
                    const int32_t outRow = upward ? rows - 1 - r : r;
                    const uint8_t* o = out.data() + outPitch * outRow;
                    for (int32_t i = 0; i < count; ++i) {
                        const uint32_t v = table[in[size_t(inPitch * r + i)]];
                        for (int b = 0; b < bytes; ++b)
                            ASSERT_EQ(o[i * bytes + b], uint8_t(v >> (8 * b)))
                                << bytes << " bytes, " << count << " wide, row " << r << ", pixel " << i;
                    }
                    // Catches a last pixel stored too wide, such as four bytes written for a
                    // three-byte pixel.
                    for (ptrdiff_t i = ptrdiff_t(count) * bytes; i < outPitch; ++i)
                        ASSERT_EQ(o[i], 0xEE) << bytes << " bytes, " << count << " wide: wrote past the row";
                }
            }
        }
    }
}
