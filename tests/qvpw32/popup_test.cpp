// The grown-ups' overlay run by the dispatcher over a test screen, with its
// resources in the test program's data: closing from every page with the
// screen shown again as it was, the levels page, the text pages' buttons,
// the board and its print button, the options, and the ways out (the
// creative program, the quit overlay over this one).
#include "dispatchtest.h"
#include "popfixture.h"

#include "playerrec.h"
#include "popup.h"
#include "syspaths.h"

#include "graphhi.h"
#include "lipsutil.h"
#include "qmxtrace.h"
#include "wapplic.h"
#include "wdrawrle.h"

#include "host/ui/png_file.h"

#include <algorithm>
#include <cstring>

using namespace dispatchtest;
using namespace popfixture;
using quitfixture::kTestPlayer;
using quitfixture::player;
using quitfixture::TestPlayer;

namespace {

constexpr int16_t kCtrlP = 16;
constexpr int16_t kEscape = 27;
// The record the screen loads.
formats::USER_INFO record;
bool withRecord = true;

// Ctrl+P just stores the overlay's driver in gPopNewProc; the dispatcher does the opening. Esc
// gets here when no overlay takes the key, and then asks about quitting.
void screenKey()
{
    if (gEventCode == kCtrlP)
        gPopNewProc = PopDriver;
    else if (gEventCode == kEscape)
        CheckTerminate();
}

// Leaves a line in the trace so that the quit test can count whether this handler ran.
void screenDispose()
{
    QMXTrace("screen dispose");
    ResetHandlers();
}

// Builds the screen anew for each run. An earlier record is dropped first, so with withRecord off
// there really is none, and the player's record is created before the test's values are copied
// over it.
void screenStart()
{
    DisposeGame();
    if (withRecord) {
        InitGame();
        InitPlayerRec();
        *gUser = record;
    }
    // Drawn afresh in every run of the process.
    gBackgroundRes = 0;
    DrawBackgroundScreen(kScreenPicture, kScreenPalette);
    // This box is not part of picture 700. A close that redrew the background instead of restoring
    // the saved screen would lose it, and "after" would differ from "before".
    xSolidBox(FRAME{10, 10, 60, 60}, 41);
    ShowFullNewScreen();
    SetupHandlers(screenKey, nullptr, screenDispose, nullptr);
}

// Makes one line of the input timeline, ending in a newline so that steps can simply be added
// together.
std::string at(int ms, const std::string& step)
{
    return "at " + std::to_string(ms) + " " + step + "\n";
}

std::string clickAt(int ms, int x, int y)
{
    return at(ms, "click " + std::to_string(x) + " " + std::to_string(y));
}

std::string clickAt(int ms, Point p)
{
    return clickAt(ms, p.x, p.y);
}

// Main button i of the overlay opened at 1000 ms, clicked at 1500.
std::string openAndPress(int button)
{
    // Later steps added by a test have to come after 1500 ms. For button 8, the first of the third
    // row, the click goes to x 80 + 50 + 0 + 40 = 170 and y 60 + 30 + 140 + 30 = 260.
    return at(900, "capture before") + at(1000, "key Ctrl+P") + at(1400, "capture main") +
           clickAt(1500, buttonX(button), buttonY(button));
}

// Each test describes input as a timeline, lets runWith play it through a complete program run,
// and then judges the captured pictures, the trace, the sounds started and the globals the run
// leaves behind.
class PopupTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        QMXTraceCalls().clear();
        // Tests that call resetProgramGlobals between runs do so after SetUp, so they set this to
        // 99 again themselves.
        gSigninFlag = 99;
        withRecord = true;
        // All fields zero but for sound, print and record: caps starts off and the other three
        // options on, which decides the way each option button switches.
        record = formats::USER_INFO{};
        record.sound = 1;
        record.print = 1;
        record.record = 1;
        dispatchprogram::program().logo = screenStart;
        std::vector<tools::ContainerResource> resources = popfixture::resources();
        resources.push_back(screenPicture());
        dispatchprogram::program().dataFile = data_.write("DATA.DAT", qmxtest::buildContainer(resources));
    }

    void TearDown() override
    {
        DisposeGame();
        gUserIndx = -1;
        gSoundFlag = 1;
        DispatchTest::TearDown();
    }

    // Runs the program to its end: after the timeline an Esc closes the
    // overlay or asks to quit, and "j" answers yes (twice, for either).
    void runWith(const std::string& timeline, std::map<std::string, std::string> settings = {})
    {
        // reset() clears the program description, so the test's screen and data file are kept in a
        // copy and put back. A reference would see them cleared.
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = kept.logo;
        dispatchprogram::program().dataFile = kept.dataFile;
        dispatchprogram::program().shell.soundPlayer = &kTestPlayer;
        // A fresh player, so that its list of started sounds holds those of this run alone.
        player = TestPlayer();
        gSoundFlag = 1;
        // The closing keys start at 20000 ms, so a test's own timeline has to be over by then.
        // With the overlay still open the first Esc is used up closing it, and the second pair
        // then ends the program.
        startWorld(timeline + at(20000, "key Esc") + at(21000, "text \"j\"") + at(22000, "key Esc") +
                       at(23000, "text \"j\""), settings,
                   captures_.path());
        EXPECT_EQ(runWinMain(), 0);
    }

    // A missing capture fails the test here and gives no bytes, so two missing pictures cannot
    // pass as equal.
    std::vector<uint8_t> capture(const std::string& name) const
    {
        const auto shot = host::readPngFile(captures_ / (name + ".png"), host::PngKind::Rgb);
        EXPECT_TRUE(shot) << name;
        return shot ? shot->bytes : std::vector<uint8_t>();
    }

    // Three bytes a pixel and 640 pixels a row: point (320, 470) starts at byte (470 * 640 + 320)
    // * 3 = 903360. A picture too short for the point gives black.
    shelltest::Rgb pixel(const std::string& name, int x, int y) const
    {
        const std::vector<uint8_t> shot = capture(name);
        const size_t at = (size_t(y) * 640 + size_t(x)) * 3;
        if (shot.size() < at + 3)
            return {};
        return {shot[at], shot[at + 1], shot[at + 2]};
    }

    // Counts entries that match the whole text. The trace keeps growing from run to run, so a test
    // that counts after a second run clears it first.
    static size_t count(const std::string& call)
    {
        return size_t(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), call));
    }

    qmxtest::Folder data_;
    hosttest::TempFolder captures_;
};

