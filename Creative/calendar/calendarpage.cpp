// The calendar's month page: the title, the month arrows, the page kept in
// the player's record, the background by theme or own picture, the bins,
// the grid with its numbers, today, birthdays and marks, and a picture
// chosen in the panel. Numbers, marks, captions and the background are
// drawn into the stage's background canvas, under the trinkets.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Creative/calendar/calendar.h"
#include "Creative/dates.h"
#include "Creative/namelist.h"
#include "Creative/picturefiles.h"
#include "Creative/picturethumbnail.h"
#include "Creative/randombag.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiousers.h"
#include "Creative/studiomain.h"
#include "Creative/studiouserfile.h"
#include "Creative/studioworld.h"
#include "host/drawing/rop.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omlink.h"
#include "omnfnt.h"
#include "ompalurl.h"
#include "omrect.h"
#include "rhotspot.h"
#include "rtext.h"

namespace {

// Shows one calendar month at a time and keeps its page in the player's record. showMonth loads
// the saved page or starts a default one, then paints the background, the sticker bin and the grid
// in that order, because each is drawn over the one before in the same canvas. Numbers and marks
// are only pixels there, so a new background needs drawGrid after it, while stickers are
// animations of their own. Changing the month goes through savePage, which stores and empties the
// shared monthPage_ and the sticker list before showMonth fills them again.
constexpr int32_t kFirstBinSticker = 16450;
constexpr int32_t kFirstTheme = 15200;
constexpr int32_t kSceneColour = 2;
constexpr int32_t kStageRow = 25;
constexpr int32_t kPageRow = 48;
// A page canvas row is 48 high against 25 on the stage, so the second copy of a big mark sits 23
// lower, the difference between the two.
constexpr int32_t kBigMarkRepeat = 23;
constexpr int32_t kCaptionWidth = 58;
// Left and top of each bin slot, in the order of stickerBin_: down the left column, then down the
// right.
constexpr int32_t kStickerSlots[4][2] = {{499, 8}, {499, 108}, {567, 8}, {567, 108}};
// Left, top, right and bottom of each mark's box, again down the left column first.
constexpr int32_t kMarkBoxes[4][4] = {
    {530, 394, 565, 417}, {530, 419, 565, 442}, {565, 394, 600, 417}, {565, 419, 600, 442}};

StudioUserRecord* pageRecord()
{
    // This points into the loaded user file, so writes through it change the record itself. It is
    // null without a user file, and callers must test for that.
    return studioUserFile ? &studioUserFile->record : nullptr;
}

// Marks drawn centred in the cell rather than left in it.
bool centredMark(int32_t id)
{
    return calendarpage::isBigMark(id) || id == 16733 || id == 16735;
}

// Line n of a text resource whose lines end with carriage returns; empty
// when the resource has fewer lines.
std::string textLine(const std::vector<uint8_t>& text, int32_t n)
{
    size_t start = 0;
    for (int32_t line = 0; line < n; ++line) {
        const auto end = std::find(text.begin() + long(start), text.end(), uint8_t('\r'));
        if (end == text.end())
            return std::string();
        start = size_t(end - text.begin()) + 1;
    }
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    return std::string(text.begin() + long(start), text.begin() + long(end));
}

} // namespace

OMCanvas* CalendarActivity::backgroundCanvas() const
{
    // Null without a stage or backdrop. drawGrid and drawMark also compare their canvas with this
    // one to tell the stage from the print page.
    OMPaletteURL* backdrop = studioStage ? studioStage->getBackdrop() : nullptr;
    return backdrop ? backdrop->getBackgroundCanvas() : nullptr;
}

