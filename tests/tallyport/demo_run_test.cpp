// The reporter on the demo install: scripts/demo.sh --headless over this
// build starts it in C:\install\reporter\, where it shows its backdrop,
// names itself in the trace and ends with its walk's close.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/ui/png.h"
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

namespace {

TEST(ReporterDemoTest, TheHeadlessDemoRunShowsTheBackdropAndEnds)
{
    hosttest::TempFolder temp;
    // The single-instance lock in the test's folder, apart from other runs.
    const std::string command = "cd '" + temp.path() + "' && XDG_RUNTIME_DIR='" + temp.path() + "' QV_DEMO_BUILD_DIR='" + QV_BINARY_DIR + "' bash '" +
                                QV_SOURCE_DIR + "/scripts/demo.sh' --no-build --headless --program tallyport --out out" +
                                " >out.txt 2>&1";
    ASSERT_EQ(testsupport::runCommand(command), 0) << hosttest::readText(temp / "out.txt");

    const std::string reporter = temp / "out/c/install/reporter";
    EXPECT_EQ(hosttest::readText(reporter + "/debug.txt"), "tallyport\n");
    const std::string events = hosttest::readText(temp / "out/events.log");
    EXPECT_EQ(events.find("message-box"), std::string::npos) << events;
    EXPECT_NE(events.find(" exit 0\n"), std::string::npos) << events;

    // The backdrop fills the stage: the screen is neither the frame's black
    // nor the bare stage's white.
    const std::optional<host::PixelBuffer> shot = host::readPng(temp / "out/captures/tallyport/reporter.png");
    ASSERT_TRUE(shot);
    const host::RgbQuad corner = shot->colorOf(shot->pixel(4, 4));
    EXPECT_NE(corner, (host::RgbQuad{0, 0, 0, 0}));
    EXPECT_NE(corner, (host::RgbQuad{255, 255, 255, 0}));
}

} // namespace