// Each page is opened twice, once to be closed with Esc and once to be clicked beside. The panel
// ends at x 560 and y 420, so (5, 470) is outside it. A page that ignores the click must look
// exactly as before it.
TEST_F(PopupTest, EscClosesEveryPageAndAClickOutsideOnlyTheMainTextAndLevelsPages)
{
    struct Row {
        const char* page;
        // -1: the main page, else the main button that opens the page.
        int button;
        bool outsideCloses;
    };
    const Row rows[] = {
        {"main", -1, true},          {"progress picture", 0, false}, {"board", 1, false},
        {"educational focus", 2, true}, {"levels", 3, true},          {"movement", 8, true},
    };
    for (const Row& row : rows) {
        for (const bool esc : {true, false}) {
            SCOPED_TRACE(std::string(row.page) + (esc ? ": Esc" : ": a click outside"));
            resetProgramGlobals();
            gSigninFlag = 99;
            const std::string open = row.button < 0 ? at(900, "capture before") + at(1000, "key Ctrl+P")
                                                    : openAndPress(row.button);
            runWith(open + at(2900, "capture page") + (esc ? at(3000, "key Esc") : clickAt(3000, 5, 470)) +
                    at(3500, "capture after"));
            const std::vector<uint8_t> before = capture("before");
            // Without this check, a page that never opened would pass as one that closed properly.
            EXPECT_NE(capture("page"), before);
            // The "main" picture is taken by openAndPress, so the main page's own row, which does
            // not use it, has none to compare.
            if (row.button >= 0) {
                EXPECT_NE(capture("page"), capture("main"));
            }
            const bool closes = esc || row.outsideCloses;
            if (closes)
                EXPECT_EQ(capture("after"), before);
            else
                EXPECT_EQ(capture("after"), capture("page"));
        }
    }
}

