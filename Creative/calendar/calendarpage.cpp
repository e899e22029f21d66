// The calendar's month page: the title, the month arrows, and the page
// operations the grid, the bins, the page pictures and printing fill in.
// Until they come the page shows only its background (the screen's
// picture).
#include <cstdio>

#include "Creative/calendar/calendar.h"
#include "Creative/namelist.h"
#include "Creative/studioworld.h"
#include "omnfnt.h"
#include "omrect.h"
#include "rtext.h"

void CalendarActivity::showMonth()
{
    const NameList names(kMonthNames);
    monthName_[0] = 0;
    names.copyName(shownMonth_ - 1, monthName_, sizeof monthName_);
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

void CalendarActivity::stickerBinPage(int32_t) {}
void CalendarActivity::markBinPage(int32_t) {}
void CalendarActivity::gridClick() {}
void CalendarActivity::markTaken(int32_t) {}
void CalendarActivity::stickerClick(int32_t) {}
void CalendarActivity::setPicture(int32_t) {}
void CalendarActivity::savePictureIfChanged() {}
void CalendarActivity::preparePrint() {}
void CalendarActivity::printPage() {}
void CalendarActivity::savePage() {}
