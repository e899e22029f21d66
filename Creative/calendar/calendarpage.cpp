// The calendar's month page: the title, the month arrows, the page kept
// in the player's record, the bins' paging and the grid's day clicks.
// Stickers and marks in hand, drawing the grid, page pictures and printing
// are still empty; the page shows its background (the screen's picture).
#include <cstdio>

#include "Creative/calendar/calendar.h"
#include "Creative/dates.h"
#include "Creative/namelist.h"
#include "Creative/studiousers.h"
#include "Creative/studiomain.h"
#include "Creative/studiouserfile.h"
#include "Creative/studioworld.h"
#include "omnfnt.h"
#include "omrect.h"
#include "rtext.h"

namespace {

StudioUserRecord* pageRecord()
{
    return studioUserFile ? &studioUserFile->record : nullptr;
}

} // namespace

void CalendarActivity::showMonth()
{
    using namespace calendarpage;
    const int32_t monthIndex = shownMonth_ - 1;
    const StudioUserRecord* r = pageRecord();
    const int32_t slot = r ? findSlot(*r, monthIndex, shownYear_) : 0;
    if (slot != 0) {
        monthPage_ = readPage(*r, slot);
    } else {
        monthPage_ = MonthPage();
        monthPage_.monthIndex = monthIndex;
        monthPage_.year = shownYear_;
        monthPage_.theme = defaultTheme(monthIndex, productFlags[2] != 0, productFlags[0] != 0);
    }
    stickerSet_ = stickerSetOf(monthPage_.theme);
    stickerBinFirst_ = 16450 + 10 * stickerSet_;
    selectedDay_ = shownMonth_ == todayMonth_ && shownYear_ == todayYear_ ? todayDay_ : 1;
    clickedDay_ = 0;
    clickedColumn_ = 0;
    firstWeekday_ = firstWeekdayOfMonth(monthIndex, shownYear_, firstWeekdayOfYear(shownYear_));

    const NameList names(kMonthNames);
    char name[20] = {};
    names.copyName(monthIndex, name, sizeof name);
    std::snprintf(monthName_, sizeof monthName_, "%s %4d", name, int(shownYear_));
    delete title_;
    title_ = nullptr;
    if (titleRect_.width() <= 0)
        return;
    const int32_t x = (titleRect_.left() + titleRect_.right()) / 2;
    const int32_t y = (titleRect_.top() + titleRect_.bottom()) / 2 - 3;
    title_ = new RText(monthName_, OMPoint(x, y), fonts_[2], int16_t(0), 1, studioStage);
    title_->setTouchy(0);
    title_->setVisible(1);
}

void CalendarActivity::nextMonth()
{
    savePage();
    if (++shownMonth_ > 12) {
        shownMonth_ = 1;
        ++shownYear_;
    }
    showMonth();
}

void CalendarActivity::previousMonth()
{
    savePage();
    if (--shownMonth_ < 1) {
        shownMonth_ = 12;
        --shownYear_;
    }
    showMonth();
}

// Writes the page when it changed, then clears it.
void CalendarActivity::savePage()
{
    if (pageChanged_) {
        if (StudioUserRecord* r = pageRecord()) {
            calendarpage::writePage(*r, monthPage_);
            studioUserFile->recordChanged = 1;
        }
        pageChanged_ = false;
    }
    monthPage_.stickers.clear();
    monthPage_.markCount = 0;
    for (auto& row : monthPage_.cells)
        for (CalendarCell& cell : row)
            cell = CalendarCell{};
}

void CalendarActivity::stickerBinPage(int32_t step)
{
    stickerBinFirst_ = calendarpage::nextStickerBinFirst(stickerBinFirst_, step);
}

void CalendarActivity::markBinPage(int32_t step)
{
    markBinFirst_ = calendarpage::nextMarkBinFirst(markBinFirst_, step);
}

// A click in the grid names the day under the pointer (the narrator's
// state 6); a click beside the month's days keeps the day named before.
void CalendarActivity::gridClick()
{
    uint32_t buttons = 0;
    const OMPoint point = studioStage ? studioStage->getMousePoint(&buttons) : OMPoint();
    const calendarpage::GridHit hit = calendarpage::hitDay(firstWeekday_,
        daysInMonth(shownYear_, shownMonth_ - 1), gridRect_.left(), gridRect_.top(), 25, point.x(), point.y());
    if (hit.day != 0) {
        clickedDay_ = hit.day;
        clickedColumn_ = hit.column;
    }
    state_ = 6;
}

void CalendarActivity::markTaken(int32_t) {}
void CalendarActivity::stickerClick(int32_t) {}
// A picture chosen in the picture-options panel: an item 0-13, which also
// sets the sticker set, or a saved picture + 14, which keeps it. The
// stickers go; the choice alone does not make the page written.
void CalendarActivity::setPicture(int32_t choice)
{
    if (choice < 0)
        return;
    monthPage_.stickers.clear();
    monthPage_.theme = choice;
    if (choice < 14)
        stickerSet_ = choice;
    stickerBinFirst_ = 16450 + 10 * stickerSet_;
}
void CalendarActivity::savePictureIfChanged() {}
void CalendarActivity::preparePrint() {}
void CalendarActivity::printPage() {}
