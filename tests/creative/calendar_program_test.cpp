// The calendar in the creative program on the demo install (seeds ann and
// ann-pictures, her birthday on 3 June): the walk from the hub through the picture options
// and back; the greetings in turn on later visits with the month and the
// countdown, the tips for buttons not used yet, the keyboard spots and
// Escape; a child who used every button, on the birthday, hears the
// families and, after two idle minutes, a prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/creative/creativeprogram.h"

namespace {

using creativetest::ProgramRun;

class CalendarProgram : public creativetest::CreativeProgram {
protected:
    void SetUp() override
    {
        CreativeProgram::SetUp();
        useSeed("ann");
    }
    // The host's clips (16800-16937) in order.
    static std::vector<int> hostClips(const std::string& log)
    {
        std::vector<int> clips;
        for (int id : sounds(log))
            if (id >= 16800 && id <= 16937)
                clips.push_back(id);
        return clips;
    }
    static int count(const std::string& log, const std::string& line)
    {
        int n = 0;
        for (const std::string& l : hosttest::splitLines(log))
            if (l.size() > line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0 &&
                l[l.size() - line.size() - 1] == ' ')
                ++n;
        return n;
    }
};

TEST_F(CalendarProgram, TheWalkIntroducesThePanelChoosesAndTheExitReturnsOnce)
{
    const ProgramRun r = run(walk("calendar-enter"), "--host-date=2000-06-01");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(count(r.log, "activity 1"), 1) << r.log;
    EXPECT_EQ(count(r.log, "activity 0"), 2) << r.log;
    // The first visit says the introduction.
    const std::vector<int> clips = hostClips(r.log);
    ASSERT_FALSE(clips.empty()) << r.log;
    EXPECT_EQ(clips.front(), 16850);
    // The picture button, the panel's instruction, item 3's clip, the exit.
    const std::vector<int> all = sounds(r.log);
    std::vector<int> order;
    for (int id : all)
        if (id == 29051 || id == 16190 || id == 16203 || id == 29041)
            order.push_back(id);
    EXPECT_EQ(order, (std::vector<int>{29051, 16190, 16203, 29041}));
    EXPECT_EQ(record().calendarVisits, 0);
}

TEST_F(CalendarProgram, LaterVisitsGreetInTurnWithTheMonthAndTheCountdown)
{
    useSeed("ann-pictures");
    StudioUserRecord rec = record();
    rec.calendarVisits = 0;
    writeRecord(rec);
    // Four visits by the Calendar door, each left by Escape; on the first
    // two keys move the pointer over the keyboard spots.
    std::string timeline;
    for (int i = 0; i < 4; ++i) {
        const int at = 2000 + 12000 * i;
        timeline += "at " + std::to_string(at) + " click 340 80\n";
        if (i == 0)
            timeline += "at " + std::to_string(at + 6000) + " key A\nafter 300 key B\n";
        timeline += "at " + std::to_string(at + 9000) + " key Escape\n";
    }
    timeline += "at 52000 close\nafter 1500 close\n";
    const ProgramRun r = run(timeline, "--host-date=2000-06-01");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(count(r.log, "activity 1"), 4) << r.log;
    EXPECT_EQ(count(r.log, "activity 0"), 5) << r.log;

    // Each greeting, the month (June) and two days to the birthday, then
    // the next tip in turn, said whole.
    const std::vector<int> clips = hostClips(r.log);
    std::vector<std::vector<int>> greetings;
    for (int id : clips) {
        if (id >= 16870 && id <= 16872)
            greetings.emplace_back();
        if (!greetings.empty())
            greetings.back().push_back(id);
    }
    EXPECT_EQ(greetings, (std::vector<std::vector<int>>{{16870, 16805, 16825, 16930, 16931},
                                                        {16871, 16805, 16825, 16932},
                                                        {16872, 16805, 16825, 16933},
                                                        {16870, 16805, 16825, 16934, 16935}}))
        << r.log;

    // One pointer line per key press: the second and the third spot.
    std::vector<std::string> pointers;
    for (const std::string& line : hosttest::splitLines(r.log))
        if (line.find(" pointer ") != std::string::npos)
            pointers.push_back(line.substr(line.find(" pointer ") + 1));
    EXPECT_EQ(std::count(pointers.begin(), pointers.end(), "pointer 514 462"), 1) << r.log;
    EXPECT_EQ(std::count(pointers.begin(), pointers.end(), "pointer 586 462"), 1) << r.log;
    EXPECT_EQ(record().calendarVisits, 1);
}

TEST_F(CalendarProgram, EveryButtonUsedGivesTheFamiliesThenAnIdlePrompt)
{
    useSeed("ann-pictures");
    StudioUserRecord rec = record();
    rec.calendarVisits = 3;
    for (uint8_t& hint : rec.calendarHints)
        hint = 1;
    writeRecord(rec);
    const ProgramRun r =
        run("at 2000 click 340 80\nat 140000 key Escape\nat 143000 close\nafter 1500 close\n",
            "--host-date=2000-06-03 --host-time-limit=200000");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Greeting 1 on the birthday, no tip, family A's first clip, and the
    // first idle prompt once two minutes have passed without a click.
    EXPECT_EQ(hostClips(r.log), (std::vector<int>{16870, 16805, 16827, 16900, 16880})) << r.log;
    EXPECT_EQ(count(r.log, "activity 0"), 2) << r.log;
    EXPECT_EQ(record().calendarVisits, 1);
}

} // namespace
