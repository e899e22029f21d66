// A lyric line on the stage: only the chosen line drawn, the highlighted
// word in red and the others in blue, a move of the highlight redrawing
// only the words it touches.
#include "Creative/lyricline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "omcanvs.h"
#include "omfont.h"
#include "tests/creative/studiostage.h"

namespace {

std::vector<tools::ContainerResource> resources()
{
    const std::string text = "zzzz zzzz\r\nhello   big world\r\r   \r";
    return {{"TEXT", 900, "", std::vector<uint8_t>(text.begin(), text.end())}};
}

const OMRect kBox(20, 100, 620, 140);

enum class Ink { None, Red, Blue, Other };

class LyricLineTest : public ::testing::Test {
protected:
    // The colour of each column of the box that holds text, left to right.
    std::vector<Ink> columns()
    {
        OMMemCanvas* canvas = studioStage->getOffscreenCanvas();
        OMColor palette[256];
        canvas->getPalette(palette);
        std::vector<Ink> out;
        for (int32_t x = kBox.left(); x < kBox.right(); ++x) {
            // A column takes the ink of its lowest red or blue pixel. A pixel of another colour,
            // such as the background, leaves the value as it was.
            Ink ink = Ink::None;
            for (int32_t y = kBox.top(); y < kBox.bottom(); ++y) {
                const OMColor& c = palette[canvas->getPixels().pixel(x, y) & 0xFF];
                if (c.getRed() > 0xC000 && c.getGreen() < 0x4000 && c.getBlue() < 0x4000)
                    ink = Ink::Red;
                else if (c.getBlue() > 0xC000 && c.getRed() < 0x4000 && c.getGreen() < 0x4000)
                    ink = Ink::Blue;
            }
            out.push_back(ink);
        }
        return out;
    }
    // The first and last column of an ink; -1 when none.
    std::pair<int, int> span(Ink ink)
    {
        // Indices count from the left edge of the box, so they compare directly with text widths.
        const std::vector<Ink> c = columns();
        int first = -1, last = -1;
        for (int i = 0; i < int(c.size()); ++i)
            if (c[size_t(i)] == ink) {
                if (first < 0)
                    first = i;
                last = i;
            }
        return {first, last};
    }
    // Measured with the canvas's own font, so the expectations follow the font instead of fixed
    // pixel counts.
    int32_t width(const char* text) { return studioStage->getOffscreenCanvas()->getFont()->getTextWidth(text); }

    // Members are built in this order and destroyed in reverse, so the stage is there before the
    // container and outlasts it.
    creativetest::StudioStage stage;
    creativetest::OpenContainer container{resources()};
};

TEST_F(LyricLineTest, TheHighlightedWordIsRedAndOnlyTheChosenLineShows)
{
    LyricLine line(900, kBox, 1);
    stage.run(2);
    EXPECT_EQ(span(Ink::Red).first, -1) << "no word is red without a highlight";
    const auto blue = span(Ink::Blue);
    ASSERT_GE(blue.first, 0);
    EXPECT_LT(blue.first, 3) << "left-aligned in the box";

    line.setHighlight(1);
    stage.run(2);
    const int32_t bigLeft = width("hello") + width("   ");
    const auto red = span(Ink::Red);
    ASSERT_GE(red.first, 0);
    EXPECT_GE(red.first, bigLeft - 1);
    EXPECT_LE(red.second, bigLeft + width("big"));
    EXPECT_GT(span(Ink::Blue).second, red.second) << "the word after stays blue";

    line.setHighlight(0);
    stage.run(2);
    // The last red column must lie within "hello". Red left behind on "big" would push it further
    // right.
    EXPECT_LT(span(Ink::Red).second, width("hello") + 1);
    EXPECT_EQ(line.getHighlight(), 0);
}

TEST_F(LyricLineTest, ALineOfSpacesDrawsNothing)
{
    LyricLine line(900, kBox, 2);
    stage.run(2);
    EXPECT_EQ(span(Ink::Blue).first, -1);
    line.selectLine(0);
    stage.run(2);
    EXPECT_GE(span(Ink::Blue).first, 0);
}

} // namespace
