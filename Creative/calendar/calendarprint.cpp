// The calendar's page pictures and printing: a capture of part of the
// stage without the today marker and the month arrows, kept as the next
// calendar picture of the player (pictures 1-14 in turn), or printed with
// the month's grid, its marks and the child's name below it on the same
// sheet.
#include <cstdio>

#include "Creative/calendar/calendar.h"
#include "Creative/picturefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiomain.h"
#include "Creative/studiousers.h"
#include "Creative/studiouserfile.h"
#include "Creative/studioworld.h"
#include "host/drawing/rop.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omdialog.h"
#include "omlink.h"
#include "omnfnt.h"
#include "omprint.h"
#include "omrect.h"
#include "rtext.h"

namespace {

constexpr int16_t kPrintPicture = 16690;
constexpr int16_t kBanner = 29048;
constexpr uint32_t kBandMode = 257;
constexpr const char* kDocumentName = "Bramblewick";
constexpr int32_t kMostPictures = 14;
constexpr int32_t kPrintLeft = 5;
constexpr int32_t kPrintTop = 5;
constexpr int32_t kPrintRight = 490;
constexpr int32_t kPrintBottom = 350;
constexpr int32_t kWhite = 255;
constexpr int32_t kBlack = 0;

} // namespace

// The stage's picture of the rectangle, drawn afresh without the today
// marker and the month arrows and unseen in the window, to (0, 0) of the
// canvas.
void CalendarActivity::capturePage(OMCanvas* canvas, const OMRect& rect)
{
    if (!studioStage || !canvas || !screen_)
        return;
    studioStage->disableFlush();
    StudioAnimation* hidden[3] = {};
    const int32_t positions[3] = {todayPosition_, nextMonthPosition_, nextMonthPosition_ < 0 ? -1 : nextMonthPosition_ + 1};
    for (int32_t i = 0; i < 3; ++i) {
        StudioAnimation* entry = positions[i] < 0 ? nullptr : screen_->getObjectSprite(positions[i], 0);
        if (entry && entry->isVisible()) {
            entry->hide();
            hidden[i] = entry;
        }
    }
    studioStage->update();
    canvas->blt(studioStage->getOffscreenCanvas(), rect.left(), rect.top(), rect.width(), rect.height(), 0, 0,
                host::SRCCOPY, nullptr);
    for (StudioAnimation* entry : hidden)
        if (entry)
            entry->show();
    studioStage->enableFlush();
}

// The decorated picture becomes the next calendar picture when it
// changed since the last one.
void CalendarActivity::savePictureIfChanged()
{
    if (!pictureChanged_ || !studioUserFile)
        return;
    // Taken first: an end that comes while the refusal's alert waits finds
    // nothing more to save.
    pictureChanged_ = false;
    StudioUserRecord& r = studioUserFile->record;
    const int32_t next = r.calendarPictureLast >= kMostPictures ? 1 : r.calendarPictureLast + 1;
    OMMemCanvas picture(kPageWidth, kPageHeight, 8);
    if (OMCanvas* bg = backgroundCanvas()) {
        OMColor colors[256];
        bg->getPalette(colors);
        picture.setPalette(colors);
    }
    capturePage(&picture, pictureRect_);
    // A picture that could not be saved is not counted.
    if (writePicture(picturePath(next), &picture)) {
        if (r.calendarPictureCount < kMostPictures)
            ++r.calendarPictureCount;
        r.calendarPictureLast = uint8_t(next);
        studioUserFile->recordChanged = 1;
    }
}

void CalendarActivity::preparePrint()
{
    capturePage(page_, OMRect(kPrintLeft, kPrintTop, kPrintRight, kPrintBottom));
    showDialog(kPrintDialog);
}

void CalendarActivity::printPage()
{
    printCounter_ = 0;
    const OMMethodLink<CalendarActivity> band(this, &CalendarActivity::printBand);
    OMPrint::setOptions(&band, kBandMode);
    OMPrint::print(page_, kDocumentName);
    OMPrint::setOptions(nullptr, 1);
}

// After the picture's band, the page canvas becomes the grid band: the
// print picture, the grid with its marks, the banner and "by" the child.
void CalendarActivity::printBand()
{
    if (++printCounter_ >= 2) {
        OMPrint::resetOptions();
        return;
    }
    if (!page_)
        return;
    page_->setFrameColor(OMColor(kWhite));
    page_->setFillColor(OMColor(kWhite));
    page_->setFilled(1);
    page_->setFramed(1);
    page_->drawRect(OMRect(0, 0, page_->getWidth(), page_->getHeight()));
    int32_t y0 = 3;
    createAnimation(kPrintPicture, group_);
    if (StudioAnimation* picture = getAnimation(kPrintPicture, group_)) {
        picture->drawImageAt(0, 0, page_);
        y0 = picture->getImageHeight(0) + 3;
        removeAnimation(kPrintPicture, group_);
    }
    drawGrid(false, page_);
    createAnimation(kBanner, group_);
    if (StudioAnimation* banner = getAnimation(kBanner, group_)) {
        banner->drawImageAt(0, y0, page_);
        page_->setFrameColor(OMColor(kBlack));
        if (fonts_[1]) {
            char text[64];
            std::snprintf(text, sizeof text, "by %s", getPlayerName());
            const int32_t y = y0 + banner->getImageHeight(0) - fonts_[1]->getAscent() - fonts_[1]->getDescent();
            RText name(text, OMPoint(banner->getImageWidth(0) + 30, y), fonts_[1], int16_t(kBlack), 0, studioStage);
            name.setVisible(0);
            name.drawTo(page_);
        }
        removeAnimation(kBanner, group_);
    }
}
