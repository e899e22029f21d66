// The calendar's month page as data: pages read back from a damaged record
// keep only what is valid, with the stored mark count, and are written
// within their slot, the slots rotate, the grid's days and shared cells,
// and the bins' paging wraps.
#include "Creative/calendar/monthpage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Creative/dates.h"

namespace {

using namespace calendarpage;

// Zeroes the whole record bytewise, so calendarLastPage and every slot start at 0. Each case takes
// a new one, and damage done in one case can't reach the next.
std::unique_ptr<StudioUserRecord> blankRecord()
{
    auto r = std::make_unique<StudioUserRecord>();
    std::memset(r.get(), 0, sizeof *r);
    return r;
}

// Each case sets up a good page in slot 3, damages it there, then takes it through readPage,
// writePage and readPage again. The expected numbers are what is left after the first reading.
TEST(CalendarPageRecord, ReadKeepsOnlyValidEntriesAndWriteStaysInItsSlot)
{
    struct Case {
        const char* name;
        void (*damage)(CalendarPage&);
        size_t stickers;
        int32_t marks;
    };
    const Case cases[] = {
        {"clean", [](CalendarPage&) {}, 2, 2},
        {"31 stickers listed", [](CalendarPage& p) {
             // Every entry is made valid, so the count is the only thing wrong: reading has to
             // stop at 30 although 31 are listed.
             p.stickerCount = 31;
             for (CalendarSticker& s : p.stickers)
                 s = {16300, 100, 100, 1};
         }, 30, 2},
        {"sticker id outside the range", [](CalendarPage& p) { p.stickers[0].id = 16450; }, 1, 2},
        {"sticker centre off the picture", [](CalendarPage& p) { p.stickers[1].centreY = 400; }, 1, 2},
        // The mark count is the page's own: the marks the child dropped.
        {"unknown mark", [](CalendarPage& p) { p.cells[1][2].smallMark = 4011; }, 2, 2},
        {"big mark in the small field", [](CalendarPage& p) { p.cells[1][2].smallMark = 16740; }, 2, 2},
        {"the birthday mark beside them", [](CalendarPage& p) { p.cells[0][3].smallMark = 16705; }, 2, 2},
        {"counts above the limits", [](CalendarPage& p) {
             // Only two entries are filled, so a count of 500 still gives 2 stickers; the zeroed
             // entries are not taken. The mark count is cut from 71 to 70.
             p.stickerCount = 500;
             p.markCount = 71;
         }, 2, 70},
        {"a negative mark count", [](CalendarPage& p) { p.markCount = -3; }, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = blankRecord();
        // Must not be 0, or findSlot would report no page at all.
        r->calendarLastPage = 3;
        CalendarPage& p = r->calendarPages[3];
        p.monthIndex = 5;
        p.year = 2006;
        p.theme = 16;
        p.stickerCount = 2;
        p.markCount = 2;
        // The ids are 16450 and 16589, the ends of the bin range in the paging test, less 200;
        // both ends have to be accepted.
        p.stickers[0] = {16250, 40, 50, 1};
        p.stickers[1] = {16389, 300, 200, 1};
        p.cells[1][2] = {16701, 0};
        p.cells[4][6] = {0, 16747};
        c.damage(p);
        // Fills the next slot with a known byte, so that a write running past the end of slot 3
        // shows up below.
        std::memset(&r->calendarPages[4], 0x5A, sizeof r->calendarPages[4]);

        ASSERT_EQ(findSlot(*r, 5, 2006), 3);
        EXPECT_EQ(findSlot(*r, 5, 2007), 0);
        MonthPage page = readPage(*r, 3);
        EXPECT_EQ(page.slot, 3);
        EXPECT_EQ(page.theme, 16);
        EXPECT_EQ(stickerSetOf(page.theme), 2);
        EXPECT_EQ(page.stickers.size(), c.stickers);
        EXPECT_EQ(page.markCount, c.marks);

        // The page carries slot 3 from the reading, so it goes back there and the last-page byte
        // does not move on.
        writePage(*r, page);
        EXPECT_EQ(int32_t(r->calendarLastPage), 3);
        EXPECT_EQ(int32_t(r->calendarPages[3].stickerCount), int32_t(c.stickers));
        EXPECT_EQ(int32_t(r->calendarPages[3].markCount), c.marks);
        // Entries past the kept ones must be cleared, not left as they were. With the first
        // sticker's id bad, one sticker is kept, and entry 1, which held 16389, must now be 0.
        for (size_t i = c.stickers; i < size_t(CalendarPage::kStickers); ++i)
            EXPECT_EQ(int32_t(r->calendarPages[3].stickers[i].id), 0) << i;
        const auto* after = reinterpret_cast<const uint8_t*>(&r->calendarPages[4]);
        for (size_t i = 0; i < sizeof(CalendarPage); ++i)
            ASSERT_EQ(after[i], 0x5A) << i;
        // What was written reads back the same.
        const MonthPage again = readPage(*r, 3);
        EXPECT_EQ(again.stickers.size(), c.stickers);
        EXPECT_EQ(again.markCount, c.marks);
        // Compared with the first reading, not with the damaged slot, since that may hold marks
        // the reading dropped.
        EXPECT_EQ(std::memcmp(again.cells, page.cells, sizeof page.cells), 0);
    }
}

TEST(CalendarPageRecord, NewPagesRotateThroughSlotsOneToFourteen)
{
    struct Case {
        uint8_t last;
        int32_t slot;
    };
    // The slot after the last one is used: 13 gives 14, while 14 wraps to 1. A last page outside
    // the range, such as 200, also starts again at 1.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{13, 14}, Case{14, 1}, Case{200, 1}}) {
        SCOPED_TRACE(int(c.last));
        auto r = blankRecord();
        r->calendarLastPage = c.last;
        MonthPage page;
        page.monthIndex = 0;
        page.year = 2000;
        page.stickers.push_back({16260, 100, 100, 1});
        writePage(*r, page);
        // writePage sets the slot in the caller's page too, so writing the same page again can go
        // to the same place.
        EXPECT_EQ(page.slot, c.slot);
        EXPECT_EQ(int32_t(r->calendarLastPage), c.slot);
        EXPECT_EQ(int32_t(r->calendarPages[c.slot].stickers[0].id), 16260);
        EXPECT_EQ(findSlot(*r, 0, 2000), c.slot);
        // Slot 0 stays empty, because findSlot returns 0 for "not found".
        EXPECT_EQ(int32_t(r->calendarPages[0].year), 0);
    }
    // Byte 58 at 0 means no pages, whatever the slots hold.
    auto r = blankRecord();
    // The zeroed month index already matches January, so only the last-page byte keeps this slot
    // from being found.
    r->calendarPages[2].year = 2000;
    EXPECT_EQ(findSlot(*r, 0, 2000), 0);
}

TEST(CalendarGrid, DaysAndSharedCells)
{
    struct Case {
        int32_t year;
        int32_t month;  // index
        int32_t weekday;  // of the 1st
        int32_t days;
        int32_t x;  // from the grid's left
        int32_t y;  // from the grid's top
        int32_t day;  // under the point
    };
    // Day d falls in cell d - 1 + weekday, seven to a row. For April 2006, 23 gives 28, row 4
    // column 0, and 30 gives 35, which would be a sixth row; it shares the cell of 23 instead.
    // Within a shared cell, x up to 39 is the earlier day and 40 onwards the later.
    const Case cases[] = {
        // April 2006: the 1st on Saturday, the cell of 23 also 30.
        {2006, 3, 6, 30, 6 * 69 + 5, 5, 1},
        {2006, 3, 6, 30, 5, 4 * 25 + 5, 23},
        {2006, 3, 6, 30, 39, 4 * 25 + 5, 23},
        {2006, 3, 6, 30, 40, 4 * 25 + 5, 30},
        {2006, 3, 6, 30, 68, 4 * 25 + 5, 30},
        {2006, 3, 6, 30, 5 * 69 + 5, 5, 0},
        // December 2006: Friday, 31 days, 24/31 shared.
        {2006, 11, 5, 31, 45, 4 * 25 + 5, 31},
        {2006, 11, 5, 31, 5, 4 * 25 + 5, 24},
        {2006, 11, 5, 31, 69 + 45, 4 * 25 + 5, 25},
        // July 2006: Saturday, 31 days, both shared.
        {2006, 6, 6, 31, 45, 4 * 25 + 5, 30},
        {2006, 6, 6, 31, 69 + 45, 4 * 25 + 5, 31},
        // February: leap and common years.
        {2004, 1, 0, 29, 5, 4 * 25 + 5, 29},
        {2004, 1, 0, 29, 69 + 5, 4 * 25 + 5, 0},
        {2009, 1, 0, 28, 6 * 69 + 5, 3 * 25 + 5, 28},
        {2009, 1, 0, 28, 5, 4 * 25 + 5, 0},
        // Months starting on each weekday: the 1st's column.
        {2006, 0, 0, 31, 5, 5, 1},
        {2006, 4, 1, 31, 69 + 5, 5, 1},
        {2006, 7, 2, 31, 2 * 69 + 5, 5, 1},
        {2006, 10, 3, 30, 3 * 69 + 5, 5, 1},
        {2006, 5, 4, 30, 4 * 69 + 5, 5, 1},
        {2006, 8, 5, 30, 5 * 69 + 5, 5, 1},
        // Outside the grid.
        {2006, 0, 0, 31, -1, 5, 0},
        {2006, 0, 0, 31, 7 * 69, 5, 0},
        {2006, 0, 0, 31, 5, 5 * 25, 0},
    };
    // An origin other than 0 shows that hitDay takes the grid's corner off the point.
    const int32_t left = 6;
    const int32_t top = 351;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month + 1 << " at " << c.x << "," << c.y);
        EXPECT_EQ(firstWeekdayOfMonth(c.month, c.year, firstWeekdayOfYear(c.year)), c.weekday);
        // Mind the argument order: year first here, month first in firstWeekdayOfMonth.
        EXPECT_EQ(daysInMonth(c.year, c.month), c.days);
        const GridHit hit = hitDay(c.weekday, c.days, left, top, 25, left + c.x, top + c.y);
        EXPECT_EQ(hit.day, c.day);
        // A later day in a shared cell reports the row it is shown in: 30 April gives row 4, not
        // 5.
        if (c.day != 0) {
            EXPECT_EQ(hit.column, c.x / 69);
            EXPECT_EQ(hit.row, c.y / 25);
        }
    }
}

