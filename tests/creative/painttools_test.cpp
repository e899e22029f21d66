// Paint tools: the nearest-colour search over a palette snapshot, the
// animated flood fill on a fixture map (seeded), and the blend's 70/30 mix
// and its colours carried along a stroke;
// the mouse-button test against the headless timeline.
#include "Creative/painttools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "omcanvs.h"
#include "omcolor.h"
#include "tests/creative/studiostage.h"

namespace {

// Canvases need the application: the stage as start-up leaves it.
class PaintTools : public ::testing::Test {
protected:
    creativetest::StudioStage stage;
};

struct Rgb {
    int index;
    int r, g, b;
};

// An 8-bit canvas whose entries 10-245 are near black (1, 1, 1) but for
// the given ones; 0-9 and 246-255 are the system colours, black and white
// among them.
std::unique_ptr<OMMemCanvas> paletteCanvas(const std::vector<Rgb>& entries, int w = 1, int h = 1)
{
    auto canvas = std::make_unique<OMMemCanvas>(w, h, 8);
    OMColor colors[256];
    for (const Rgb& e : entries)
        colors[e.index] = OMColor(uint16_t(e.r << 8), uint16_t(e.g << 8), uint16_t(e.b << 8));
    canvas->setPalette(colors);
    return canvas;
}

uint8_t nearest(int r, int g, int b)
{
    return nearestColor(uint16_t(r * 256), uint16_t(g * 256), uint16_t(b * 256));
}

TEST_F(PaintTools, NearestColorSearchesTenTo245AndGivesZeroWhenNoneIsNear)
{
    const auto canvas = paletteCanvas({{50, 100, 150, 200}, {70, 30, 200, 30}, {71, 30, 200, 30}, {245, 0, 0, 250}});
    snapshotPalette(canvas.get());
    OMColor c;
    EXPECT_EQ(paletteColor(c, 50).getGreen(), 150 << 8);
    EXPECT_EQ(paletteColor(c, 50).getIndex(), -1);
    EXPECT_EQ(paletteColor(c, 300).getRed(), 0) << "an index outside the palette";
    struct Case {
        const char* name;
        int r, g, b;
        int expected;
    };
    for (const Case& k : {
             Case{"exact", 100, 150, 200, 50},
             Case{"near", 101, 151, 199, 50},
             Case{"ties go to the lowest index", 30, 200, 31, 70},
             Case{"245 is searched", 0, 0, 240, 245},
             Case{"distance 9606 from (1, 1, 1): the first of the equals", 99, 0, 0, 10},
             Case{"distance 10000 is not near", 101, 1, 1, 0},
             Case{"white is only among 246-255: nothing near", 255, 255, 255, 0},
         }) {
        EXPECT_EQ(nearest(k.r, k.g, k.b), k.expected) << k.name;
    }
    // The components' low bytes do not count.
    EXPECT_EQ(nearestColor(100 * 256 + 255, 150 * 256 + 255, 200 * 256 + 255), 50);
}

// A fixture map: '#' walls of index 2, '.' the region of index 1, 'o'
// another region of 1 that no path of '.' reaches.
const std::vector<std::string> kMap = {
    "################",
    "#.......#......#",
    "#.......#......#",
    "#.......#......#",
    "#..............#",
    "#.......#......#",
    "#########..#####",
    "#ooooo#........#",
    "#ooooo#........#",
    "################",
};

std::unique_ptr<OMMemCanvas> mapCanvas(const std::vector<std::string>& map)
{
    auto canvas = std::make_unique<OMMemCanvas>(int32_t(map[0].size()), int32_t(map.size()), 8);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_TRUE(canvas->lockBits(&bits, &pitch));
    for (size_t y = 0; y < map.size(); ++y)
        for (size_t x = 0; x < map[y].size(); ++x)
            bits[y * size_t(pitch) + x] = map[y][x] == '#' ? 2 : 1;
    return canvas;
}

// The map as the canvas shows it: both regions '.'.
std::vector<std::string> plain(std::vector<std::string> map)
{
    for (std::string& row : map)
        for (char& c : row)
            c = c == 'o' ? '.' : c;
    return map;
}

std::vector<std::string> picture(OMMemCanvas* canvas)
{
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    canvas->lockBits(&bits, &pitch);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < canvas->getHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < canvas->getWidth(); ++x) {
            const uint8_t v = bits[y * pitch + x];
            row += v == 2 ? '#' : v == 1 ? '.' : v == 9 ? '9' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Steps until the fill ends; the number of steps that ran one.
int runFill(OMMemCanvas* canvas, const OMRect& area)
{
    int steps = 0;
    while (stepFill(canvas, area) == 1 && steps < 1000)
        ++steps;
    return steps;
}

TEST_F(PaintTools, AFillEndsAndCoversOnlyTheConnectedRegion)
{
    for (unsigned seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        auto canvas = mapCanvas(kMap);
        const OMRect all(0, 0, 16, 10);
        startFill(1, 1, 9, canvas.get(), all);
        EXPECT_EQ(picture(canvas.get())[1][1], '9') << "the start pixel at once";
        const int steps = runFill(canvas.get(), all);
        EXPECT_GT(steps, 3) << "it spreads a pixel per step";
        EXPECT_LT(steps, 1000);
        const std::vector<std::string> after = picture(canvas.get());
        int filled = 0;
        for (size_t y = 0; y < kMap.size(); ++y) {
            for (size_t x = 0; x < kMap[y].size(); ++x) {
                if (kMap[y][x] != '.') {
                    EXPECT_EQ(after[y][x], kMap[y][x] == '#' ? '#' : '.') << x << "," << y;
                }
                filled += after[y][x] == '9';
            }
        }
        EXPECT_GT(filled, 10);
        EXPECT_EQ(stepFill(canvas.get(), all), 0) << "ended";
    }
}

TEST_F(PaintTools, AFillStaysInsideItsArea)
{
    const OMRect left(0, 0, 8, 10);
    auto outside = [](const std::vector<std::string>& after) {
        int n = 0;
        for (const std::string& row : after)
            for (size_t x = 8; x < row.size(); ++x)
                n += row[x] == '9';
        return n;
    };
    std::srand(3);
    auto canvas = mapCanvas(kMap);
    startFill(1, 1, 9, canvas.get(), left);
    runFill(canvas.get(), left);
    EXPECT_EQ(outside(picture(canvas.get())), 0);
    EXPECT_EQ(picture(canvas.get())[1][1], '9');

    // A later step given a larger area than the start's keeps to the start's.
    std::srand(3);
    canvas = mapCanvas(kMap);
    startFill(1, 1, 9, canvas.get(), left);
    runFill(canvas.get(), OMRect(0, 0, 16, 10));
    EXPECT_EQ(outside(picture(canvas.get())), 0);
}

TEST_F(PaintTools, FillsThatDoNothingOrEndAtOnce)
{
    const OMRect all(0, 0, 16, 10);
    // The colour already there.
    auto canvas = mapCanvas(kMap);
    startFill(1, 1, 1, canvas.get(), all);
    EXPECT_EQ(stepFill(canvas.get(), all), 0);
    EXPECT_EQ(picture(canvas.get()), plain(kMap));

    // A start outside the area, or outside the canvas.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {-1, 0}, {16, 3}, {3, 10}}) {
        startFill(x, y, 9, canvas.get(), OMRect(2, 1, 8, 5));
        EXPECT_EQ(stepFill(canvas.get(), all), 0) << x << "," << y;
        EXPECT_EQ(picture(canvas.get()), plain(kMap));
    }

    // A one-pixel region: filled by the start, the first step finds nothing
    // more and ends the fill.
    canvas = mapCanvas({"###", "#.#", "###"});
    startFill(1, 1, 9, canvas.get(), OMRect(0, 0, 3, 3));
    EXPECT_EQ(picture(canvas.get())[1], "#9#");
    EXPECT_EQ(stepFill(canvas.get(), OMRect(0, 0, 3, 3)), 1);
    EXPECT_EQ(stepFill(canvas.get(), OMRect(0, 0, 3, 3)), 0);

    // Cancelled: the next step finds no fill.
    canvas = mapCanvas(kMap);
    startFill(1, 1, 9, canvas.get(), all);
    cancelFill();
    EXPECT_EQ(stepFill(canvas.get(), all), 0);
}

// A blend's colours: 20 red, 30 blue, 40 what 70 % red and 30 % blue make,
// 41 the result of a second mix of 40 toward 20.
std::unique_ptr<OMMemCanvas> blendCanvas(int w, int h)
{
    const int red = 200 << 8;
    const int blue = 200 << 8;
    const int mixR = (7 * red + 5) / 10;
    const int mixB = (5 + 3 * blue) / 10;
    const int againR = (7 * (mixR & 0xFF00) + 5 + 3 * red) / 10;
    const int againB = (7 * (mixB & 0xFF00) + 5) / 10;
    return paletteCanvas(
        {{20, 200, 0, 0}, {30, 0, 0, 200}, {40, mixR >> 8, 0, mixB >> 8}, {41, againR >> 8, 0, againB >> 8}}, w, h);
}

TEST_F(PaintTools, ABlendMovesThePixelsSeventyPercentBackTowardTheRecordedOnes)
{
    auto canvas = blendCanvas(4, 2);
    snapshotPalette(canvas.get());
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(canvas->lockBits(&bits, &pitch));
    auto pixels = [&] {
        return std::vector<int>{bits[0], bits[1], bits[2], bits[3], bits[pitch], bits[pitch + 1], bits[pitch + 2],
                                bits[pitch + 3]};
    };
    std::fill(bits, bits + 4, 20);
    std::fill(bits + pitch, bits + pitch + 4, 20);

    endBlend();
    // Clipped to columns 1-2 of the rectangle's two rows.
    const OMRect rect(0, 0, 4, 2);
    const OMRect clip(1, 0, 3, 5);
    blendStep(rect, canvas.get(), clip);
    EXPECT_EQ(pixels(), (std::vector<int>{20, 20, 20, 20, 20, 20, 20, 20})) << "the first call records only";
    std::fill(bits, bits + 4, 30);
    std::fill(bits + pitch, bits + pitch + 4, 30);
    blendStep(rect, canvas.get(), clip);
    EXPECT_EQ(pixels(), (std::vector<int>{30, 40, 40, 30, 30, 40, 40, 30}));
    bits[1] = 20;
    blendStep(rect, canvas.get(), clip);
    EXPECT_EQ(pixels(), (std::vector<int>{30, 41, 40, 30, 30, 40, 40, 30})) << "toward the last mix";

    // Places of the rectangle clipped away at the start are recorded when
    // first seen, not mixed.
    std::fill(bits, bits + 4, 30);
    blendStep(OMRect(0, 0, 4, 2), canvas.get(), OMRect(0, 0, 4, 2));
    EXPECT_EQ(pixels()[0], 30);
    EXPECT_EQ(pixels()[3], 30);
    endBlend();
}

TEST_F(PaintTools, ABlendStrokeCarriesColourAcrossAnEdgeBothWays)
{
    // An 8 x 8 square, red (20) left of column 4 and blue (30) from it; a
    // 4 x 4 dab at columns 0-3, then 2-5, then 0-3 again, over rows 2-5.
    // Each place of the dab keeps what it held at the previous dab: red
    // is carried onto the blue, then the mix back onto the red.
    auto canvas = blendCanvas(8, 8);
    snapshotPalette(canvas.get());
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(canvas->lockBits(&bits, &pitch));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bits[y * pitch + x] = x < 4 ? 20 : 30;
    // The rows of the dab as one expects them, the others as they were.
    const auto expectRows = [&](const std::vector<int>& dabbed, const char* when) {
        for (int y = 0; y < 8; ++y) {
            const std::vector<int> row(bits + y * pitch, bits + y * pitch + 8);
            EXPECT_EQ(row, y >= 2 && y < 6 ? dabbed : std::vector<int>({20, 20, 20, 20, 30, 30, 30, 30}))
                << when << ", row " << y;
        }
    };
    const OMRect clip(0, 0, 8, 8);

    endBlend();
    blendStep(OMRect(0, 2, 4, 6), canvas.get(), clip);
    blendStep(OMRect(2, 2, 6, 6), canvas.get(), clip);
    expectRows({20, 20, 20, 20, 40, 40, 30, 30}, "onto the blue");
    blendStep(OMRect(0, 2, 4, 6), canvas.get(), clip);
    expectRows({20, 20, 41, 41, 40, 40, 30, 30}, "back onto the red");
    endBlend();
}

// Reads the buttons on every idle pass.
struct ButtonWatch {
    std::vector<std::pair<uint32_t, int32_t>> seen;
    void look() { seen.emplace_back(host::timeGetTime(), isMouseButtonDown()); }
};

TEST(PaintToolsMouse, TheButtonsAreReadAtTheCall)
{
    creativetest::StudioStage stage("at 100 move 50 50\nat 200 press\nat 400 release\n");
    ButtonWatch watch;
    OMIdleHook hook(OMMethodLink<ButtonWatch>(&watch, &ButtonWatch::look), 5);
    stage.app().addIdleHook(&hook);
    stage.runUntil(500);
    bool sawDown = false;
    for (const auto& [time, down] : watch.seen) {
        if (time < 200 || time > 400)
            EXPECT_EQ(down, 0) << time;
        else
            sawDown = sawDown || down == 1;
    }
    EXPECT_TRUE(sawDown);
}

} // namespace
