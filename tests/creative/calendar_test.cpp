// The calendar in the test program on the demo install's files (today's
// month shown first): each button's sound, the hint it marks and its effect
// (the months, twelve back crossing the year's end once, the picture
// options asked for in the calendar's mode); a way back played twice
// leaves once.
#include "Creative/calendar/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Creative/pickopts/pictureoptions.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studiousers.h"
#include "tests/creative/creativeprogram.h"
#include "host/system/clock.h"
#include "tests/creative/studiostage.h"

namespace {

using creativetest::EventLog;

class CalendarButtons : public creativetest::CreativeProgram {
protected:
    void SetUp() override
    {
        CreativeProgram::SetUp();
        useSeed("ann-pictures");
        resetCalendarRun();
        for (int32_t& flag : productFlags)
            flag = 0;
        productFlags[0] = 1;
        updateProductFlags();
    }
    void TearDown() override
    {
        productFlags[0] = 0;
        updateProductFlags();
    }
    std::unique_ptr<creativetest::StudioStage> makeStage()
    {
        auto stage = std::make_unique<creativetest::StudioStage>();
        setupSearchPath((creativetest::windowsPath(root_ + "/e/data") + "\\").c_str());
        openResourceFile("Cursors");
        openResourceFile("CMSpeech");
        studioUserFile = new StudioUserFile(userFile().c_str());
        studioUserFile->readRecord();
        activityFactories[1] = &createCalendar;
        switchActivity(1);
        stage->run(3);
        return stage;
    }
    static void finish()
    {
        switchActivity(-1);
        closeResourceFile("CMSpeech");
        closeResourceFile("Cursors");
    }
    static CalendarActivity* calendar() { return dynamic_cast<CalendarActivity*>(currentActivity); }
    static void press(int16_t id)
    {
        calendar()->click(calendar()->getLayout()->findObject(id));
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
            press(c.id);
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
        press(id);
        press(id);
        stage->runUntil(host::timeGetTime() + 3000);
        EXPECT_EQ(log.lines("activity"), (std::vector<std::string>{"activity 1", "activity 0 none"}));
        const std::vector<std::string> sounds = log.lines("sound");
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sound " + std::to_string(id)), 1);
        finish();
    }
}

} // namespace