// shownMonth_ runs from 1 to 12, while monthIndex and the page functions count from 0. The sticker
// list is not emptied here, so the old page must have been cleared first, as nextMonth and
// previousMonth do through savePage.
void CalendarActivity::showMonth()
{
    using namespace calendarpage;
    // Lets the coming drawGrid choose the birthday mark; drawGrid clears the flag, so later
    // redraws keep that choice.
    firstDraw_ = true;
    const int32_t monthIndex = shownMonth_ - 1;
    const StudioUserRecord* r = pageRecord();
    // Slot 0 means that no page is saved for this month, and it also stands for having no player
    // record.
    const int32_t slot = r ? findSlot(*r, monthIndex, shownYear_) : 0;
    stickerInHand_ = nullptr;
    if (slot != 0) {
        monthPage_ = readPage(*r, slot);
        stickerCount_ = 0;
        // Only stickers that could be created are counted, so stickerCount_ can be lower than the
        // number in the saved page.
        for (const CalendarSticker& s : monthPage_.stickers)
            if (createSticker(s.id, s.centreX, s.centreY, false))
                ++stickerCount_;
    } else {
        monthPage_ = MonthPage();
        monthPage_.monthIndex = monthIndex;
        monthPage_.year = shownYear_;
        monthPage_.theme = defaultTheme(monthIndex, productFlags[2] != 0, productFlags[0] != 0);
        stickerCount_ = 0;
    }
    // Must come before applyBackground, which takes both the background colour and the first bin
    // sticker from the set.
    stickerSet_ = stickerSetOf(monthPage_.theme);
    selectedDay_ = shownMonth_ == todayMonth_ && shownYear_ == todayYear_ ? todayDay_ : 1;
    clickedDay_ = 0;
    clickedColumn_ = 0;
    // drawGrid turns cells into days with this weekday, so it has to be set before the grid is
    // drawn.
    firstWeekday_ = firstWeekdayOfMonth(monthIndex, shownYear_, firstWeekdayOfYear(shownYear_));
    applyBackground();
    drawGrid(slot == 0, backgroundCanvas());

    const NameList names(kMonthNames);
    char name[20] = {};
    names.copyName(monthIndex, name, sizeof name);
    std::snprintf(monthName_, sizeof monthName_, "%s %4d", name, int(shownYear_));
    // The old title goes before the test below, so an empty title rectangle leaves no title of
    // another month behind.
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
    // Saving comes first because showMonth replaces monthPage_, and unsaved changes would be lost
    // with it.
    savePage();
    // After month 12 of 1999 comes month 1 of 2000.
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

// Writes the page when it changed (its stickers in list order, centres
// from their pictures' sizes), then clears it.
void CalendarActivity::savePage()
{
    // Writing reads the live stickers that clearing discards; in the other order an empty page
    // would be stored.
    writePage();
    clearPage();
}

void CalendarActivity::writePage()
{
    if (pageChanged_) {
        // Dropped before the write, so another call does nothing until the page changes again.
        pageChanged_ = false;
        if (StudioUserRecord* r = pageRecord()) {
            // The list still holds the places from loading, so it is built anew from the stickers
            // as they stand now.
            monthPage_.stickers.clear();
            for (const auto& s : stickers_) {
                s->animation->showVisibleFrame(1, true);
                // Stickers are kept by their top-left corner but stored by their centre: x 100
                // with a width of 40 is stored as 120.
                const OMRect& b = s->animation->getBounds();
                monthPage_.stickers.push_back(
                    CalendarSticker{s->id, s->x + b.width() / 2, s->y + b.height() / 2, s->animation->getZ()});
            }
            calendarpage::writePage(*r, monthPage_);
            studioUserFile->recordChanged = 1;
        }
    }
}

// The stickers, marks and bin of the page go.
void CalendarActivity::clearPage()
{
    removeStickers();
    if (markInHand_) {
        discard(markInHand_->animation);
        markInHand_.reset();
    }
    dragging_ = false;
    // Marks and cells are emptied, but the theme, month and year stay until showMonth sets a new
    // page.
    monthPage_.markCount = 0;
    for (auto& row : monthPage_.cells)
        for (CalendarCell& cell : row)
            cell = CalendarCell{};
}

// The sticker bin and every sticker go, the one in hand too.
void CalendarActivity::removeStickers()
{
    removeStickerBin();
    for (auto& s : stickers_)
        discard(s->animation);
    stickers_.clear();
    // Only a sticker's drag ends here; a mark being dragged is left to clearPage.
    if (stickerInHand_)
        dragging_ = false;
    stickerInHand_ = nullptr;
    stickerCount_ = 0;
    monthPage_.stickers.clear();
}

// The screen's picture with index 2 in the sticker set's colour, then the
// theme's picture or the player's own, then the sticker bin.
void CalendarActivity::applyBackground()
{
    backgroundColour_ = calendarpage::backgroundColour(stickerSet_);
    // Each set has ten sticker numbers: set 3 starts at 16480.
    stickerBinFirst_ = kFirstBinSticker + 10 * stickerSet_;
    OMCanvas* bg = backgroundCanvas();
    if (bg) {
        const int16_t scene = screen_->getSceneId();
        createAnimationWithSounds(scene, group_);
        if (StudioAnimation* picture = getAnimation(scene, group_)) {
            // The colour is changed before drawing because the animation is removed right after;
            // only its pixels stay in the canvas.
            picture->replaceColor(kSceneColour, uint8_t(backgroundColour_), -2);
            picture->drawImageAt(0, 0, bg);
            removeAnimation(scene, group_);
        }
        // The eraser hides marks by painting over them, so it must match the background.
        // eraserColour_ remembers its present colour, which is the one to look for at the next
        // change.
        if (StudioAnimation* eraser = screen_->getObjectSprite(eraserPosition_, 0);
            eraser && eraserColour_ != backgroundColour_) {
            eraser->replaceColor(uint8_t(eraserColour_), uint8_t(backgroundColour_), -2);
            eraserColour_ = backgroundColour_;
        }
        const int32_t theme = monthPage_.theme;
        // Themes 0 to 13 are pictures 15200 to 15213. From 14 on they are the player's own: theme
        // 17 is saved picture 3.
        if (theme < 14) {
            const int16_t id = int16_t(kFirstTheme + theme);
            createAnimationWithSounds(id, group_);
            if (StudioAnimation* picture = getAnimation(id, group_)) {
                int32_t x = 0;
                int32_t y = 0;
                picture->getPosition(x, y);
                picture->drawImageAt(x, y + 1, bg);
                removeAnimation(id, group_);
            }
        } else {
            OMMemCanvas own(kPageWidth, kPageHeight, 8);
            OMColor colors[256];
            // The copy below moves colour numbers, so both canvases need the same palette.
            bg->getPalette(colors);
            own.setPalette(colors);
            uint8_t identity[256];
            for (int i = 0; i < 256; ++i)
                identity[i] = uint8_t(i);
            char* path = picturePath(theme - 14);
            readPicture(path, &own, identity);
            // With an empty path nothing is copied, and what was drawn before stays visible.
            if (path[0] != 0)
                bg->blt(&own, 0, 0, kPageWidth, kPageHeight, calendarpage::kPictureLeft, calendarpage::kPictureTop,
                        host::SRCCOPY, nullptr);
        }
    }
    // The bin comes after the picture because its captions are drawn into the same canvas and
    // would be covered.
    showStickerBin();
    if (studioStage)
        studioStage->redrawAll();
}

void CalendarActivity::showStickerBin()
{
    removeStickerBin();
    OMCanvas* bg = backgroundCanvas();
    RText* caption = nullptr;
    // One hidden text object serves all four captions, being drawn into the canvas and never shown
    // itself. Without a canvas or font the stickers still appear, without captions.
    if (bg && fonts_[0]) {
        caption = new RText("", OMPoint(0, 0), fonts_[0], int16_t(0), 0, studioStage);
        caption->setVisible(0);
        caption->setTouchy(0);
    }
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t id = calendarpage::stickerBinId(stickerBinFirst_, k);
        const int32_t x = kStickerSlots[k][0];
        const int32_t y = kStickerSlots[k][1];
        stickerBin_[k] = id;
        createAnimationWithSounds(int16_t(id), group_);
        if (StudioAnimation* sticker = getAnimation(int16_t(id), group_)) {
            sticker->show();
            sticker->setTouchy(1);
            sticker->setPosition(x, y);
            // Stickers pass their id as it is, while showMarkBin passes it negated, so click can
            // tell the two bins apart.
            const OMMethodLink<CalendarActivity> press(this, &CalendarActivity::click, id);
            sticker->setMouseDownLink(&press);
        }
        if (!caption)
            continue;
        // The caption's box is cleared with a strip of the picture above
        // the bin; the lines lie inside it.
        bg->blt(bg, x + 2, 50, 62, 25, x + 2, y + 74, host::SRCCOPY, nullptr);
        const std::string text = textLine(stickerCaptions_, id - kFirstBinSticker);
        const size_t space = text.find(' ');
        // A caption wider than 58 pixels is split at its first space, and all the rest goes on the
        // second line. A long single word stays on one line.
        const bool twoLines = fonts_[0]->getTextWidth(text.c_str()) > kCaptionWidth && space != std::string::npos;
        caption->setText(twoLines ? text.substr(0, space).c_str() : text.c_str());
        caption->setX(x + 4);
        caption->setY(y + 74);
        caption->drawTo(bg);
        if (twoLines) {
            caption->setText(text.substr(space + 1).c_str());
            caption->setX(x + 4);
            caption->setY(y + 86);
            caption->drawTo(bg);
        }
        refresh(OMRect(x + 2, y + 74, x + 64, y + 99));
    }
    delete caption;
}

