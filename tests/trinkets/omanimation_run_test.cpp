// The command lines around animations: qvaseq dump and play of a block
// written with qvaseq, and "qvmps run --res", where the block, put in a
// container with qvrc, is created by a script at its stored position and
// its "paused" event reaches the script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/ui/png.h"
#include "tests/host/temp_folder.h"
#include "tests/trinkets/toolrun.h"

namespace {

using trinkettest::runTool;

TEST(AnimationRun, ScriptsCreateAnimationsFromContainers)
{
    hosttest::TempFolder folder;
    // The rate 2561 is 10 * 256 + 1, which big-endian order stores as a rate byte of 10 and an
    // order byte of 1. The -4 step is the pause point behind the "paused" event; two pictures
    // stand before it, so it comes about 200 ms into the run.
    hosttest::writeText(folder / "walk.txt", "order big\nfps 2561\nslot 40 30 0 2\nsequence\n"
                                             "step 0 0 0 0\nstep 5 0 1 0\nstep 0 0 -4 0\nstep 0 0 0 0\nstep 0 0 -1 0\n"
                                             "image 4 4 3\nimage 6 2 .\n");
    ASSERT_EQ(runTool(folder, "qvaseq' write walk.aseq walk.txt"), 0) << hosttest::readText(folder / "out.txt");
    ASSERT_EQ(runTool(folder, "qvrc' write anims.rsc ASEQ:3001=walk.aseq"), 0) << hosttest::readText(folder / "out.txt");
    // The script asks for 300 300 while the block's slot holds 40 30, so the expected "at 40 30"
    // shows the stored position winning over the arguments. Only onPaused calls quit: a run that
    // returns 0 has received the event.
    hosttest::writeText(folder / "walk.mps", "a=OMAnimation 300 300 3001\nset a paused onPaused\n"
                                             "get a x x\nget a y y\nsay at x y\nwait\n"
                                             "procedure onPaused\n[\nsay paused\nquit\n]\n");
    EXPECT_EQ(runTool(folder, "qvmps' run --time-limit 5000 --res anims.rsc walk.mps"), 0)
        << hosttest::readText(folder / "out.txt");
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "at 40 30\npaused\n");

    // Without the container the class makes nothing.
    hosttest::writeText(folder / "out.txt", "");
    // With no animation there is no "paused" event and quit is never reached, so the time limit
    // ends the run with 124.
    EXPECT_EQ(runTool(folder, "qvmps' run --time-limit 500 walk.mps"), 124);
    hosttest::writeText(folder / "out.txt", "");
    EXPECT_EQ(runTool(folder, "qvmps' run --res walk.txt walk.mps"), 1);
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "qvmps: walk.txt is not a resource container\n");
}

TEST(AnimationRun, DeepStagesColourAnAnimationWithThePaletteOfItsId)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "dot.txt", "fps 10\nslot 40 30 0 0\nsequence\nstep 0 0 -4 0\nstep 0 0 0 0\n"
                                            "step 0 0 -1 0\nimage 4 4 3\n");
    ASSERT_EQ(runTool(folder, "qvaseq' write dot.aseq dot.txt"), 0) << hosttest::readText(folder / "out.txt");
    // Every colour of the palette is (0x10, 0x20, 0x30), in the low bytes.
    std::string palette;
    // Each channel is a two-byte word, the value first and then 0x7F, which makes 256 * 3 * 2 =
    // 1536 bytes. Reading the wrong byte of a word would show as 0x7F in the captured colour.
    for (int i = 0; i < 256; ++i)
        for (char v : {'\x10', '\x20', '\x30'})
            palette += std::string{v, '\x7F'};
    hosttest::writeText(folder / "dot.qvgb", palette);
    ASSERT_EQ(runTool(folder, "qvrc' write dot.rsc ASEQ:3001=dot.aseq QVGB:3001=dot.qvgb"), 0)
        << hosttest::readText(folder / "out.txt");
    // This script has no quit, so 124 is the expected status of each run below.
    hosttest::writeText(folder / "dot.mps", "a=OMAnimation 300 300 3001\nwait\n");
    // The capture at 200 ms must fall inside the 400 ms limit. The leading pause step holds the
    // single picture on the stage until then.
    hosttest::writeText(folder / "input.txt", "after 200 capture stage\n");
    setenv("QVHOST_TIMELINE", "input.txt", 1);
    setenv("QVHOST_CAPTURE_DIR", ".", 1);
    for (const char* depth : {"8", "16", "24", "32"}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(runTool(folder, std::string("qvmps' run --time-limit 400 --depth ") + depth + " --res dot.rsc dot.mps"),
                  124);
        const auto shown = host::readPng(folder / "stage.png");
        ASSERT_TRUE(shown);
        // Point (41, 31) lies inside the 4 x 4 picture placed at (40, 30). The mask keeps the
        // upper four bits of each channel, because a 16-bit stage cannot hold all eight.
        if (std::string(depth) == "8")
            EXPECT_EQ(shown->pixel(41, 31), 0x808000u) << "index 3 of the stage's palette";
        else
            EXPECT_EQ(shown->pixel(41, 31) & 0xF0F0F0u, 0x102030u) << "the palette of the animation's id";
    }
    unsetenv("QVHOST_TIMELINE");
    unsetenv("QVHOST_CAPTURE_DIR");
}

