// The calendar's month page in the test program on the demo install's
// files (seed ann-pictures, today's month shown first): stickers taken,
// dragged and dropped by the mouse, the limits of 30 stickers and 70 marks,
// marks in and out of cells with the birthday's mark, the theme's colour
// and the player's own picture, the ring of page pictures, a picture the
// folder has no room for, and a print of another month on a recording
// printer (and on none).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Creative/calendar/calendar.h"
#include "Creative/dates.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studiousers.h"
#include "Creative/studioworld.h"
#include "host/print/printer.h"
#include "host/print/recording_printer.h"
#include "host/system/safe_save.h"
#include "host/system/input_state.h"
#include "host/ui/input.h"
#include "omcanvs.h"
#include "omdialog.h"
#include "ompalurl.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/calendarstage.h"
#include "tests/creative/studiostage.h"

namespace {

using creativetest::EventLog;

// Where the demo's screen puts the bins.
constexpr int kBinX = 531;
constexpr int kBinY = 40;
constexpr int kMarkBinX = 547;
constexpr int kMarkBinY = 405;

void move(int x, int y)
{
    host::inputMouseMove(x, y);
}
void press()
{
    host::inputMouseButton(host::MouseButton::Left, true);
}
void release()
{
    host::inputMouseButton(host::MouseButton::Left, false);
}

class CalendarHand : public creativetest::CalendarStage {
protected:
    // Takes the bin's first sticker and drops it at (x, y), by the calls the
    // mouse links make.
    static void placeSticker(int x, int y)
    {
        CalendarActivity* cal = calendar();
        setMousePosition(kBinX, kBinY);
        const int32_t bin = cal->getStickerBinFirst();
        cal->click(bin);
        setMousePosition(x, y);
        if (cal->isDragging())
            cal->click(bin - 200);
    }
    // The cell's top-left of a day of the shown month on the stage.
    static OMPoint cell(int32_t day)
    {
        CalendarActivity* cal = calendar();
        const int32_t n = day - 1 + cal->getFirstWeekday();
        return OMPoint(cal->gridLeft() + 69 * (n % 7), cal->gridTop() + 25 * (n / 7));
    }
    static const CalendarCell& cellOf(int32_t day)
    {
        const int32_t n = day - 1 + calendar()->getFirstWeekday();
        return calendar()->getMonthPage().cells[n / 7][n % 7];
    }
    // Back to the month (this year's or last year's).
    static void showMonth(int32_t month)
    {
        for (int i = 0; i < 12 && calendar()->getShownMonth() != month; ++i)
            pressButton(16171);
    }
    static uint32_t background(int x, int y)
    {
        auto* canvas = dynamic_cast<OMMemCanvas*>(studioStage->getBackdrop()->getBackgroundCanvas());
        return canvas ? canvas->getPixels().pixel(x, y) : 0xFFFFFFFFu;
    }
};

TEST_F(CalendarHand, StickersAreDraggedAndStayOnlyOnThePicture)
{
    EventLog log;
    auto stage = makeStage();
    CalendarActivity* cal = calendar();
    ASSERT_NE(cal, nullptr);
    const int32_t bin = cal->getStickerBinFirst();
    const int32_t id = bin - 200;
    const auto& stickers = cal->getStickers();
    auto centre = [&](size_t i) {
        const CalendarActivity::Sticker& s = *stickers.at(i);
        return std::make_pair(s.x + s.animation->getImageWidth(0) / 2, s.y + s.animation->getImageHeight(0) / 2);
    };
    // One press or release a step, the pointer moved before it: handlers
    // read the pointer as it is when they run.
    stage->play({
        [] { move(kBinX, kBinY); press(); },
        [&] {
            // In hand from the bin, following the pointer.
            ASSERT_NE(cal->getStickerInHand(), nullptr);
            EXPECT_EQ(cal->getStickerInHand()->id, id);
            EXPECT_TRUE(cal->isDragging());
            EXPECT_EQ(cal->getStickerCount(), 1);
            move(300, 180);
        },
        [&] {
            EXPECT_EQ(centre(0), std::make_pair(300, 180));
            release();
        },
        [&] {
            // Dropped on the picture: it stays, the page and its picture changed.
            EXPECT_EQ(cal->getStickerInHand(), nullptr);
            EXPECT_FALSE(cal->isDragging());
            ASSERT_EQ(stickers.size(), 1u);
            EXPECT_TRUE(stickers[0]->placed);
            EXPECT_TRUE(cal->isPageChanged());
            EXPECT_TRUE(cal->isPictureChanged());
            // A second one dropped on the grid goes, and the host says so
            // (each take from another slot: a second press at the same
            // place would be a double click).
            move(kBinX, kBinY + 100);
            press();
        },
        [] { move(100, 400); },
        [] { release(); },
        [&] {
            EXPECT_EQ(stickers.size(), 1u);
            EXPECT_EQ(cal->getStickerCount(), 1);
            EXPECT_EQ(calendarRun().reaction, 2);
            // A third flies off onto the host: dropped there and gone.
            calendarRun().reaction = -1;
            move(kBinX + 68, kBinY);
            press();
        },
        [] { move(300, 200); },
        [] { move(570, 300); },
        [&] {
            EXPECT_FALSE(cal->isDragging());
            EXPECT_EQ(stickers.size(), 1u);
            EXPECT_EQ(cal->getStickerCount(), 1);
            EXPECT_EQ(calendarRun().reaction, 0);
            release();
        },
        // The placed one picked up and let go where it was taken stays in hand.
        [] { move(300, 180); press(); },
        [] { release(); },
        [&] {
            ASSERT_NE(cal->getStickerInHand(), nullptr);
            EXPECT_TRUE(cal->isDragging());
            EXPECT_EQ(stickers.size(), 1u);
            move(200, 150);
        },
        // The next click puts it down there.
        [] { press(); },
        [] { release(); },
        [&] {
            EXPECT_EQ(cal->getStickerInHand(), nullptr);
            ASSERT_EQ(stickers.size(), 1u);
            EXPECT_EQ(centre(0), std::make_pair(200, 150));
            EXPECT_EQ(cal->getStickerCount(), 1);
            // One more in hand when the calendar goes.
            move(kBinX + 68, kBinY + 100);
            press();
        },
        [] { move(250, 250); },
    });
    ASSERT_TRUE(cal->isDragging());
    const std::vector<std::string> sounds = log.lines("sound");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sound " + std::to_string(bin)), sounds.end());
    const uint8_t before = studioUserFile->record.calendarPictureCount;
    finish();
    // The capture went with it; the page keeps the one placed sticker.
    EXPECT_EQ(studioStage->getHitTrinket(), nullptr);
    const StudioUserRecord& r = studioUserFile->record;
    const int32_t slot = r.calendarLastPage;
    ASSERT_GE(slot, 1);
    ::CalendarPage page;
    std::memcpy(&page, &r.calendarPages[slot], sizeof page);
    EXPECT_EQ(page.stickerCount, 1);
    EXPECT_EQ(page.stickers[0].id, id);
    EXPECT_EQ(page.stickers[0].centreX, 200);
    EXPECT_EQ(page.stickers[0].centreY, 150);
    EXPECT_EQ(page.stickers[1].id, 0);
    // Going away after a drop keeps the picture.
    EXPECT_EQ(r.calendarPictureCount, before + 1);
}

TEST_F(CalendarHand, TheThirtyFirstStickerAndTheSeventyFirstMarkAreRefused)
{
    EventLog log;
    auto stage = makeStage();
    CalendarActivity* cal = calendar();
    ASSERT_NE(cal, nullptr);
    for (int i = 0; i < 30; ++i)
        placeSticker(20 + 15 * i, 100 + i);
    EXPECT_EQ(cal->getStickerCount(), 30);
    EXPECT_EQ(cal->getStickers().size(), 30u);
    calendarRun().reaction = -1;
    setMousePosition(kBinX, kBinY);
    cal->click(cal->getStickerBinFirst());
    EXPECT_EQ(cal->getStickerCount(), 30);
    EXPECT_EQ(cal->getStickerInHand(), nullptr);
    EXPECT_EQ(calendarRun().reaction, 4);
    EXPECT_EQ(cal->getState(), 9);

    const OMPoint at = cell(10);
    for (int i = 0; i < 70; ++i) {
        setMousePosition(kMarkBinX, kMarkBinY);
        cal->click(-16700);
        ASSERT_EQ(cal->getMarkInHand(), 16700) << i;
        setMousePosition(at.x() + 17, at.y() + 12);
        cal->click(CalendarActivity::kGridClick);
    }
    EXPECT_EQ(cal->getMarkCount(), 70);
    EXPECT_EQ(cellOf(10).smallMark, 16700);
    calendarRun().reaction = -1;
    setMousePosition(kMarkBinX, kMarkBinY);
    cal->click(-16700);
    EXPECT_EQ(cal->getMarkInHand(), 0);
    EXPECT_EQ(cal->getMarkCount(), 70);
    EXPECT_EQ(calendarRun().reaction, 4);
    finish();
}

TEST_F(CalendarHand, MarksGoIntoCellsComeOutAgainAndTheBirthdayHasItsOwn)
{
    EventLog log;
    // A June page of this year with a small mark on her birthday (3 June)
    // and a big one on the 10th.
    int32_t year = 0;
    auto stage = makeStage([&year](StudioUserRecord& r) {
        int32_t month = 0;
        int32_t day = 0;
        getToday(month, day, year);
        if (month < 5)
            --year;
        ::CalendarPage page;
        std::memset(&page, 0, sizeof page);
        page.monthIndex = 5;
        page.year = year;
        page.theme = 3;
        const int32_t w = firstWeekdayOfMonth(5, year, firstWeekdayOfYear(year));
        page.cells[(3 - 1 + w) / 7][(3 - 1 + w) % 7].smallMark = 16701;
        page.cells[(10 - 1 + w) / 7][(10 - 1 + w) % 7].bigMark = 16740;
        page.markCount = 2;
        std::memcpy(&r.calendarPages[2], &page, sizeof page);
        r.calendarLastPage = 2;
    });
    CalendarActivity* cal = calendar();
    ASSERT_NE(cal, nullptr);
    showMonth(6);
    ASSERT_EQ(cal->getShownYear(), year);
    ASSERT_EQ(cal->getMonthPage().slot, 2);
    const int32_t birthday = cellOf(3).smallMark;
    EXPECT_TRUE(birthday == 16705 || birthday == 16707) << birthday;
    EXPECT_EQ(cellOf(10).bigMark, 16740);

    // A small mark dropped on the 10th joins the big one.
    const OMPoint tenth = cell(10);
    setMousePosition(kMarkBinX, kMarkBinY);
    cal->click(-16702);
    setMousePosition(tenth.x() + 17, tenth.y() + 12);
    cal->click(CalendarActivity::kGridClick);
    EXPECT_EQ(cellOf(10).smallMark, 16702);
    EXPECT_EQ(cellOf(10).bigMark, 16740);
    EXPECT_EQ(cal->getMarkCount(), 3);
    // A click on it takes it up again; dropped on the picture it goes.
    setMousePosition(tenth.x() + 17, tenth.y() + 12);
    cal->click(CalendarActivity::kGridClick);
    EXPECT_EQ(cal->getMarkInHand(), 16702);
    EXPECT_EQ(cellOf(10).smallMark, 0);
    calendarRun().reaction = -1;
    setMousePosition(200, 200);
    cal->click(CalendarActivity::kGridClick);
    EXPECT_EQ(cal->getMarkInHand(), 0);
    EXPECT_EQ(cal->getMarkCount(), 2);
    EXPECT_EQ(calendarRun().reaction, 1);
    // A click beside the marks names the day.
    setMousePosition(tenth.x() + 60, tenth.y() + 20);
    cal->click(CalendarActivity::kGridClick);
    EXPECT_EQ(cal->getClickedDay(), 10);
    EXPECT_EQ(cal->getMarkInHand(), 0);
    // Escape with a mark in hand (let go where it was taken): the calendar
    // goes, the capture with it, and the mark is not kept.
    stage->play({
        [] { move(kMarkBinX, kMarkBinY); press(); },
        [] { release(); },
        [&] {
            EXPECT_EQ(cal->getMarkInHand(), 16700);
            EXPECT_TRUE(cal->isDragging());
            host::inputKey(host::VK_ESCAPE, true);
            host::inputKey(host::VK_ESCAPE, false);
        },
        [] {},
    });
    EXPECT_EQ(calendar(), nullptr);
    EXPECT_EQ(studioStage->getHitTrinket(), nullptr);
    finish();
    // The page was written back to its slot with the big mark and the
    // birthday's mark.
    EXPECT_EQ(studioUserFile->record.calendarLastPage, 2);
    ::CalendarPage page;
    std::memcpy(&page, &studioUserFile->record.calendarPages[2], sizeof page);
    const int32_t w = firstWeekdayOfMonth(5, year, firstWeekdayOfYear(year));
    EXPECT_EQ(page.cells[(10 - 1 + w) / 7][(10 - 1 + w) % 7].bigMark, 16740);
    EXPECT_EQ(page.cells[(3 - 1 + w) / 7][(3 - 1 + w) % 7].smallMark, birthday);
    EXPECT_EQ(page.markCount, 2);
}

TEST_F(CalendarHand, TheBirthdaysOwnMarkTakenOffIsNotCountedOff)
{
    EventLog log;
    auto stage = makeStage();
    CalendarActivity* cal = calendar();
    ASSERT_NE(cal, nullptr);
    // Takes the mark off the day's cell and drops it on the picture.
    auto throwAway = [&](int32_t day) {
        const OMPoint at = cell(day);
        setMousePosition(at.x() + 17, at.y() + 12);
        cal->click(CalendarActivity::kGridClick);
        EXPECT_NE(cal->getMarkInHand(), 0) << day;
        setMousePosition(200, 200);
        cal->click(CalendarActivity::kGridClick);
        EXPECT_EQ(cal->getMarkInHand(), 0) << day;
    };
    // A new June page (her birthday, 3 June): its birthday mark alone.
    showMonth(6);
    ASSERT_EQ(cal->getMonthPage().slot, 0);
    throwAway(3);
    EXPECT_EQ(cellOf(3).smallMark, 0);
    EXPECT_EQ(cal->getMarkCount(), 0);
    // The page is written with no mark counted.
    pressButton(16171);
    ::CalendarPage page;
    std::memcpy(&page, &studioUserFile->record.calendarPages[studioUserFile->record.calendarLastPage], sizeof page);
    EXPECT_EQ(page.monthIndex, 5);
    EXPECT_EQ(page.markCount, 0);

    // The next June: one mark of the child's beside the birthday's, which
    // goes without taking hers off the count; hers then goes too.
    showMonth(6);
    const OMPoint tenth = cell(10);
    setMousePosition(kMarkBinX, kMarkBinY);
    cal->click(-16702);
    setMousePosition(tenth.x() + 17, tenth.y() + 12);
    cal->click(CalendarActivity::kGridClick);
    EXPECT_EQ(cal->getMarkCount(), 1);
    throwAway(3);
    EXPECT_EQ(cal->getMarkCount(), 1);
    throwAway(10);
    EXPECT_EQ(cal->getMarkCount(), 0);
    finish();
}

TEST_F(CalendarHand, ThemesColourThePageAndOwnPicturesShow)
{
    EventLog log;
    auto stage = makeStage();
    CalendarActivity* cal = calendar();
    ASSERT_NE(cal, nullptr);
    struct Case {
        int32_t choice;
        int32_t colour;  // the background's index beside the picture
        int32_t corner;  // at (5, 5); -1: not checked
    };
    // Item 3 gives set 3's colour; the player's picture 1 (its frame in 250)
    // keeps the set.
    for (const Case c : {Case{3, 15, -1}, Case{14 + 1, 15, 250}, Case{0, 16, -1}}) {
        SCOPED_TRACE(c.choice);
        pressButton(16173);
        stage->run(3);
        pictureOptionsResult = c.choice;
        closePictureOptionsPanel();
        stage->run(3);
        EXPECT_EQ(cal->getBackgroundColour(), c.colour);
        EXPECT_EQ(background(495, 300), uint32_t(c.colour));
        if (c.corner >= 0) {
            EXPECT_EQ(background(5, 5), uint32_t(c.corner));
            EXPECT_EQ(background(489, 349), uint32_t(c.corner));
        }
    }
    finish();
}

TEST_F(CalendarHand, TheFifteenthPictureReplacesTheFirst)
{
    EventLog log;
    auto stage = makeStage([](StudioUserRecord& r) {
        r.calendarPictureCount = 14;
        r.calendarPictureLast = 14;
    });
    ASSERT_NE(calendar(), nullptr);
    const std::string first = root_ + "/c/install/users/user3P1.dat";
    std::filesystem::remove(first);
    // Nothing dropped: the picture button writes nothing.
    pressButton(16173);
    EXPECT_EQ(studioUserFile->record.calendarPictureLast, 14);
    stage->run(3);
    closePictureOptionsPanel();
    stage->run(3);
    placeSticker(250, 200);
    pressButton(16173);
    EXPECT_EQ(studioUserFile->record.calendarPictureCount, 14);
    EXPECT_EQ(studioUserFile->record.calendarPictureLast, 1);
    ASSERT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(std::filesystem::file_size(first), uintmax_t(8 + 485 * 345));
    EXPECT_FALSE(calendar()->isPictureChanged());
    finish();
}

TEST_F(CalendarHand, EachPictureTheFolderHasNoRoomForIsSaidAndNotCounted)
{
    EventLog log;
    auto stage = makeStage();
    ASSERT_NE(calendar(), nullptr);
    const std::string users = root_ + "/c/install/users/";
    const std::string first = hosttest::readText(users + "user3P1.dat");
    ASSERT_FALSE(first.empty());
    const host::SafeSaveProbe before = host::setSafeSaveProbe(&creativetest::noRoomForPictures);
    for (int attempt = 0; attempt < 2; ++attempt) {
        placeSticker(250, 200);
        pressButton(16173);
        EXPECT_FALSE(calendar()->isPictureChanged());
        stage->run(3);
        closePictureOptionsPanel();
        stage->run(3);
    }
    // The user file still has room: it keeps the one picture there is.
    studioUserFile->save();
    host::setSafeSaveProbe(before);

    EXPECT_FALSE(std::filesystem::exists(users + "user3P2.dat"));
    EXPECT_EQ(hosttest::readText(users + "user3P1.dat"), first);
    EXPECT_EQ(studioUserFile->record.calendarPictureCount, 1);
    EXPECT_EQ(studioUserFile->record.calendarPictureLast, 1);
    const std::string saved = hosttest::readText(userFile());
    ASSERT_EQ(saved.size(), 86u + 11778u);
    EXPECT_EQ(saved[86 + 54], 1);
    EXPECT_EQ(saved[86 + 55], 1);
    // Each picture lost is logged and said on screen, though both name the
    // same file.
    const std::string path = creativetest::windowsPath(users + "user3P2.dat");
    EXPECT_EQ(log.lines("save-failed"), std::vector<std::string>(2, "save-failed " + path));
    const std::vector<std::string> alerts = log.lines("message-box");
    ASSERT_EQ(alerts.size(), 2u);
    for (const std::string& alert : alerts) {
        EXPECT_NE(alert.find("\"Unable to save "), std::string::npos) << alert;
        EXPECT_NE(alert.find("user3P2.dat\""), std::string::npos) << alert;
    }
    finish();
}

TEST_F(CalendarHand, AnotherMonthPrintsWithoutTheTodayMarkerOnTwoBands)
{
    EventLog log;
    host::usePrinter(nullptr);
    auto stage = makeStage();
    CalendarActivity* cal = calendar();
    ASSERT_NE(cal, nullptr);
    // Without a printer the print fails, says why, and the calendar goes on.
    pressButton(29043);
    lastDialogId = CalendarActivity::kPrintDialog;
    lastDialogResult = 1;
    stage->run(3);
    const std::vector<std::string> failed = log.lines("print");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("no printer"), std::string::npos) << failed[0];
    EXPECT_EQ(calendar(), cal);