void CalendarActivity::removeStickerBin()
{
    for (int32_t& id : stickerBin_) {
        if (id != 0)
            removeAnimation(int16_t(id), group_);
        id = 0;
    }
}

void CalendarActivity::showMarkBin()
{
    removeMarkBin();
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t id = markBinFirst_ + k;
        // Noted before the picture is tested, so removeMarkBin releases the animation even when no
        // thumbnail was made.
        markBin_[k] = id;
        createAnimationWithSounds(int16_t(id), group_);
        StudioAnimation* mark = getAnimation(int16_t(id), group_);
        if (!mark || !studioStage)
            continue;
        const OMRect box(kMarkBoxes[k][0], kMarkBoxes[k][1], kMarkBoxes[k][2], kMarkBoxes[k][3]);
        const int32_t w = mark->getImageWidth(0);
        const int32_t h = mark->getImageHeight(0);
        // Two marks are shifted by a quarter of their width instead of half: at 40 wide they start
        // 10 left of the box's middle, the others 20.
        const int32_t x = box.width() / 2 - (id == 16733 || id == 16735 ? w / 4 : w / 2);
        auto* thumbnail = new PictureThumbnail(box, mark, x, box.height() / 2 - h / 2, studioStage);
        thumbnail->setVisible(1);
        thumbnail->setTouchy(1);
        const OMMethodLink<CalendarActivity> press(this, &CalendarActivity::click, -id);
        thumbnail->setMouseDownLink(&press);
        markThumbnails_[k] = thumbnail;
    }
}

