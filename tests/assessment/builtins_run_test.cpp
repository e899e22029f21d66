// The built-in functions as scripts call them in the program run headless:
// scenes, palettes, the backdrop's fill and the dissolves seen in the
// captures; RandomNumber and RDitty heard in the trace.
#include "tests/assessment/assessmentrun.h"

#include "host/ui/png.h"
#include "tools/lib/qvgb_writer.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using assessmenttest::ProgramFolder;
using assessmenttest::RunResult;
using Lines = std::vector<std::string>;

// Entry i is (i, 255 - i, blue).
std::vector<uint8_t> rampQvgb(uint8_t blue)
{
    // Red and green carry the entry's index and blue the palette it came from, so one captured
    // pixel tells both which index was drawn and which palette coloured it.
    tools::Palette palette;
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), blue};
    return tools::writeQvgb(palette);
}

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Red is in the high byte and the top eight bits stay 0, the form in which at() returns a
    // captured pixel.
    return r << 16 | g << 8 | b;
}

std::vector<uint8_t> tone(int blocks)
{
    return tools::writeWave(std::vector<uint8_t>(size_t(blocks) * 1024, 160), 11025);
}

// Each test gets a fresh folder with the same two containers and writes only its own script, and a
// timeline if it needs captures.
class BuiltinsRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.write("c/ZNTDescriptor.txt",
                      "AODLL pictures.rsc\r\nWaveDLL sounds.rsc\r\nIntroScene 100\r\nGameScene 101\r\n");
        // Scene 100 is one picture filling the 640 x 480 stage with index 120, so any pixel can
        // stand for the whole. Palette 7 differs from palette 100 only in blue, 200 against 9.
        folder_.container("c/PRsc/pictures.rsc", {{"QVGB", 100, {}, rampQvgb(9)},
                                                  {"ASEQ", 100, {}, assessmenttest::solidAnimation(640, 480, 120)},
                                                  {"QVGB", 7, {}, rampQvgb(200)}});
        folder_.container("c/PRsc/sounds.rsc",
                          {{"WAVE", 12, {}, tone(2)}, {"WAVE", 13, {}, tone(2)}, {"WAVE", 14, {}, tone(2)}});
    }
    uint32_t at(const std::string& capture, int32_t x, int32_t y) const
    {
        // A capture that is absent or unreadable gives 0xFFFFFFFF, which no rgb() value equals, so
        // the comparison fails instead of passing as black.
        const std::optional<host::PixelBuffer> shot = host::readPng(folder_.path("captures/" + capture + ".png"));
        return shot ? shot->pixel(x, y) : 0xFFFFFFFFu;
    }

    ProgramFolder folder_;
};

TEST_F(BuiltinsRunTest, ScenePaletteCopiesAndTheBackdropsFill)
{
    // One step a pause (900 ms) apart, each captured in between.
    folder_.write("c/PScripts/welcome.mps", "Scene IntroScene\nfadeFromBlack\npause 1\n"
                                            "copyPal 7 120 120 120\npause 1\n"
                                            "copyPal 7 130 120 120\npause 1\n"
                                            "BlackScreen 130\npause 1\n"
                                            "fadeToBlack\npause 1\n"
                                            "Scene NoSuchKey\nScene 0\nsay still here\npause 1\nexec false\n");
    // Each capture falls 450 ms into one of the 900 ms pauses, midway between two steps; a changed
    // pause in the script moves the later times too.
    folder_.timeline("at 450 capture scene\nat 1350 capture copied\nat 2250 capture nothing\n"
                     "at 3150 capture filled\nat 4050 capture black\nat 4950 capture same\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 0);
    // The unknown scene key and scene 0 neither stop the script nor add a line to the trace.
    EXPECT_EQ(r.trace, "still here\n");
    EXPECT_EQ(at("scene", 320, 240), rgb(120, 135, 9));
    EXPECT_EQ(at("copied", 320, 240), rgb(120, 135, 200));
    // first > last copies nothing.
    EXPECT_EQ(at("nothing", 320, 240), rgb(120, 135, 200));
    // Blue 9 also shows that the copy from 130 to 120 left entry 130 alone; with its bounds
    // swapped it would read 200 here.
    EXPECT_EQ(at("filled", 320, 240), rgb(130, 125, 9));
    EXPECT_EQ(at("black", 320, 240), 0u);
    EXPECT_EQ(at("same", 320, 240), 0u);
}

TEST_F(BuiltinsRunTest, RandomNumberSetsResult)
{
    // Equal bounds leave one possible number, so the trace does not depend on the seed.
    folder_.write("c/PScripts/welcome.mps",
                  "RandomNumber 5 5\nsay r RESULT\nRandomNumber 7 7 7\nsay r RESULT\nexec false\n");
    EXPECT_EQ(folder_.run().trace, "r 5\nr 7\n");
}

TEST_F(BuiltinsRunTest, RDittyPlaysAnAlbumFromTheSounds)
{
    folder_.write("c/PScripts/welcome.mps", "e=RDitty other\nset e repeat 2\nget e repeat n\nsay repeat n\n"
                                            "d=RDitty music\nset d start began\nset d finished ended\n"
                                            "set d volume 150\nget d volume n\nsay volume n\n"
                                            "play d resAlbum WAVE 12 13 14\nwait\n"
                                            "procedure began\n[\nsay start\n]\n"
                                            "procedure ended\n[\nsay finished\nexec false\n]\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 0);
    // A repeat set to 2 reads back as 3 and a volume of 150 as 100. The start procedure runs for
    // each of the album's three sounds, the finish procedure once after the last.
    EXPECT_EQ(r.trace, "repeat 3\nvolume 100\nstart\nstart\nstart\nfinished\n");
}

TEST_F(BuiltinsRunTest, RDittyFinishesAtOnceForAMissingResource)
{
    folder_.write("c/PScripts/welcome.mps", "d=RDitty music\nset d finished ended\n"
                                            "play d resSingle WAVE 99\nsay asked\nwait\n"
                                            "procedure ended\n[\nget d status s\nsay finished s\nexec false\n]\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 0);
    // The finish procedure runs within the play command, and its "exec false" ends the program
    // before "say asked" is reached.
    EXPECT_EQ(r.trace, "finished 0\n");
}

// The program ends while a ditty, an effect and the music play: all are
// freed, and the ditty says nothing.
TEST_F(BuiltinsRunTest, EndsWhileEverythingPlays)
{
    // The music's fade-in of 3 seconds outlasts the 900 ms pause, so the program ends with the
    // fade under way.
    folder_.write("c/PScripts/welcome.mps", "d=RDitty music\nset d finished ended\n"
                                            "play d resAlbum WAVE 12 13 14\nStartBackgroundMusic 12 50 3\n"
                                            "PlaySFX 13\npause 1\nexec false\n"
                                            "procedure ended\n[\nsay finished\n]\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.trace, "");
}

} // namespace