TEST_F(PopupTest, TheBoardShowsInItsOwnPaletteAndPrintsOnlyWithPrintingOn)
{
    for (const int16_t print : {1, 0}) {
        SCOPED_TRACE(print ? "printing on" : "printing off");
        resetProgramGlobals();
        gSigninFlag = 99;
        // screenStart copies this into the program's record at the start of the run, so it has to
        // be set before runWith.
        record.print = print;
        const std::string folder = captures_.path() + "/pdf";
        // The print click comes at 3000 while the board is open, and the back button at 4000.
        // After that the main page is captured before Esc closes it, so a palette left over from
        // the board would show in either picture.
        runWith(openAndPress(1) + at(2900, "capture board") + clickAt(3000, kPrint) +
                    clickAt(4000, kBoardBack) + at(5000, "capture main_again") + at(5100, "key Esc") +
                    at(5500, "capture after"),
                {{"printer", "pdf"}, {"print-dir", folder}});
        // The board's picture in the board's palette; the screen's palette
        // back on the main page and after the close.
        EXPECT_EQ(pixel("board", 320, 470), boardColour(82));
        EXPECT_EQ(capture("main_again"), capture("main"));
        EXPECT_EQ(capture("after"), capture("before"));
        const std::string log = eventLog();
        size_t prints = 0;
        // Counts the documents in the log. With printing off the same click must leave none.
        for (size_t at = log.find("print document"); at != std::string::npos; at = log.find("print document", at + 1))
            ++prints;
        EXPECT_EQ(prints, print ? 1u : 0u) << log;
    }
}

TEST_F(PopupTest, AMarkOfTheLevelsPageSetsThatGamesLevelAndStartsItsProgressOver)
{
    // The pattern game (row 3) at level 0 with a streak, games played, the
    // leveled flag and problems done; other games untouched.
    record.level[3] = 0;
    record.zntInARow[3] = 2;
    record.gameCount[3] = 5;
    record.zntLeveled[3] = 1;
    record.completed[3][0] = 0x0F;
    record.numProb[3][0] = 7;
    // Another game with a level and a streak of its own, which must come through untouched.
    record.level[1] = 2;
    record.zntInARow[1] = -1;
    struct Row {
        const char* what;
        int k;
        bool changes;
    };
    // The record starts at level 0, so mark 0 is the current one. The clicks go to (326, 261) for
    // mark 0 and (390, 261) for mark 2.
    for (const Row& row : {Row{"the current mark does nothing", 0, false}, Row{"mark 2 sets level 2", 2, true}}) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        gSigninFlag = 99;
        runWith(openAndPress(3) + clickAt(3000, mark(3, row.k)) + at(3900, "capture after_mark") +
                clickAt(4000, kBack) + at(5000, "key Esc"));
        // Starting from the full record and changing just the fields that are reset lets the
        // memcmp below catch any other change. numProb[3][0] is not among them: its 7 has to
        // survive.
        formats::USER_INFO expected = record;
        if (row.changes) {
            expected.level[3] = 2;
            expected.zntInARow[3] = 0;
            expected.gameCount[3] = 0;
            expected.zntLeveled[3] = 0;
            std::memset(expected.completed[3], 0, sizeof expected.completed[3]);
        }
        // The row's marks in font 1018: the current level's filled, the
        // others hollow.
        const Point set = mark(3, expected.level[3]);
        // For the second row this is mark 0, the level before the click, so the test also sees
        // that the old mark was emptied.
        const Point other = mark(3, expected.level[3] == 0 ? 1 : 0);
        // The colour of the page's texts: the digit "1" over the marks.
        const shelltest::Rgb text = pixel("after_mark", 325, 140);
        // The marks are judged by comparing with this colour, which would tell nothing if it were
        // the panel's own.
        EXPECT_NE(text, shelltest::plainColour(80));
        EXPECT_EQ(pixel("after_mark", set.x, set.y - 2), text);
        EXPECT_EQ(pixel("after_mark", other.x, other.y - 2), shelltest::plainColour(80));
        // Two pixels left of the centre is the mark's left edge, inked in a hollow mark too. It
        // tells a hollow mark from one that was not drawn.
        EXPECT_EQ(pixel("after_mark", other.x - 2, other.y - 2), text);
        ASSERT_NE(gUser, nullptr);
        EXPECT_EQ(std::memcmp(gUser, &expected, sizeof expected), 0);
        // Already covered by the memcmp, but a failure here names the field and its value.
        EXPECT_EQ(gUser->level[3], expected.level[3]);
        EXPECT_EQ(gUser->zntInARow[3], expected.zntInARow[3]);
        // The record outlives the run so that it can be examined; it is dropped here before the
        // next row.
        DisposeGame();
    }
}