void CalendarActivity::removeMarkBin()
{
    for (int32_t k = 0; k < 4; ++k) {
        // The thumbnail was built on the mark's animation, so it goes before that animation is
        // removed.
        delete markThumbnails_[k];
        markThumbnails_[k] = nullptr;
        if (markBin_[k] != 0)
            removeAnimation(int16_t(markBin_[k]), group_);
        markBin_[k] = 0;
    }
}

void CalendarActivity::stickerBinPage(int32_t step)
{
    stickerBinFirst_ = calendarpage::nextStickerBinFirst(stickerBinFirst_, step);
    showStickerBin();
}

void CalendarActivity::markBinPage(int32_t step)
{
    markBinFirst_ = calendarpage::nextMarkBinFirst(markBinFirst_, step);
    showMarkBin();
}

bool CalendarActivity::isBirthday(int32_t day) const
{
    const StudioUserRecord* r = pageRecord();
    // The year is not compared, so the birthday returns in every year. A day of 0 never matches,
    // even if the record holds 0.
    return r && day > 0 && r->birthMonth == shownMonth_ && r->birthDay == day;
}

// The numbers of the days, today's marker and the birthday's mark, and
// unless told otherwise the saved marks: on the stage's background from
// the grid area's corner in rows of 25, on the page canvas from (1, 1) in
// rows of 48 with big marks twice.
void CalendarActivity::drawGrid(bool withoutSavedMarks, OMCanvas* canvas)
{
    if (!canvas)
        return;
    const bool onStage = canvas == backgroundCanvas();
    const int32_t left = onStage ? gridRect_.left() : 1;
    const int32_t top = onStage ? gridRect_.top() : 1;
    const int32_t row = onStage ? kStageRow : kPageRow;
    const int32_t days = daysInMonth(shownYear_, shownMonth_ - 1);
    const bool todaysMonth = shownMonth_ == todayMonth_ && shownYear_ == todayYear_;
    StudioAnimation* today = screen_ ? screen_->getObjectSprite(todayPosition_, 0) : nullptr;
    // The marker goes with any other month, also today's month of another year.
    if (onStage && today && !todaysMonth)
        today->hide();
    RText* number = fonts_[1] ? new RText("", OMPoint(0, 0), fonts_[1], int16_t(0), 1, studioStage) : nullptr;
    if (number) {
        number->setVisible(0);
        number->setTouchy(0);
    }
    for (int32_t rr = 0; rr < CalendarPage::kRows; ++rr) {
        for (int32_t c = 0; c < CalendarPage::kColumns; ++c) {
            const int32_t d = calendarpage::cellDay(firstWeekday_, rr, c);
            // Cells before the first day or after the last stay empty.
            if (d < 1 || d > days)
                continue;
            const int32_t x = left + c * calendarpage::kCellWidth;
            const int32_t y = top + rr * row;
            CalendarCell& cell = monthPage_.cells[rr][c];
            // A cell may hold two days, and 0 means there is no second one. Both are tested for
            // today and the birthday, and the number is written as a pair, such as 23/30.
            const int32_t second = calendarpage::secondDay(firstWeekday_, days, d);
            for (const int32_t day : {d, second}) {
                if (day == 0)
                    continue;
                if (onStage && today && todaysMonth && day == selectedDay_) {
                    today->setPosition(x - 2, y - 2);
                    today->show();
                }
                // The mark replaces any small mark the cell had and is picked from two at random.
                // Kept in the cell, it is drawn again by later calls. It does not set
                // pageChanged_, so alone it does not cause the page to be written.
                if (firstDraw_ && isBirthday(day)) {
                    cell.smallMark = calendarpage::kBirthdayMarks[randomExcept(2, -1) == 1 ? 1 : 0];
                    drawMark(cell.smallMark, x, y, canvas);
                }
            }
            if (!withoutSavedMarks) {
                if (cell.bigMark != 0) {
                    drawMark(cell.bigMark, x, y, canvas);
                    if (!onStage)
                        drawMark(cell.bigMark, x, y + kBigMarkRepeat, canvas);
                }
                if (cell.smallMark != 0)
                    drawMark(cell.smallMark, x, y, canvas);
            }
            // Without the number font the marks are still drawn.
            if (!number)
                continue;
            char text[16];
            if (second != 0)
                std::snprintf(text, sizeof text, "%d/%d", int(d), int(second));
            else
                std::snprintf(text, sizeof text, "%d", int(d));
            number->setText(text);
            // Numbers end 65 pixels from the cell's left edge: a text 14 wide starts at 51. Drawn
            // after the marks, they lie on top.
            number->setX(x + 65 - fonts_[1]->getTextWidth(text));
            number->setY(y);
            number->drawTo(canvas);
        }
    }
    firstDraw_ = false;
    delete number;
    if (onStage)
        refresh(gridRect_);
}

