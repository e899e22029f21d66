// The colouring book on the demo install, headless on the virtual clock,
// read from the captures and the event log: the title with the child's
// name (its text holding a "%n" of its own), a fill that is exactly the
// four-neighbour region of the clicked pixel, the paging, and printing
// with the player's switch on and then off.
#include "tests/qvpw32program/democapture.h"
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qvpw32demo;

// The canvas's frame on the stage: the fill stays strictly inside it.
constexpr int kLeft = 195;
constexpr int kTop = 44;
constexpr int kRight = 615;
constexpr int kBottom = 394;

// The canvas's pixels that differ between two captures.
std::set<std::pair<int, int>> canvasChanges(const Capture& a, const Capture& b)
{
    std::set<std::pair<int, int>> out;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x)
            if (a.at(x, y) != b.at(x, y))
                out.insert({x, y});
    return out;
}

// The pixels a click at (x, y) must fill: the four-neighbour region of its
// colour strictly inside the canvas's frame.
std::set<std::pair<int, int>> region(const Capture& before, int x, int y)
{
    const long colour = before.at(x, y);
    std::set<std::pair<int, int>> seen{{x, y}};
    std::vector<std::pair<int, int>> open{{x, y}};
    while (!open.empty()) {
        const auto [px, py] = open.back();
        open.pop_back();
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py - 1}, {px, py + 1}})
            if (nx > kLeft && nx < kRight && ny > kTop && ny < kBottom && before.at(nx, ny) == colour &&
                seen.insert({nx, ny}).second)
                open.emplace_back(nx, ny);
    }
    return seen;
}

// The rows qmxtool draws text with: "#" set, "." not.
std::vector<std::string> drawnText(const std::string& data, const std::string& text, int& ascent)
{
    const testsupport::CommandOutput out = testsupport::commandOutput(
        "'" + std::string(QV_BINARY_DIR) + "/tools/qmxtool' text '" + data + "' 1018 \"" + text + "\"");
    EXPECT_EQ(out.exitCode, 0) << out.out;
    std::istringstream lines(out.out);
    std::string first;
    std::getline(lines, first);
    int width = 0;
    int descent = 0;
    EXPECT_EQ(std::sscanf(first.c_str(), "width %d ascent %d descent %d", &width, &ascent, &descent), 3) << first;
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);)
        rows.push_back(row);
    return rows;
}

TEST(PaintDemoTest, TheColouringBookWalk)
{
    DemoInstall demo("activities", {{"QVPW32/paint_title.txt", "%s", "%n %s"}});
    const std::string captures = demo.folder() + "/captures";
    const std::string printed = demo.folder() + "/printed";
    std::filesystem::create_directories(captures);
    std::filesystem::create_directories(printed);
    const std::vector<Line> log =
        demo.run(walk("paint"), "QVHOST_CAPTURE_DIR='" + captures + "' QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" +
                                    printed + "'");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(linesStarting(log, "resource-missing"), std::vector<std::string>{});
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    EXPECT_GE(timeOf(log, "background 28000 28000"), 0);

    const Capture start(captures, "start");

    // The title: "%n" drawn as it stands, the name in place of "%s", at
    // half the picture's width + 195 - 5 per character, baseline 27, in
    // colour 10.
    const std::string title = "%n Anna's picture";
    int ascent = 0;
    const std::vector<std::string> rows = drawnText(demo.folder() + "/out/e/DATAPW/GRAPHIC.DAT", title, ascent);
    ASSERT_FALSE(rows.empty());
    const int left = 420 / 2 + 195 - 5 * int(title.size());
    const int top = 27 - ascent - 1;
    long ink = -1;
    int wrong = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const long pixel = start.at(left + int(c), top + int(r));
            if (rows[r][c] == '#') {
                if (ink < 0)
                    ink = pixel;
                wrong += pixel != ink;
            } else {
                wrong += pixel == ink;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "the title is not \"" << title << "\"";

    // No colour chosen: the click leaves the picture as it was.
    EXPECT_TRUE(canvasChanges(Capture(captures, "no-colour"), start).empty());

    // The fill: exactly the clicked pixel's region, in one new colour.
    const Capture before(captures, "before");
    const Capture filled(captures, "filled");
    const std::set<std::pair<int, int>> changed = canvasChanges(filled, before);
    EXPECT_EQ(changed, region(before, 250, 300));
    std::set<long> colours;
    for (const auto& [x, y] : changed)
        colours.insert(filled.at(x, y));
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_NE(*colours.begin(), before.at(250, 300));

    // Three areas filled in two colours; the single-pixel area stays.
    const Capture three(captures, "three");
    EXPECT_NE(three.at(450, 100), before.at(450, 100));
    EXPECT_EQ(three.at(450, 100), three.at(470, 290));
    EXPECT_NE(three.at(450, 100), *colours.begin());
    EXPECT_EQ(three.at(603, 52), before.at(603, 52));

    // Picture n has its vertical line at 300 + 8n; paging drops the
    // colouring, and picture 0 comes back as it started.
    const struct {
        const char* capture;
        int line;
        int noLine;
    } pages[] = {{"picture-1", 308, 300}, {"picture-7", 356, 300}, {"picture-0", 300, 308}};
    const long outline = start.at(300, 100);
    for (const auto& page : pages) {
        SCOPED_TRACE(page.capture);
        const Capture shown(captures, page.capture);
        EXPECT_EQ(shown.at(page.line, 100), outline);
        EXPECT_NE(shown.at(page.noLine, 100), outline);
        EXPECT_EQ(shown.at(250, 300), start.at(250, 300));
    }
    EXPECT_TRUE(canvasChanges(Capture(captures, "picture-0"), start).empty());

    // Printing on: the canvas with its margin, limited to the stage, one
    // document. Switched off in the overlay: the disabled button, no print.
    EXPECT_EQ(linesStarting(log, "print part"), std::vector<std::string>{"print part 6 area 151 0 489 438"});
    EXPECT_EQ(linesStarting(log, "print document").size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(printed), std::filesystem::directory_iterator()), 1);
    EXPECT_LT(timeOf(log, "print part 6 area 151 0 489 438"), inputs(log, "key Ctrl+P").at(0));
    const Capture off(captures, "print-off");
    int changedCel = 0;
    for (int y = 405; y < 445; ++y)
        for (int x = 55; x < 95; ++x)
            changedCel += off.at(x, y) != start.at(x, y);
    EXPECT_GT(changedCel, 0) << "the print button does not show its disabled cel";
}

} // namespace
