// RSelList and RToon as scripts make them in the program run headless: the
// list typed into and drawn with the bitmap font of the pictures file, the
// sprite's run to its "finished".
#include "tests/assessment/assessmentrun.h"

#include "host/ui/png.h"
#include "tools/lib/qvgb_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Entry i is (i, 255 - i, 9).
std::vector<uint8_t> rampQvgb()
{
    tools::Palette palette;
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), 9};
    return tools::writeQvgb(palette);
}

// Three 10 x 10 pictures, 10 a second.
std::vector<uint8_t> threeFrames()
{
    tools::AseqDescription d;
    d.framesPerSecond = 10;
    d.sequences = {{{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, -1, 0}}};
    for (int i = 0; i < 3; ++i)
        d.images.push_back({10, 10, std::vector<int>(100, 50 + i)});
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

TEST(ToonListRunTest, ScriptsMakeTheListAndTheSprite)
{
    assessmenttest::ProgramFolder folder;
    folder.write("c/ZNTDescriptor.txt", "AODLL pictures.rsc\r\nWaveDLL sounds.rsc\r\nIntroScene 100\r\n");
    folder.container("c/PRsc/pictures.rsc", {{"QVGB", 100, {}, rampQvgb()},
                                             {"ASEQ", 100, {}, assessmenttest::solidAnimation(640, 480, 120)},
                                             {"ASEQ", 300, {}, threeFrames()},
                                             {"NFNT", 300, {}, assessmenttest::blockFont(10)}});
    folder.container("c/PRsc/sounds.rsc", {});
    folder.write("c/PScripts/welcome.mps", "Scene IntroScene\n"
                                           "l=RSelList 100 100 200 60\n"
                                           "set l textFontID 300\n"
                                           "set l highlightedBackgroundColor 40\n"
                                           "play l addListEntry Bo\nplay l addListEntry Al\n"
                                           "play l addChar b\nsay r RESULT\n"
                                           "get l currentEntry e\nsay entry e\n"
                                           "t=RToon 10 10 300 0 0 0\nset t finished done\n"
                                           "play t startToon 0 2 1 0\nwait\n"
                                           "procedure done\n[\nget t frame f\nsay frame f\nexec false\n]\n");
    folder.timeline("at 150 capture list\n");
    const assessmenttest::RunResult r = folder.run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.trace, "r 0\nentry Bo\nframe 2\n");
    const std::optional<host::PixelBuffer> shot = host::readPng(folder.path("captures/list.png"));
    ASSERT_TRUE(shot);
    // "Bo" on the second row is highlighted, its typed B in the matched
    // colour (index 1, a fixed entry of the system's: dark red); "Al" above
    // it in the normal colour (index 3: olive).
    EXPECT_EQ(shot->pixel(104, 118), 40u << 16 | 215u << 8 | 9u);
    EXPECT_EQ(shot->pixel(112, 118), 0x800000u);
    EXPECT_EQ(shot->pixel(112, 106), 0x808000u);
    // The sprite shows one of its pictures.
    const uint32_t sprite = shot->pixel(15, 15);
    EXPECT_TRUE(sprite == (50u << 16 | 205u << 8 | 9u) || sprite == (51u << 16 | 204u << 8 | 9u) ||
                sprite == (52u << 16 | 203u << 8 | 9u));
}

} // namespace