// A mark in the cell whose top-left is (x, y): on the stage's background
// its first picture, clipped to the grid; on another canvas its current
// one.
void CalendarActivity::drawMark(int32_t id, int32_t x, int32_t y, OMCanvas* canvas)
{
    createAnimationWithSounds(int16_t(id), group_);
    StudioAnimation* mark = getAnimation(int16_t(id), group_);
    if (!mark || !canvas)
        return;
    const int32_t w = mark->getImageWidth(0);
    const int32_t h = mark->getImageHeight(0);
    // The mark's middle lies 34 pixels from the cell's left edge, or 17 for those not centred: a
    // mark 20 wide starts at 24 or at 7.
    const int32_t left = x + (centredMark(id) ? 34 : 17) - w / 2;
    const int32_t top = y + 12 - h / 2;
    if (canvas == backgroundCanvas()) {
        mark->drawImageTo(0, left, top, canvas, gridRect_);
        refresh(OMRect(left, top, left + w + 1, top + h + 1));
    } else {
        mark->drawImageAt(left, top, canvas);
    }
}

// Paints the eraser's picture over the middle of the cell, clipped to the grid. Only the canvas
// changes; the marks in monthPage_ stay, and the next drawGrid with saved marks would bring them
// back.
void CalendarActivity::eraseCell(int32_t x, int32_t y)
{
    StudioAnimation* eraser = screen_ ? screen_->getObjectSprite(eraserPosition_, 0) : nullptr;
    OMCanvas* bg = backgroundCanvas();
    if (!eraser || !bg)
        return;
    const int32_t w = eraser->getImageWidth(0);
    const int32_t h = eraser->getImageHeight(0);
    const int32_t left = x + 34 - w / 2;
    const int32_t top = y + 12 - h / 2;
    eraser->drawImageTo(0, left, top, bg, gridRect_);
    refresh(OMRect(left, top, left + w, top + h));
}

// The stage redraws the rectangle from its background: the refresh spot
// is shown over it and hidden again.
void CalendarActivity::refresh(const OMRect& rect)
{
    if (!refreshSpot_)
        return;
    refreshSpot_->setBounds(rect);
    refreshSpot_->setVisible(1);
    refreshSpot_->markDirty();
    refreshSpot_->setVisible(0);
}

// A picture chosen in the picture-options panel: an item 0-13, which also
// sets the sticker set, or a saved picture + 14, which keeps it. The
// stickers go, the marks are drawn again; the choice alone does not make
// the page written.
void CalendarActivity::setPicture(int32_t choice)
{
    if (choice < 0)
        return;
    // This also takes away the sticker bin, which applyBackground puts back for the set chosen by
    // then.
    removeStickers();
    monthPage_.theme = choice;
    if (choice < 14)
        stickerSet_ = choice;
    applyBackground();
    // The new background has covered numbers and marks. As firstDraw_ is already false, the
    // birthday keeps its mark.
    drawGrid(false, backgroundCanvas());
}
