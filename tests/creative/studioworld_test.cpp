// The stage: one backdrop from screen to screen, the palette kept when a
// screen names none, the window black at once when blanked, and no press
// on the picture counted while it is blank or queued before the reveal.
#include "Creative/studioworld.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/ui/input.h"
#include "omcanvs.h"
#include "tests/creative/studiostage.h"

namespace {

using creativetest::aseq;

// A QVGB palette: entry i is (red, i, 255 - i), each 8-bit value in 16 bits.
std::vector<uint8_t> palette(uint8_t red)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 256; ++i)
        for (int v : {int(red), i, 255 - i}) {
            out.push_back(uint8_t(v));
            out.push_back(0);
        }
    return out;
}

std::vector<tools::ContainerResource> resources()
{
    return {
        {"ASEQ", 500, "", aseq({{0, 0, 0}}, {30}, 640, 480)},
        {"ASEQ", 501, "", aseq({{0, 0, 0}}, {40}, 640, 480)},
        {"QVGB", 600, "", palette(7)},
        {"QVGB", 601, "", palette(9)},
    };
}

int presses = 0;
void countPress(OMLinkArgument) { ++presses; }

void click(int32_t x, int32_t y)
{
    host::inputMouseMove(x, y);
    host::inputMouseButton(host::MouseButton::Left, true);
    host::inputMouseButton(host::MouseButton::Left, false);
}

class StudioWorldTest : public ::testing::Test {
protected:
    void SetUp() override { presses = 0; }

    uint32_t offscreen(int32_t x, int32_t y) { return studioStage->getOffscreenCanvas()->getPixels().pixel(x, y); }
    uint16_t paletteRed(int index)
    {
        OMColor colors[256];
        studioStage->getOffscreenCanvas()->getPalette(colors);
        return colors[index].getRed();
    }

    creativetest::StudioStage stage;
    creativetest::OpenContainer container{resources()};
};

TEST_F(StudioWorldTest, ScreensShareOneBackdropAndKeepThePaletteWithoutOne)
{
    // As an activity does: the screen, then the reveal.
    loadScreen(500, 600, nullptr);
    OMPaletteURL* backdrop = studioStage->getBackdrop();
    ASSERT_NE(backdrop, nullptr);
    revealStage();
    EXPECT_EQ(offscreen(5, 5), 30u);
    EXPECT_EQ(paletteRed(100), 7 << 8);

    loadScreen(501, 0, nullptr);
    EXPECT_EQ(studioStage->getBackdrop(), backdrop);
    revealStage();
    EXPECT_EQ(offscreen(5, 5), 40u);
    EXPECT_EQ(paletteRed(100), 7 << 8) << "palette 0 keeps the previous screen's";

    loadScreen(500, 601, nullptr);
    revealStage();
    EXPECT_EQ(offscreen(639, 479), 30u);
    EXPECT_EQ(paletteRed(100), 9 << 8);
}

TEST_F(StudioWorldTest, BlankingTurnsTheWindowBlackAtOnce)
{
    loadScreen(500, 600, nullptr);
    revealStage();
    ASSERT_EQ(stage.shown(320, 240), 30u);
    blankStage();
    EXPECT_EQ(stage.shown(320, 240), 0u);
    EXPECT_EQ(stage.shown(0, 0), 0u);
    EXPECT_EQ(stage.shown(639, 479), 0u);
    revealStage();
    EXPECT_EQ(stage.shown(320, 240), 30u) << "the reveal draws the whole stage at once";
}

TEST_F(StudioWorldTest, PressesWhileBlankAndQueuedBeforeTheRevealAreLost)
{
    const OMFunctionLink press(&countPress, 0);
    loadScreen(500, 600, &press);
    revealStage();
    std::vector<int> counted;
    const auto count = [&] { counted.push_back(presses); };
    stage.play({
        [] { click(100, 100); },
        count,
        [] {
            blankStage();
            click(100, 100);
        },
        count,
        [] {
            click(100, 100);
            revealStage();
        },
        count,
        [] { click(100, 100); },
        count,
    });
    // A press on the bare picture counts; on the blank stage, or queued
    // before the reveal, it does not.
    EXPECT_EQ(counted, (std::vector<int>{1, 1, 1, 2}));
}

} // namespace
