// The launcher on the demo install through the run command, headless: its
// walk shows the sign-in screen's background and ends with Esc.
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

#include "host/ui/png_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

TEST(LauncherDemoTest, TheWalkShowsTheSigninBackgroundAndEnds)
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

    // The capture shows the background: a picture, not one colour.
    const auto shot = host::readPngFile(temp / "out/captures/QV/signin.png", host::PngKind::Rgb);
    ASSERT_TRUE(shot);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < shot->bytes.size(); i += 3)
        colours.insert(uint32_t(shot->bytes[i]) << 16 | uint32_t(shot->bytes[i + 1]) << 8 | shot->bytes[i + 2]);
    EXPECT_GT(colours.size(), 1u);
}

} // namespace
