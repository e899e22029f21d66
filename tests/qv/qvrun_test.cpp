// The launcher run whole, headless: from its system check to its first
// screen (the sign-in background from a packed animation) and its end
// through the quit overlay; and the end before any screen when the user
// leaves at the sound check.
#include "launchertest.h"

#include "tests/qmx/animtest.h"
#include "tests/qmx/screencolours.h"
#include "tests/qvpw32/quitfixture.h"
#include "tools/lib/nc1_packer.h"

#include "signin.h"

#include "host/ui/png_file.h"

#include <set>

using namespace launchertest;

namespace {

class LauncherRunTest : public LauncherTest {
protected:
    // The calls recorded that tell the launcher's screens and end apart.
    static std::vector<std::string> calls()
    {
        std::vector<std::string> out;
        for (const std::string& call : QMXTraceCalls())
            if (call == "QuitProc" || call == "DisposeGame")
                out.push_back(call);
        return out;
    }
};

TEST_F(LauncherRunTest, TheSigninBackgroundShowsAndEscThenYesEndsTheLauncher)
{
    // The background: 640 x 480 in two colours, packed.
    tools::RlePicture picture = animtest::solid(640, 480, 60);
    std::fill(picture.pixels.begin(), picture.pixels.begin() + 640 * 240, 50);
    const std::vector<uint8_t> background =
        tools::packNC1(animtest::block(animtest::animation({{0, 0, 0, 0}, {0, 0, -1, 0}}, {picture})));
    std::vector<tools::ContainerResource> resources = quitfixture::resources();
    resources.push_back({"ASEQ", uint16_t(kSigninBackground), "", background});
    resources.push_back({"QVGB", uint16_t(kSigninBackground), "", shelltest::qvgb(shelltest::plainColour)});
    cd().write("SGRSC/qvsignin.RSC", qmxtest::buildContainer(resources));
    install().write("QVCreate.INI", bytesOf("[Artlumen]\r\nCDDrive=" + cdPath() + "\r\nCheckSound=1\r\n"));
    hosttest::TempFolder captures;
    startWorld("at 2000 capture signin\nat 2500 key Esc\nat 3000 key y\n", {{"wave-devices", "none"}}, captures.path());
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(calls(), (std::vector<std::string>{"QuitProc", "DisposeGame"}));
    EXPECT_TRUE(dialogs().empty());
    // The greeting is over: no sound device, and the Esc key ended it.
    EXPECT_EQ(gSigninFlag, 3);
    EXPECT_EQ(resFileCount, 0);
    const auto shot = host::readPngFile(captures / "signin.png", host::PngKind::Rgb);
    ASSERT_TRUE(shot);
    const auto colourAt = [&](int x, int y) {
        const uint8_t* p = &shot->bytes[(size_t(y) * size_t(shot->width) + size_t(x)) * 3];
        return shelltest::Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(colourAt(320, 100), shelltest::plainColour(50));
    EXPECT_EQ(colourAt(320, 400), shelltest::plainColour(60));
}

TEST_F(LauncherRunTest, ExitAtTheSoundCheckEndsBeforeAnyScreen)
{
    startWorld("", {{"wave-devices", "none"}});
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(dialogs(), std::vector<std::string>{"3040 \"Quillmoor\" pressed 1002 -> 0"});
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(gActive, 0);
}

} // namespace
