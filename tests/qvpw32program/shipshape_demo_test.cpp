// The shape game on the demo install, headless on the virtual clock, read
// from the event log: the shapes walk's level-1 problem by the arrow keys
// with one wrong cubby, the level changed in the grown-ups' overlay, a
// level-2 problem sorted by drags, and Esc back to the scene.
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

// The sound ids heard between two times, in order.
std::vector<int> sounds(const std::vector<Line>& log, long from, long to)
{
    std::vector<int> out;
    for (const Line& line : log)
        if (line.time >= from && line.time < to && line.what.rfind("sound ", 0) == 0)
            out.push_back(std::stoi(line.what.substr(6)));
    return out;
}

int count(const std::vector<int>& all, int id)
{
    return int(std::count(all.begin(), all.end(), id));
}

long inputAt(const std::vector<Line>& log, const std::string& step)
{
    for (const Line& line : log)
        if (line.what.rfind("input ", 0) == 0 && line.what.find(step) != std::string::npos)
            return line.time;
    return -1;
}

TEST(ShipShapeDemoTest, TheWalkSortsALevelOneAndALevelTwoProblem)
{
    const std::vector<Line> log = DemoInstall("returning").run(walk("shapes"));
    ASSERT_FALSE(log.empty());
    // Nothing missing: the sub-category word of the level-1 hint is spoken
    // with its lip track.
    EXPECT_EQ(linesStarting(log, "resource-missing"), std::vector<std::string>{});
    EXPECT_GE(timeOf(log, "lips 3029"), 0);
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    EXPECT_GE(timeOf(log, "background 25000 25000"), 0);

    // Level 1: the left cubby's slot sounds (the right cubby is silent),
    // one rejection, the key strip's step.
    const long overlay = inputAt(log, "key Ctrl+P");
    ASSERT_GT(overlay, 0);
    const std::vector<int> first = sounds(log, 0, overlay);
    for (int slot : {3045, 3046, 3047})
        EXPECT_EQ(count(first, slot), 1) << slot;
    EXPECT_EQ(count(first, 4504), 1);
    EXPECT_EQ(count(first, 4411), 1);
    EXPECT_EQ(count(first, 25001), 1);

    // The overlay closed at level 2: the next problem's remark and the
    // level-2 hint; the drags bring both banners and end the problem.
    const long closed = inputAt(log, "key Escape");
    const long sorted = inputAt(log, "capture sorted");
    const std::vector<int> second = sounds(log, closed, sorted);
    const auto hint = std::find(second.begin(), second.end(), 24134);
    ASSERT_NE(hint, second.end());
    EXPECT_EQ(*(hint + 1), 24135);
    EXPECT_EQ(count(second, 4503), 2);
    EXPECT_EQ(count(second, 25001), 1);

    // Esc: the way back's sound and the scene.
    const std::vector<int> leaving = sounds(log, sorted, sorted + 1000);
    ASSERT_FALSE(leaving.empty());
    EXPECT_GE(leaving.front(), 32033);
    EXPECT_LE(leaving.front(), 32035);
    EXPECT_GT(timeOf(log, "background 21882 21882", sorted), sorted);
}

} // namespace