TEST(AnimationRun, QvaseqDumpsAndPlaysThroughTheEngine)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "hop.txt", "order big\nfps 2561\nslot 1 255 136 7\nsequence\n"
                                            "step 0 0 0 0\nstep 0 0 -101 12\nstep 2 0 1 0\nstep 0 0 -500 0\n"
                                            "step 0 0 -2 0\nstep 0 0 -1 0\nstep 9 9 9 9\n"
                                            "sequence\nstep 0 0 1 0\nstep 0 0 -1 0\n"
                                            "image\nrow . 5 5 .\nrow 6 6 6 1f\nimage 2 1 9\n");
    ASSERT_EQ(runTool(folder, "qvaseq' write hop.aseq hop.txt"), 0) << hosttest::readText(folder / "out.txt");
    EXPECT_EQ(runTool(folder, "qvaseq' dump hop.aseq"), 0);
    // The slot's third byte, 136 or 0x88, carries the signs, turning 1 and 255 into -1 and -255.
    // The sequence stops at its end record, index 5, so the "step 9 9 9 9" behind it is not
    // listed.
    EXPECT_EQ(hosttest::readText(folder / "out.txt"),
              "sequences 2\nimages 2\nfps 10\nslot x -1 y -255 z 7\n"
              "sequence 0 last 5\n  0 0 0 0\n  0 0 -101 12\n  2 0 1 0\n  0 0 -500 0\n  0 0 -2 0\n  0 0 -1 0\n"
              "sequence 1 last 1\n  0 0 1 0\n  0 0 -1 0\n"
              "image 0 4 2\n  row . 5 5 .\n  row 6 6 6 1f\nimage 1 2 1\n  row 9 9\n");

    hosttest::writeText(folder / "out.txt", "");
    // "show" prints the position and then the image. A picture followed by a sound record lasts 95
    // ms here and the others 100, giving 95, 195, 290 and 390. The second pass uses up the
    // repeats, so it finishes with "end" and "paused" instead of a loop.
    EXPECT_EQ(runTool(folder, "qvaseq' play hop.aseq --repeat 2 --ms 700"), 0);
    EXPECT_EQ(hosttest::readText(folder / "out.txt"),
              "0 show 0 0\n95 sound 12\n95 show 2 1\n195 special -500\n195 loop\n195 show 0 0\n"
              "290 sound 12\n290 show 2 1\n390 special -500\n390 end\n390 paused\n");
    hosttest::writeText(folder / "out.txt", "");
    // Sequence 1 has no loop record: its end record hides the animation at 100 ms and no "paused"
    // follows.
    EXPECT_EQ(runTool(folder, "qvaseq' play hop.aseq --sequence 1 --ms 300"), 0);
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "0 show 0 1\n100 hidden\n");

    // A block cut short fails the checks.
    hosttest::writeText(folder / "out.txt", "");
    // One missing byte at the end is enough for the whole block to be refused.
    std::string bytes = hosttest::readText(folder / "hop.aseq");
    hosttest::writeText(folder / "cut.aseq", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(runTool(folder, "qvaseq' dump cut.aseq"), 1);
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "cut.aseq: not a valid ASEQ block\n");
}

} // namespace