// Section 2 is used because it is the one with two pages, so next and previous have somewhere to
// go. Captures are taken 100 ms before the following click. The first click, at x 166, falls
// between the section buttons at 134 and 198, where the previous button stands on text pages.
TEST_F(PopupTest, TheFocusTextsBackButtonLeadsFromASectionToItsMenuPageThenToTheMainPage)
{
    // On the menu page only the section buttons answer: not the previous
    // button's place between two of them.
    runWith(openAndPress(2) + at(2900, "capture menu") + clickAt(2950, 166, 365) + at(3900, "capture menu_still") +
            clickAt(4000, kSection[1]) + at(4900, "capture section") + clickAt(5000, kNext) +
            at(5900, "capture second_page") + clickAt(6000, kPrev) + at(6900, "capture section_again") +
            clickAt(7000, kBack) + at(7900, "capture menu_again") + clickAt(8000, kBack) +
            at(8900, "capture main_again"));
    EXPECT_EQ(capture("menu_still"), capture("menu"));
    EXPECT_NE(capture("section"), capture("menu"));
    EXPECT_NE(capture("second_page"), capture("section"));
    EXPECT_EQ(capture("section_again"), capture("section"));
    EXPECT_EQ(capture("menu_again"), capture("menu"));
    EXPECT_EQ(capture("main_again"), capture("main"));
}

// This text has no menu page, so a single press of back on the second page has to reach the main
// page.
TEST_F(PopupTest, TheMovementTextsBackButtonLeadsToTheMainPageFromAnyPage)
{
    runWith(openAndPress(8) + at(2900, "capture first") + clickAt(3000, kNext) + at(3900, "capture second") +
            clickAt(4000, kBack) + at(4900, "capture main_again"));
    EXPECT_NE(capture("second"), capture("first"));
    EXPECT_EQ(capture("main_again"), capture("main"));
}

TEST_F(PopupTest, ALongMovementTextStopsAtTheLastPageOfTheAnimationTable)
{
    // Pages 1 to 21, page n showing n characters.
    std::string text = "&0,0,20,0,0\n";
    // A different number of characters on each page makes any two pages differ as pictures, so
    // equal captures mean the same page.
    for (int page = 1; page <= 21; ++page)
        text += "&" + std::to_string(page) + "\n&T,10,10,400,300,0,12,l\n" + std::string(size_t(page), 'x') + "\n";
    text += "&22\n";
    std::vector<tools::ContainerResource> resources = popfixture::resources();
    for (tools::ContainerResource& r : resources)
        if (r.type == "TEXT" && r.id == 1002)
            r.data = quitfixture::text(text);
    // The new file replaces the one from SetUp entirely, so the picture of the screen underneath
    // has to be added again.
    resources.push_back(screenPicture());
    dispatchprogram::program().dataFile = data_.write("LONG.DAT", qmxtest::buildContainer(resources));
    std::string input = openAndPress(8);
    // The text opens on page 1, so the tenth click (i = 9) reaches page 11, captured at 12900. The
    // four clicks after it must change nothing, although the text goes on to page 21. The last one
    // falls at 16000, before the final capture.
    for (int i = 0; i < 14; ++i) {
        input += clickAt(3000 + 1000 * i, kNext);
        if (i == 9)
            input += at(3900 + 1000 * i, "capture page11");
    }
    runWith(input + at(17500, "capture after"));
    EXPECT_EQ(capture("after"), capture("page11"));
    EXPECT_EQ(gLastPage, 11);
}