TEST(CalendarBins, PagingWraps)
{
    // Sticker set 1 forward 32 times ends on the page across the wrap.
    int32_t first = 16460;
    // Each step moves on by 4, so 32 steps from 16460 reach 16588. Starting 10 past the first id,
    // the pages never line up with the end of the range, and the last one has to wrap within
    // itself.
    for (int i = 0; i < 32; ++i) {
        first = nextStickerBinFirst(first, 1);
        for (int k = 0; k < 4; ++k) {
            ASSERT_GE(stickerBinId(first, k), 16450);
            ASSERT_LE(stickerBinId(first, k), 16589);
        }
    }
    EXPECT_EQ(first, 16588);
    std::vector<int32_t> shown;
    for (int k = 0; k < 4; ++k)
        shown.push_back(stickerBinId(first, k));
    EXPECT_EQ(shown, (std::vector<int32_t>{16588, 16589, 16450, 16451}));
    struct Step {
        int32_t first;
        int32_t direction;
        int32_t next;
    };
    // The range holds 140 ids, and a step past either end is carried round by that much: 16588 + 4
    // = 16592 becomes 16452, and 16450 - 4 = 16446 becomes 16586.
    for (const Step s : {Step{16588, 1, 16452}, Step{16586, 1, 16450}, Step{16450, -1, 16586},
             Step{16452, -1, 16588}, Step{16588, -1, 16584}}) {
        SCOPED_TRACE(s.first);
        EXPECT_EQ(nextStickerBinFirst(s.first, s.direction), s.next);
    }
    // Marks also go by fours, but 16744 is the last page and leads straight back to 16700.
    for (const Step s : {Step{16744, 1, 16700}, Step{16700, -1, 16744}, Step{16704, -1, 16700}}) {
        SCOPED_TRACE(s.first);
        EXPECT_EQ(nextMarkBinFirst(s.first, s.direction), s.next);
    }
}

TEST(CalendarThemes, DefaultsAndColours)
{
    struct Case {
        bool all;
        bool first;
        int32_t january;
        int32_t july;
    };
    // The second flag matters only when the first is set, and then only for January, where it
    // turns 12 into 1; July stays 11.
    for (const Case c : {Case{false, false, 6, 4}, Case{false, true, 6, 4}, Case{true, false, 12, 11},
             Case{true, true, 1, 11}}) {
        EXPECT_EQ(defaultTheme(0, c.all, c.first), c.january);
        EXPECT_EQ(defaultTheme(6, c.all, c.first), c.july);
    }
    EXPECT_EQ(backgroundColour(0), 16);
    EXPECT_EQ(backgroundColour(13), 14);
    // A theme of 14 or more has to go through stickerSetOf before its colour is looked up, as 16
    // gave set 2 in the record test.
    EXPECT_EQ(backgroundColour(stickerSetOf(14 + 3)), 15);
}

} // namespace
