// The calendar in the test program on the demo install's files (today's
// month shown first): each button's sound, the hint it marks and its effect
// (the months, twelve back crossing the year's end once, the picture
// options asked for in the calendar's mode); a way back played twice
// leaves once.
#include "Creative/calendar/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Creative/pickopts/pictureoptions.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studiocursors.h"
#include "Creative/studiousers.h"
#include "tests/creative/creativeprogram.h"
#include "host/system/clock.h"
#include "tests/creative/calendarstage.h"
#include "tests/creative/studiostage.h"

namespace {

using creativetest::EventLog;

// With the first sibling product installed.
class CalendarButtons : public creativetest::CalendarStage {
protected:
    void SetUp() override
    {
        CalendarStage::SetUp();
        productFlags[0] = 1;
        updateProductFlags();
    }
};

TEST_F(CalendarButtons, EachButtonSoundsMarksItsHintAndActs)
{
    struct Case {
        int16_t id;
        int presses;
        int sound;
        int hint;  // record byte 59 + hint; -1: none
        int months;  // the shown month moves by
        bool options;
    };
    const Case cases[] = {
        {16170, 1, 29053, 4, 1, false},
        {16170, 12, 29053, 4, 12, false},
        {16171, 1, 29053, 4, -1, false},
        {16171, 12, 29053, 4, -12, false},
        {16168, 1, 29050, -1, 0, false},
        {29050, 1, 29055, 2, 0, false},
        {29051, 1, 29055, 2, 0, false},
        {29043, 1, 29043, 5, 0, false},
        {16173, 1, 29051, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EventLog log;
        auto stage = makeStage();
        ASSERT_NE(calendar(), nullptr);
        const int before = calendar()->getShownYear() * 12 + calendar()->getShownMonth() - 1;
        for (int i = 0; i < c.presses; ++i)
            pressButton(c.id);
        stage->run(3);
        EXPECT_EQ(calendar()->getShownYear() * 12 + calendar()->getShownMonth() - 1, before + c.months);
        EXPECT_GE(calendar()->getShownMonth(), 1);
        EXPECT_LE(calendar()->getShownMonth(), 12);
        const std::vector<std::string> sounds = log.lines("sound");
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sound " + std::to_string(c.sound)), sounds.end());
        for (int h = 0; h < 6; ++h)
            EXPECT_EQ(studioUserFile->record.calendarHints[h], h == c.hint ? 1 : 0) << h;
        EXPECT_EQ(pictureOptionsPanel != nullptr, c.options);
        if (c.options) {
            EXPECT_EQ(pictureOptionsMode, 0);
            EXPECT_EQ(pictureOptionsResult, -1);
        }
        // The host fell silent and the idle timer runs again.
        EXPECT_FALSE(calendar()->isHostSpeaking());
        EXPECT_TRUE(calendar()->isIdleTimerRunning());
        finish();
    }
}

TEST_F(CalendarButtons, AWayBackPressedTwiceLeavesOnce)
{
    for (int16_t id : {int16_t(29041), int16_t(29042)}) {
        SCOPED_TRACE(id);
        EventLog log;
        auto stage = makeStage();
        pressButton(id);
        pressButton(id);
        stage->runUntil(host::timeGetTime() + 3000);
        EXPECT_EQ(log.lines("activity"), (std::vector<std::string>{"activity 1", "activity 0 none"}));
        const std::vector<std::string> sounds = log.lines("sound");
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sound " + std::to_string(id)), 1);
        finish();
    }
}


TEST_F(CalendarButtons, MonthsComeBackFromTheRecordAndNewMonthsStartEmpty)
{
    static const char* const names[] = {"January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December"};
    EventLog log;
    auto stage = makeStage();
    CalendarActivity* cal = calendar();
    ASSERT_NE(cal, nullptr);
    const int32_t month = cal->getShownMonth();
    const int32_t year = cal->getShownYear();
    // The month after today's, saved in slot 3 with a damaged sticker entry.
    const int32_t next = month % 12;
    const int32_t nextYear = year + (month == 12);
    StudioUserRecord& r = studioUserFile->record;
    std::memset(&r.calendarPages[1], 0, sizeof r.calendarPages[1]);
    r.calendarLastPage = 3;
    CalendarPage& saved = r.calendarPages[3];
    std::memset(&saved, 0, sizeof saved);
    saved.monthIndex = next;
    saved.year = nextYear;
    saved.theme = 14 + 2;
    saved.stickerCount = 2;
    saved.stickers[0] = {16255, 100, 120, 1};
    saved.stickers[1] = {9999, 100, 120, 1};
    saved.cells[2][3] = {16702, 16740};
    saved.markCount = 2;

    struct Step {
        int16_t button;
        int32_t slot;
        size_t stickers;
        int32_t stickerSet;  // -1: the month's default
    };
    const Step steps[] = {
        {16170, 3, 1, 2},
        {16170, 0, 0, -1},
        {16171, 3, 1, 2},
        {16171, 0, 0, -1},
    };
    int32_t shown = (year * 12 + month - 1);
    for (const Step& step : steps) {
        pressButton(step.button);
        shown += step.button == 16170 ? 1 : -1;
        SCOPED_TRACE(shown);
        ASSERT_EQ(cal->getShownYear() * 12 + cal->getShownMonth() - 1, shown);
        const calendarpage::MonthPage& page = cal->getMonthPage();
        EXPECT_EQ(page.slot, step.slot);
        EXPECT_EQ(page.monthIndex, shown % 12);
        EXPECT_EQ(page.year, shown / 12);
        EXPECT_EQ(page.stickers.size(), step.stickers);
        if (step.stickerSet >= 0) {
            EXPECT_EQ(cal->getStickerSet(), step.stickerSet);
            EXPECT_EQ(page.cells[2][3].bigMark, 16740);
        }
        EXPECT_EQ(cal->getStickerBinFirst(), 16450 + 10 * cal->getStickerSet());
        char title[40];
        std::snprintf(title, sizeof title, "%s %4d", names[shown % 12], int(shown / 12));
        EXPECT_STREQ(cal->getTitleText(), title);
        // Only today's month selects today; others select the 1st.
        if (shown != year * 12 + month - 1) {
            EXPECT_EQ(cal->getSelectedDay(), 1);
        }
        EXPECT_EQ(cal->getClickedDay(), 0);
    }
    // Showing a page does not write it: the record is as it was.
    EXPECT_EQ(int32_t(r.calendarLastPage), 3);
    EXPECT_EQ(int32_t(r.calendarPages[3].stickers[1].id), 9999);
    EXPECT_EQ(int32_t(r.calendarPages[1].year), 0);
    finish();
}

TEST_F(CalendarButtons, AGridClickNamesTheDayUnderThePointer)
{
    EventLog log;
    auto stage = makeStage();
    CalendarActivity* cal = calendar();
    ASSERT_NE(cal, nullptr);
    const int32_t w = cal->getFirstWeekday();
    struct Case {
        int32_t row;
        int32_t column;
        int32_t day;  // 0: keeps the day before
    };
    // The first row's 1st, a middle day, then a cell before the 1st (when
    // there is one) which keeps the day named before.
    const Case cases[] = {
        {0, w, 1},
        {2, 3, 1 - w + 14 + 3},
        {0, w > 0 ? 0 : -1, 0},
    };
    int32_t expected = 0;
    for (const Case& c : cases) {
        if (c.column < 0)
            continue;
        SCOPED_TRACE(c.day);
        setMousePosition(cal->gridLeft() + 69 * c.column + 10, cal->gridTop() + 25 * c.row + 10);
        cal->click(CalendarActivity::kGridClick);
        if (c.day != 0)
            expected = c.day;
        EXPECT_EQ(cal->getClickedDay(), expected);
        if (c.day != 0) {
            EXPECT_EQ(cal->getClickedColumn(), c.column);
        }
        stage->run(2);
    }
    finish();
}


TEST_F(CalendarButtons, APictureChosenSetsTheThemeAndTheStickerSet)
{
    struct Case {
        int32_t choice;
        int32_t set;  // -1: unchanged
    };
    for (const Case c : {Case{3, 3}, Case{0, 0}, Case{14 + 5, -1}}) {
        SCOPED_TRACE(c.choice);
        EventLog log;
        auto stage = makeStage();
        CalendarActivity* cal = calendar();
        ASSERT_NE(cal, nullptr);
        const int32_t before = cal->getStickerSet();
        const uint8_t lastPage = studioUserFile->record.calendarLastPage;
        pressButton(16173);
        stage->run(3);
        pictureOptionsResult = c.choice;
        closePictureOptionsPanel();
        stage->run(3);
        EXPECT_EQ(cal->getMonthPage().theme, c.choice);
        const int32_t set = c.set < 0 ? before : c.set;
        EXPECT_EQ(cal->getStickerSet(), set);
        EXPECT_EQ(cal->getStickerBinFirst(), 16450 + 10 * set);
        // Leaving the month does not write a page for the choice alone.
        pressButton(16170);
        EXPECT_EQ(int32_t(studioUserFile->record.calendarLastPage), int32_t(lastPage));
        finish();
    }
}

} // namespace
