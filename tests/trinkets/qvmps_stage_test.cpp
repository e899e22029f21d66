// The stage of "qvmps run" and its test class "TestBox".
#include "qvmps_stage.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/drawing/surface.h"
#include "host/ui/png.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcomponent.h"
#include "omscrptb.h"
#include "omtrinket.h"
#include "omtworld.h"
#include "tests/host/temp_folder.h"
#include "tests/ompp/omuitest.h"
#include "tests/support/tool_run.h"

namespace {

TEST(QvmpsStage, IsTheDefaultWorldAndMakesTestBoxesOnlyWhenAsked)
{
    uitest::HeadlessWorld headless;
    OMApp app(2, OMRect(0, 0, 640, 480), 8);
    // The pass without test classes comes first, so a TestBox found in it could not be left over
    // from the other pass. The stage dies at the end of its pass, and the lookup after the loop
    // checks that the class went with it.
    for (const bool testClasses : {false, true}) {
        SCOPED_TRACE(testClasses ? "with test classes" : "without");
        QvmpsStage stage(testClasses);
        OMTrinketWorld& world = stage.world();
        EXPECT_EQ(OMTrinketWorld::getDefaultWorld(), &world);
        EXPECT_EQ(world.getRect(), OMRect(0, 0, 640, 480));
        EXPECT_FALSE(world.isHidden());
        OMScriptableObject* made = OMComponentRegistration::createFromString("testbox", "10 20 30 40 5");
        ASSERT_EQ(made != nullptr, testClasses);
        if (!made)
            continue;
        auto* box = dynamic_cast<OMTrinket*>(made);
        ASSERT_NE(box, nullptr);
        // The text gives left, top, width, height and colour index: 10 + 30 is the right edge 40,
        // and 20 + 40 is the bottom 60.
        EXPECT_EQ(box->getBounds(), OMRect(10, 20, 40, 60));
        EXPECT_EQ(box->getRedrawMode(), 2);
        EXPECT_STREQ(box->getProperty("width"), "30");
        EXPECT_NE(box->findEntry("place"), nullptr);
        EXPECT_EQ(box->getEntries().count(), 1 + 5 + 2 + 9) << "born and the base interface only";
        world.update();
        const host::PixelBuffer& shown = host::windowSurface(world.getHandle())->pixels();
        // The first point lies inside the box and holds its index 5; x 45 is past the right edge
        // at 40 and shows the 255 around it.
        EXPECT_EQ(shown.pixel(15, 25), 5u);
        EXPECT_EQ(shown.pixel(45, 25), 255u);
    }
    EXPECT_EQ(OMComponentRegistration::lookup("TestBox"), nullptr) << "gone with the stage";
}

} // namespace

namespace {

// "qvmps run --test-classes" in a folder: a script's box on the stage, a
// click from the timeline reaching its bound procedure, and a capture.
TEST(QvmpsStage, ARunShowsTheStageAndRoutesTheTimelinesClicks)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "box.mps",
                        "b=TestBox 100 100 50 40 0\nset b mouseDown onDown\nwait\n"
                        "procedure onDown\n[\nget b x x\nsay down x\nquit\n]\n");
    // The capture is timed before the click because the click makes onDown quit, which ends the
    // run. The point 120, 120 lies in the box, which covers 100 to 149 across and 100 to 139 down.
    hosttest::writeText(folder / "input.txt", "after 50 move 0 0\nafter 50 capture stage\nafter 100 click 120 120\n");
    // Both variables are set for this one command, so the test's own environment stays as it was.
    // The error output joins out.txt, so the exact comparison below also shows that no message was
    // printed.
    const std::string command = "cd '" + folder.path() + "' && QVHOST_TIMELINE=input.txt QVHOST_CAPTURE_DIR=. " +
                                testsupport::toolCommand("qvmps") + " run --test-classes box.mps >out.txt 2>&1";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so WIFEXITED has to hold before
    // WEXITSTATUS means anything.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << hosttest::readText(folder / "out.txt");
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "down 100\n");
    const auto shown = host::readPng(folder / "stage.png");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixel(5, 5), 0xFFFFFFu) << "the base provider's white";
    EXPECT_EQ(shown->pixel(120, 120), 0x000000u) << "the box in index 0, black";
    EXPECT_EQ(shown->pixel(150, 120), 0xFFFFFFu) << "right edge exclusive";
    EXPECT_EQ(shown->width(), 640);

    // Without the test classes there is no TestBox: the script waits until
    // the time limit.
    const std::string without = "cd '" + folder.path() + "' && " + testsupport::toolCommand("qvmps") +
                                " run --time-limit 500 box.mps >out.txt 2>&1";
    const int rawWithout = std::system(without.c_str());
    ASSERT_TRUE(WIFEXITED(rawWithout));
    EXPECT_EQ(WEXITSTATUS(rawWithout), 124);
}

} // namespace