    auto recorder = std::make_unique<host::RecordingPrinter>();
    host::RecordingPrinter* printer = recorder.get();
    host::usePrinter(std::move(recorder));
    StudioAnimation* today = cal->getLayout()->getObjectSprite(cal->getLayout()->findObject(16172), 0);
    ASSERT_NE(today, nullptr);
    EXPECT_TRUE(today->isVisible());
    pressButton(16170);
    stage->run(3);
    EXPECT_FALSE(today->isVisible());
    pressButton(29043);
    // The dialog's OK.
    lastDialogId = CalendarActivity::kPrintDialog;
    lastDialogResult = 1;
    stage->run(3);
    EXPECT_FALSE(today->isVisible());

    ASSERT_EQ(printer->documents().size(), 1u);
    const host::RecordedDocument& doc = printer->documents()[0];
    EXPECT_EQ(doc.name, "Bramblewick");
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].blocks.size(), 2u);
    const host::RecordedBlock& band = doc.pages[0].blocks[1];
    ASSERT_EQ(band.header.width, 485);
    ASSERT_EQ(band.header.height, 345);
    ASSERT_EQ(band.header.bitCount, 8);
    auto pixel = [&band](int x, int y) {
        return band.bytes[band.bitsOffset + size_t(344 - y) * 488 + size_t(x)];
    };
    auto inks = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += pixel(x, y) == 0;
        return n;
    };
    // The print picture's frame at the top-left corner, the grid's numbers
    // in its rows, the banner under it and "by Ann" beside the banner.
    EXPECT_NE(pixel(0, 0), 255);
    EXPECT_GT(inks(1, 1, 484, 241), 50);
    EXPECT_NE(pixel(100, 245 + 30), 255);
    EXPECT_GT(inks(270, 245, 484, 305), 10);
    EXPECT_EQ(inks(270, 310, 484, 345), 0);
    finish();
}

} // namespace