// Switching off starts message 1238 and switching on 1239. The flag, the player's record and the
// button's picture have to agree after each way of switching, be it the button or Ctrl+S.
TEST_F(PopupTest, TheSoundButtonTwiceSaysOffThenOnAndLeavesEverythingAsItWas)
{
    struct Row {
        const char* what;
        std::string input;
        std::vector<int16_t> messages;
        int16_t soundAfter;
    };
    const Row rows[] = {
        {"the button twice", clickAt(1500, buttonX(5), buttonY(5)) + clickAt(2500, buttonX(5), buttonY(5)),
         {1238, 1239}, 1},
        {"the library's switch presses the button", at(1500, "key Ctrl+S"), {1238}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        gSigninFlag = 99;
        runWith(at(1000, "key Ctrl+P") + row.input + at(3500, "capture options"));
        std::vector<int16_t> messages;
        // Other sounds may be started in a run too; the two messages are picked out, and their
        // order and number must match exactly.
        std::copy_if(player.started.begin(), player.started.end(), std::back_inserter(messages),
                     [](int16_t n) { return n == 1238 || n == 1239; });
        EXPECT_EQ(messages, row.messages);
        EXPECT_EQ(gSoundFlag, row.soundAfter);
        ASSERT_NE(gUser, nullptr);
        EXPECT_EQ(gUser->sound, row.soundAfter);
        // The button shows the sound's state: its second state while off.
        const shelltest::Rgb shown = pixel("options", buttonX(5), buttonY(5));
        EXPECT_EQ(shown, shelltest::plainColour(row.soundAfter ? kRestColour : kAlternateColour));
        DisposeGame();
    }
}

TEST_F(PopupTest, OptionButtonsSwitchTheRecordOrSayOffWithoutOne)
{
    struct Row {
        const char* what;
        bool withRecord;
        int button;
        // Points to the option inside the record, so one check serves all three. It is null in the
        // rows without a record, where there is no field to look at.
        int16_t formats::USER_INFO::*field;
        int16_t sound;
    };
    // Message 1233 goes with caps switched on, and 1232 is what the button says when there is no
    // record to hold the option. For record, 1241 is heard both when it is switched off and when
    // there is no record.
    const Row rows[] = {
        {"caps on", true, 4, &formats::USER_INFO::caps, 1233},
        {"record off", true, 6, &formats::USER_INFO::record, 1241},
        {"print off", true, 7, &formats::USER_INFO::print, 1243},
        {"caps without a record", false, 4, nullptr, 1232},
        {"record without a record", false, 6, nullptr, 1241},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        gSigninFlag = 99;
        withRecord = row.withRecord;
        runWith(at(1000, "key Ctrl+P") + clickAt(1500, buttonX(row.button), buttonY(row.button)));
        EXPECT_NE(std::find(player.started.begin(), player.started.end(), row.sound), player.started.end());
        if (row.field) {
            ASSERT_NE(gUser, nullptr);
            // gUser is the program's copy after the click and record is what it was loaded from,
            // so a difference means the option was switched.
            EXPECT_NE(gUser->*row.field, record.*row.field);
        }
        DisposeGame();
    }
}

TEST_F(PopupTest, TheCreativeProgramButtonEndsTheRunWithTheCreativeProgramChained)
{
    // No closing step is needed: the button itself ends the run. The player's record must be saved
    // once on this way out, and the quit procedure must not run.
    runWith(openAndPress(10));
    EXPECT_STREQ(chainAppPath, "Creative.exe");
    EXPECT_EQ(count("UpdatePlayerRec"), 1u);
    EXPECT_EQ(count("QuitProc"), 0u);
    // Chained: the test program must not start it at its own exit.
    chainAppPath[0] = 0;
}

TEST_F(PopupTest, TheQuitOverlayOverThisOne)
{
    // No: this overlay is shown again as it was.
    runWith(openAndPress(11) + at(2900, "capture quit") + at(3000, "text \"k\"") + at(3500, "capture back"));
    EXPECT_NE(capture("quit"), capture("main"));
    EXPECT_EQ(capture("back"), capture("main"));

    // Yes: the goodbye, then the end without this overlay's or the screen's
    // dispose; the record written once.
    resetProgramGlobals();
    gSigninFlag = 99;
    // The trace still holds the calls of the first run, whose ending saved the record as well; the
    // counts below are meant for the second run.
    QMXTraceCalls().clear();
    runWith(openAndPress(11) + at(3000, "text \"j\"") + at(3500, "capture goodbye"));
    EXPECT_EQ(count("UpdatePlayerRec"), 1u);
    EXPECT_EQ(count("screen dispose"), 0u);
    EXPECT_NE(std::find(player.started.begin(), player.started.end(), 21006), player.started.end());
    EXPECT_EQ(gQuitFlag, -1);
    // The closing keys of runWith start at 20000, so an end before 5000 shows that the yes itself
    // finished the program.
    EXPECT_LT(timerGetMilliSecondCount(), 5000u);

    // A window close while yes is confirmed ends the program at once.
    resetProgramGlobals();
    gSigninFlag = 99;
    QMXTraceCalls().clear();
    // The close arrives 50 ms after the yes, while its confirmation is still going on. The run has
    // to be over before 3500, with the quit procedure run once and the record not saved a second
    // time.
    runWith(openAndPress(11) + at(3000, "text \"j\"") + at(3050, "close"));
    EXPECT_LT(timerGetMilliSecondCount(), 3500u);
    EXPECT_EQ(count("QuitProc"), 1u);
    EXPECT_EQ(count("UpdatePlayerRec"), 1u);
}

} // namespace
