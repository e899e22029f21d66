// "qvmps run" creating every standard click trinket from a script, with the
// button look and slider pieces written with qvaseq into a container
// written with qvrc, in each program's profile.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/temp_folder.h"
#include "tests/trinkets/toolrun.h"

namespace {

using trinkettest::runTool;

// Each step feeds the next: qvaseq turns the two text files into .aseq files, qvrc packs those
// into ui.rsc, and qvmps reads that through --res. The first steps are asserted because the runs
// mean nothing without the container.
TEST(StandardTrinketsRun, ScriptsCreateEveryClassOfTheirProgram)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "button.txt", "sequence\nstep 0 0 0 0\nstep 0 0 1 0\nstep 0 0 2 0\nstep 0 0 -1 0\n"
                                               "image 40 20 3\nimage 40 20 4\nimage 40 20 5\n");
    hosttest::writeText(folder / "arrow.txt",
                        "sequence\nstep 0 0 0 0\nstep 0 0 1 0\nstep 0 0 -1 0\nimage 17 17 3\nimage 17 17 4\n");
    ASSERT_EQ(runTool(folder, "qvaseq' write button.aseq button.txt"), 0) << hosttest::readText(folder / "out.txt");
    ASSERT_EQ(runTool(folder, "qvaseq' write arrow.aseq arrow.txt"), 0) << hosttest::readText(folder / "out.txt");
    std::string pieces;
    // Six ids share the one arrow, so ui.rsc holds ASEQ 11111 to 11116 made from a single file.
    for (int id = 11111; id <= 11116; ++id)
        pieces += " ASEQ:" + std::to_string(id) + "=arrow.aseq";
    ASSERT_EQ(runTool(folder, "qvrc' write ui.rsc ASEQ:3001=button.aseq" + pieces), 0)
        << hosttest::readText(folder / "out.txt");
    // The values said at the end are not simply those given. The hot spot gets 100 before 20 and
    // its x reads 20, playDelay set to 10 reads 50, and position set to 250 reads 99.
    hosttest::writeText(folder / "all.mps", "h=RHotSpot 100 80 20 10\nget h x hx\n"
                                            "b=RPButton 200 200 3001\nset b playDelay 10\nget b playDelay pd\n"
                                            "s=RSlider 10 10 200 30 0 0\nset s position 250\nget s position sp\n"
                                            "w=RWSlider 10 100 200 0 50 10\nget w position wp\n"
                                            "g=RGauge 10 200 0 10 2\nt=RTBitmap 10 20 400 300 5\n"
                                            "say hx pd sp wp\nquit\n");
    // A get that fails leaves its name without a value, and say then prints the name itself, as
    // with hx, sp and wp. The run must still exit with 0, so a failed command does not end the
    // script.
    struct Row {
        const char* profile;
        const char* said;
    };
    // The pre-assessment's hot spot has no "x" and it has no sliders.
    for (const Row& row : {Row{"creative", "20 50 99 0\n"}, Row{"reporter", "20 50 99 0\n"},
                           Row{"assessment", "hx 50 sp wp\n"}}) {
        // Emptied so that a run that writes nothing cannot pass on the text of the row before it.
        hosttest::writeText(folder / "out.txt", "");
        EXPECT_EQ(runTool(folder, std::string("qvmps' run --profile ") + row.profile + " --time-limit 3000 --res ui.rsc all.mps"),
                  0)
            << row.profile;
        EXPECT_EQ(hosttest::readText(folder / "out.txt"), row.said) << row.profile;
    }
}

TEST(StandardTrinketsRun, NumbersPastThirtyTwoBitsAreHeldAtTheirLimits)
{
    hosttest::TempFolder folder;
    // Coordinates are held 2^24 from 0 (an offset then meets the stage edge);
    // the loop counts past its limit.
    hosttest::writeText(folder / "huge.mps", "yield 1\nb=TestBox 99999999999 -99999999999 5 5 3\n"
                                             "get b x bx\nget b y by\nplay b offset 99999999999 0\nget b x ox\n"
                                             "t=RText hi 3 2147483000 10 99999999999 99999999999 1\n"
                                             "s=RSlider -2147483600 0 2147483600 30 99999999999 99999999999\n"
                                             "set s position 2147483640\n"
                                             "w=RWSlider 2147483600 10 2147483000 0 5 5\nget w position wp\n"
                                             "g=RGauge 2147483600 2147483600 0 5 5\n"
                                             "for j 1 3 99999999999\nsay j\nsay bx by ox j wp\nquit\n");
    EXPECT_EQ(runTool(folder, "qvmps' run --profile creative --test-classes --time-limit 3000 huge.mps"), 0)
        << hosttest::readText(folder / "out.txt");
    // The first line comes from inside the loop: j is 1, then adding the step holds it at
    // 2147483647, which is past 3, so there is one round. The 635 is the stage's width of 640 less
    // the box's 5.
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "1\n16777216 -16777216 635 2147483647 0\n");
}

} // namespace
