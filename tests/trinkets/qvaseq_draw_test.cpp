// "qvaseq draw" and "qvaseq hit": a block written with qvaseq, drawn
// transposed at every depth through a palette holding pure black, placed
// and clipped on a larger canvas, and hit-tested through the directions.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/ui/png.h"
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"
#include "tests/support/tool_run.h"

namespace {

int run(const hosttest::TempFolder& folder, const std::string& command)
{
    // Changes into the temporary folder first, so commands can use bare file names. Output and
    // error text both go to out.txt, which each run overwrites, so read it before the next
    // command.
    const std::string line = "cd '" + folder.path() + "' && " + testsupport::toolCommand("qvaseq") + " " +
                             command + " >out.txt 2>&1";
    return testsupport::runCommand(line);
}

// Entry i is (i, 255 - i, i / 2); 0xFC is pure black.
std::string paletteBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        const int rgb[3] = {i == 0xFC ? 0 : i, i == 0xFC ? 0 : 255 - i, i == 0xFC ? 0 : i / 2};
        for (int c : rgb) {
            // Each channel takes two bytes, the value and then a zero, which makes 256 * 3 * 2 =
            // 1536 bytes.
            bytes.push_back(char(c));
            bytes.push_back(0);
        }
    }
    return bytes;
}

// The colour of entry i, 8 bits a channel, as 0xRRGGBB.
uint32_t entry(int i)
{
    // Must follow the same formula as paletteBytes(), since the expected pictures are built from
    // it. Entry 7, for example, is (7, 248, 3), or 0x07F803.
    return i == 0xFC ? 0 : uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
}

class QvaseqDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The image is 4 wide and 3 high, and a dot marks a transparent pixel. The expected values
        // in the tests below are derived from these three rows.
        hosttest::writeText(folder / "a.txt", "fps 8\nsequence\nstep 0 0 -4 0\nstep 0 0 0 0\nstep 0 0 -1 0\n"
                                              "image\nrow 01 . 02 fc\nrow 03 03 03 03\nrow . . 09 fc\n");
        hosttest::writeText(folder / "p.qvgb", paletteBytes());
        EXPECT_EQ(run(folder, "write a.aseq a.txt"), 0) << hosttest::readText(folder / "out.txt");
    }
    // The picture's colours as 0xRRGGBB, row by row, each channel cut to
    // the bits a 16-bit pixel keeps when bits is 5.
    std::vector<uint32_t> colours(const std::string& name, int bits)
    {
        const auto png = host::readPng(folder / name);
        EXPECT_TRUE(png) << name;
        std::vector<uint32_t> out;
        if (!png)
            return out;
        // With 5 bits the mask is 0xF8, with 8 bits 0xFF. cut() applies the same mask to the
        // expected values, so both sides lose the same low bits.
        const uint32_t mask = (0xFFu << (8 - bits)) & 0xFF;
        for (int32_t y = 0; y < png->height(); ++y)
            for (int32_t x = 0; x < png->width(); ++x) {
                const host::RgbQuad q = png->colorOf(png->pixel(x, y));
                out.push_back(uint32_t(q.red & mask) << 16 | uint32_t(q.green & mask) << 8 | (q.blue & mask));
            }
        return out;
    }
    static std::vector<uint32_t> cut(std::vector<uint32_t> values, int bits)
    {
        const uint32_t m = (0xFFu << (8 - bits)) & 0xFF;
        for (uint32_t& v : values)
            v &= m << 16 | m << 8 | m;
        return values;
    }

    hosttest::TempFolder folder;
};

TEST_F(QvaseqDraw, TransposedAtEveryDepthWithBlackOpaque)
{
    // Transparent pixels show the background, here entry 7. Entry 0xFC is black as well as opaque,
    // so it must appear as black and not as background.
    const uint32_t g = entry(7);
    // Direction 5: image row r becomes column r.
    const std::vector<uint32_t> expected{entry(1), entry(3), g,        g,        entry(3), g,
                                         entry(2), entry(3), entry(9), entry(0xFC), entry(3), entry(0xFC)};
    for (int depth : {8, 16, 24, 32}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const std::string out = "t" + std::to_string(depth) + ".png";
        ASSERT_EQ(run(folder, "draw a.aseq --image 0 --direction 5 --depth " + std::to_string(depth) +
                                  " --palette p.qvgb --background 7 " + out),
                  0)
            << hosttest::readText(folder / "out.txt");
        const int bits = depth == 16 ? 5 : 8;
        EXPECT_EQ(colours(out, bits), cut(expected, bits));
    }
}

TEST_F(QvaseqDraw, PlacedAndClippedOnAGivenSize)
{
    for (int depth : {8, 32}) {
        // At -1,2 the image loses its first column on the left and its third row at the bottom.
        // Canvas row 2 then shows ". 02 fc" and row 3 shows "03 03 03", below two rows of
        // background.
        ASSERT_EQ(run(folder, "draw a.aseq --image 0 --depth " + std::to_string(depth) +
                                  " --palette p.qvgb --background 4 --size 3x4 --at -1,2 c.png"),
                  0)
            << hosttest::readText(folder / "out.txt");
        const uint32_t g = entry(4);
        EXPECT_EQ(colours("c.png", 8), (std::vector<uint32_t>{g, g, g, g, g, g, g, entry(2), entry(0xFC), entry(3),
                                                              entry(3), entry(3)}))
            << depth;
    }
}

TEST_F(QvaseqDraw, HitTestsThroughTheDirection)
{
    const struct {
        const char* args;
        const char* answer;
    } cases[] = {
        {"0 0", "1\n"}, {"1 0", "0\n"}, {"3 2", "1\n"}, {"0 2", "0\n"},
        {"--direction 1 0 0", "1\n"}, {"--direction 1 2 0", "0\n"}, {"--direction 5 0 1", "0\n"},
        {"--direction 5 2 2", "1\n"}, {"--direction 9 0 0", "0\n"}, {"9 9", "0\n"},
    };
    // A hit is an opaque pixel after mapping through the direction. Direction 5 swaps the axes, so
    // (0, 1) reads row 0, column 1, a dot, and gives 0, while (2, 2) reads 09 and gives 1. A point
    // outside the image or direction 9 also answers 0, with exit status 0 and not an error.
    for (const auto& k : cases) {
        ASSERT_EQ(run(folder, std::string("hit a.aseq --image 0 ") + k.args), 0) << k.args;
        EXPECT_EQ(hosttest::readText(folder / "out.txt"), k.answer) << k.args;
    }
}

TEST_F(QvaseqDraw, RefusesWhatItCannotDraw)
{
    // Exit status 1 stands for input that cannot be used: a missing image, an unsuitable palette
    // or a file that is no sequence. Status 2 stands for a wrong command line: no --image, an
    // unsupported depth or a missing coordinate.
    EXPECT_EQ(run(folder, "draw a.aseq --image 1 x.png"), 1);
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "qvaseq: a.aseq has no image 1\n");
    EXPECT_EQ(run(folder, "draw a.aseq --image 0 --palette a.txt x.png"), 1);
    EXPECT_EQ(run(folder, "draw a.aseq x.png"), 2);
    EXPECT_EQ(run(folder, "draw a.aseq --image 0 --depth 12 x.png"), 2);
    EXPECT_EQ(run(folder, "hit a.aseq --image 0 1"), 2);
    EXPECT_EQ(run(folder, "draw a.txt --image 0 x.png"), 1);
}

} // namespace
