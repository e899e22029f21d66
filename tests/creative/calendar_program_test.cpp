// The calendar in the creative program on the demo install (seeds ann and
// ann-pictures, her birthday on 3 June): the walk from the hub through the
// picture options and back, the print button and the ways back clear of
// the host; the greetings in turn on later visits with the month and the
// countdown, the tips for buttons not used yet, the keyboard spots and
// Escape; a child who used every button, on the birthday, hears the
// families and, after two idle minutes, a prompt; the month page walk
// (a sticker, a mark, the months, a print, the way back and in again),
// and a page of the seed shown again with a quit right after a drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ui/png_file.h"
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

    // While the host speaks, the print button and both ways back show
    // their own border and fill, as the previous-month arrow (a button
    // of the same colours, far from the host) does.
    const auto shown = host::readPngFile(capture("calendar"), host::PngKind::Rgb);
    ASSERT_TRUE(shown);
    const auto rgb = [&](int x, int y) {
        const size_t at = size_t(y * shown->width + x) * 3;
        return std::vector<uint8_t>(shown->bytes.begin() + long(at), shown->bytes.begin() + long(at) + 3);
    };
    const auto border = rgb(10, 8);
    const auto fill = rgb(11, 9);
    ASSERT_NE(border, fill);
    struct Button {
        const char* name;
        int left, top, right, bottom;
    };
    for (const Button& b : {Button{"print", 533, 446, 567, 478}, Button{"back", 569, 446, 603, 478},
                            Button{"other back", 605, 446, 639, 478}}) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(rgb(b.left, b.top), border);
        EXPECT_EQ(rgb(b.right - 1, b.bottom - 1), border);
        EXPECT_EQ(rgb(b.left + 1, b.top + 1), fill);
        EXPECT_EQ(rgb(b.right - 2, b.bottom - 2), fill);
    }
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

// A page slot as the record holds it (packed there).
::CalendarPage pageOf(const StudioUserRecord& r, int slot)
{
    ::CalendarPage page;
    std::memcpy(&page, &r.calendarPages[slot], sizeof page);
    return page;
}

TEST_F(CalendarProgram, ThePageWalkKeepsThePagePrintsAndShowsItAgain)
{
    const std::string print = folder_ / "print";
    const ProgramRun r = run(walk("calendar-page"), "--host-printer=pdf --host-print-dir='" + print + "'");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(count(r.log, "activity 1"), 2) << r.log;
    EXPECT_TRUE(has(r.log, "print document \"Bramblewick\" 1 page(s)")) << r.log;
    EXPECT_TRUE(std::filesystem::exists(print + "/Bramblewick.pdf"));

    // Slot 1: January 2000 with the sticker where it was dropped and the
    // mark in the cell of the 1st (a Saturday: row 0, column 6).
    const StudioUserRecord rec = record();
    EXPECT_EQ(rec.calendarLastPage, 1);
    const ::CalendarPage page = pageOf(rec, 1);
    EXPECT_EQ(page.monthIndex, 0);
    EXPECT_EQ(page.year, 2000);
    EXPECT_EQ(page.stickerCount, 1);
    EXPECT_GE(page.stickers[0].id, 16250);
    EXPECT_LE(page.stickers[0].id, 16389);
    EXPECT_EQ(page.stickers[0].centreX, 300);
    EXPECT_EQ(page.stickers[0].centreY, 180);
    EXPECT_EQ(page.stickers[1].id, 0);
    EXPECT_EQ(page.markCount, 1);
    EXPECT_EQ(page.cells[0][6].smallMark, 16700);
    EXPECT_EQ(page.cells[0][6].bigMark, 0);
    // The way back kept the picture as picture 1.
    EXPECT_EQ(rec.calendarPictureCount, 1);
    EXPECT_EQ(rec.calendarPictureLast, 1);
    EXPECT_EQ(std::filesystem::file_size(root_ + "/c/install/users/user3P1.dat"), uintmax_t(8 + 485 * 345));

    // In again, the picture is as it was left; the next month's was not.
    const auto decorated = host::readPngFile(capture("decorated"), host::PngKind::Rgb);
    const auto next = host::readPngFile(capture("next"), host::PngKind::Rgb);
    const auto again = host::readPngFile(capture("again"), host::PngKind::Rgb);
    ASSERT_TRUE(decorated && next && again);
    int differ = 0;
    for (int y = 5; y < 350; ++y)
        for (int x = 5; x < 490; ++x) {
            const size_t at = size_t(y * 640 + x) * 3;
            differ += std::memcmp(&decorated->bytes[at], &again->bytes[at], 3) != 0;
        }
    EXPECT_EQ(differ, 0);
    differ = 0;
    for (int y = 160; y < 200; ++y)
        for (int x = 278; x < 322; ++x) {
            const size_t at = size_t(y * 640 + x) * 3;
            differ += std::memcmp(&decorated->bytes[at], &next->bytes[at], 3) != 0;
        }
    EXPECT_GT(differ, 1000);
}

TEST_F(CalendarProgram, ASeedPageComesBackAndAQuitAfterADropKeepsThePicture)
{
    useSeed("ann-pictures");
    // January 2000 from slot 1, February new; a sticker dropped on it, then
    // the quit panel's two closes.
    const ProgramRun r = run("at 3000 click 340 80\nafter 3000 click 460 23\nafter 1500 press 531 40\n"
                             "after 300 move 300 180\nafter 300 release\nafter 300 close\nafter 1500 close\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // The restored sticker sounded as it landed.
    const size_t entered = r.log.find(" activity 1\n");
    ASSERT_NE(entered, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" sound 16250\n", entered), std::string::npos) << r.log;
    const StudioUserRecord rec = record();
    EXPECT_EQ(rec.calendarLastPage, 2);
    const ::CalendarPage january = pageOf(rec, 1);
    EXPECT_EQ(january.monthIndex, 0);
    EXPECT_EQ(january.stickers[0].id, 16250);
    EXPECT_EQ(january.cells[1][1].smallMark, 16701);
    const ::CalendarPage february = pageOf(rec, 2);
    EXPECT_EQ(february.monthIndex, 1);
    EXPECT_EQ(february.year, 2000);
    EXPECT_EQ(february.stickerCount, 1);
    EXPECT_EQ(february.stickers[0].centreX, 300);
    // The quit wrote the new picture after the seed's picture 1.
    EXPECT_EQ(rec.calendarPictureCount, 2);
    EXPECT_EQ(rec.calendarPictureLast, 2);
    EXPECT_EQ(std::filesystem::file_size(root_ + "/c/install/users/user3P2.dat"), uintmax_t(8 + 485 * 345));
}

} // namespace
