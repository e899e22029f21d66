#pragma once
// The calendar in the test program on the demo install's files (seed
// ann-pictures, no sibling products): the stage, the player's file with
// its pictures beside it, and the activity made; a test may change the
// record before the calendar reads it.
#include <functional>
#include <memory>

#include "Creative/calendar/calendar.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studiousers.h"
#include "host/print/printer.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/studiostage.h"

namespace creativetest {

class CalendarStage : public CreativeProgram {
protected:
    void SetUp() override
    {
        CreativeProgram::SetUp();
        useSeed("ann-pictures");
        resetCalendarRun();
        for (int32_t& flag : productFlags)
            flag = 0;
        updateProductFlags();
        userFilePath = windowsPath(userFile());
    }
    void TearDown() override
    {
        for (int32_t& flag : productFlags)
            flag = 0;
        updateProductFlags();
        userFilePath.clear();
        host::resetPrinter();
    }
    std::unique_ptr<StudioStage> makeStage(const std::function<void(StudioUserRecord&)>& edit = {})
    {
        auto stage = std::make_unique<StudioStage>();
        setupSearchPath((windowsPath(root_ + "/e/data") + "\\").c_str());
        openResourceFile("Cursors");
        openResourceFile("CMSpeech");
        studioUserFile = new StudioUserFile(userFile().c_str());
        studioUserFile->readRecord();
        if (edit)
            edit(studioUserFile->record);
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
    static void pressButton(int16_t id) { calendar()->click(calendar()->getLayout()->findObject(id)); }
};

} // namespace creativetest
