// The launcher on the demo install through the run command, headless: its
// walk shows the sign-in screen's background, opens the quit overlay and
// answers no (the screen comes back pixel for pixel), then opens it again
// and answers yes.
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

#include "host/ui/png_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

TEST(LauncherDemoTest, TheWalkShowsTheSigninScreenAndEndsThroughTheQuitOverlay)
{
    hosttest::TempFolder temp;
    const std::string command = "cd '" + temp.path() + "' && QV_DEMO_BUILD_DIR='" + QV_BINARY_DIR +
                                "' bash '" + QV_SOURCE_DIR + "/scripts/demo.sh' --headless --no-build --out out 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    ASSERT_EQ(testsupport::closePipe(pipe, command), 0) << output;

    // The event log printed at the end: QV started and ended with 0, asking
    // nothing on the way.
    EXPECT_NE(output.find(" start QV"), std::string::npos) << output;
    EXPECT_NE(output.find(" exit 0"), std::string::npos) << output;
    EXPECT_EQ(output.find(" dialog "), std::string::npos) << output;
    EXPECT_EQ(output.find(" program-start"), std::string::npos) << output;

    // The question twice, the goodbye once, then the end.
    const size_t asked = output.find(" sound 21024\n");
    const size_t askedAgain = output.find(" sound 21024\n", asked + 1);
    const size_t goodbye = output.find(" sound 21099\n");
    ASSERT_NE(askedAgain, std::string::npos) << output;
    EXPECT_LT(askedAgain, goodbye) << output;
    EXPECT_LT(goodbye, output.find(" exit 0")) << output;

    // The capture shows the background: a picture, not one colour; the
    // overlay covers part of it, and "n" shows it again as it was.
    const auto shot = host::readPngFile(temp / "out/captures/QV/signin.png", host::PngKind::Rgb);
    ASSERT_TRUE(shot);
    const auto quit = host::readPngFile(temp / "out/captures/QV/quit.png", host::PngKind::Rgb);
    const auto back = host::readPngFile(temp / "out/captures/QV/back.png", host::PngKind::Rgb);
    ASSERT_TRUE(quit && back);
    EXPECT_NE(quit->bytes, shot->bytes);
    EXPECT_EQ(back->bytes, shot->bytes);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < shot->bytes.size(); i += 3)
        colours.insert(uint32_t(shot->bytes[i]) << 16 | uint32_t(shot->bytes[i + 1]) << 8 | shot->bytes[i + 2]);
    EXPECT_GT(colours.size(), 1u);
}

} // namespace
