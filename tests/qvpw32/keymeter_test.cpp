// The key meter, the level box and the progress bars through real frames of
// the test program: the meter's steps, sounds and keys on the progress
// test screen, what the screen shows of the meter, Ctrl+L's box, and the
// bars drawn into the buffer.
#include "dispatchtest.h"
#include "progressscreen.h"
#include "quitfixture.h"

#include "tests/qmx/screencolours.h"

#include "zntprogress.h"

#include "wapplic.h"
#include "wdrawrle.h"
#include "wscreen.h"

#include "host/ui/png_file.h"

#include <regex>

using namespace dispatchtest;

namespace {

constexpr int kCelColourBase = 100;

// The meter's 36 cels, cel c of one colour kCelColourBase + c.
std::vector<uint8_t> meterAnimation()
{
    std::vector<tools::RlePicture> cels;
    for (int c = 0; c < 4 * kKeyMeterCels; ++c)
        cels.push_back(animtest::solid(kKeyMeterWidth, kKeyMeterHeight, kCelColourBase + c));
    return animtest::block(animtest::animation({animtest::Step{}}, cels));
}

std::vector<tools::ContainerResource> resources()
{
    std::vector<tools::ContainerResource> out = {
        {"ASEQ", uint16_t(progressscreen::kMeterAnimation), "", meterAnimation()},
        {"QVGB", uint16_t(progressscreen::kPalette), "", shelltest::qvgb(shelltest::plainColour)},
        {"NFNT", uint16_t(kBarsFont), "", quitfixture::font()},
    };
    for (uint16_t n = 25001; n <= 25004; ++n)
        out.push_back({"WAVE", n, "", quitfixture::sound(200)});
    return out;
}

// The sounds the event log shows started, in order.
std::vector<int> soundsOf(const std::string& log)
{
    std::vector<int> out;
    static const std::regex line(R"( sound (\d+)\n)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

// The bars screen: a background, the bars, shown; it ends after a few
// frames.
int barFrames = 0;
void barsIdle()
{
    if (++barFrames >= 6)
        gQuitFlag = -1;
}
void barsStart()
{
    SetupPalette(progressscreen::kPalette);
    xSolidBox(FRAME{0, 0, kStageWidth, kStageHeight}, progressscreen::kBackgroundColour);
    zntDrawBars();
    ShowFullNewScreen();
    SetupHandlers(nullptr, nullptr, ResetHandlers, barsIdle);
}

class KeyMeterTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
        progressscreen::state() = progressscreen::State();
        gJustGotTicket = 0;
        gTicketLevel = 0;
        barFrames = 0;
        dataFile_ = data_.write("DATA.DAT", qmxtest::buildContainer(resources()));
    }

    void TearDown() override
    {
        DisposeGame();
        gUserIndx = -1;
        DispatchTest::TearDown();
    }

    void runScreen(QMXPROC screen, const std::string& timeline)
    {
        resetProgramGlobals();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = screen;
        dispatchprogram::program().dataFile = dataFile_;
        dispatchprogram::program().shell.soundFile = dispatchprogram::dataSoundFile;
        startWorld(timeline, {}, captures_.path());
        EXPECT_EQ(runWinMain(), 0);
    }

    shelltest::Rgb shown(const std::string& capture, int x, int y) const
    {
        const auto shot = host::readPngFile(captures_ / (capture + ".png"), host::PngKind::Rgb);
        EXPECT_TRUE(shot) << capture;
        if (!shot)
            return {};
        const size_t at = (size_t(y) * size_t(shot->width) + size_t(x)) * 3;
        return {shot->bytes[at], shot->bytes[at + 1], shot->bytes[at + 2]};
    }

    // The cel the meter box shows, by its colour; -1 none of the meter's.
    int meterCel(const std::string& capture, int16_t game) const
    {
        const int x = game == 4 ? 525 : 30;
        const int y = game == 4 ? 5 : 401;
        const shelltest::Rgb c = shown(capture, x + kKeyMeterWidth / 2, y + kKeyMeterHeight / 2);
        // The corners show the same cel: the box is drawn whole.
        EXPECT_EQ(shown(capture, x, y), c) << capture;
        EXPECT_EQ(shown(capture, x + kKeyMeterWidth - 1, y + kKeyMeterHeight - 1), c) << capture;
        for (int cel = 0; cel < 4 * kKeyMeterCels; ++cel)
            if (c == shelltest::plainColour(kCelColourBase + cel))
                return cel;
        return -1;
    }

    qmxtest::Folder data_;
    std::string dataFile_;
    hosttest::TempFolder captures_;
};

// "r" eight times from an empty meter, "capture" steps between.
std::string meterTimeline(int answers, const std::vector<int>& captureAfter)
{
    std::string out = "at 400 capture at0\n";
    for (int i = 1; i <= answers; ++i) {
        out += "after 300 text \"r\"\n";
        for (int c : captureAfter)
            if (c == i)
                out += "after 200 capture at" + std::to_string(i) + "\n";
    }
    return out + "after 300 key Esc\n";
}

TEST_F(KeyMeterTest, EightSolvedProblemsEarnTheKeyAndTheNextBecomesCurrent)
{
    struct Row {
        const char* what;
        int16_t game;
        int16_t keyCount;          // current key at the start, the keys below it earned
        std::vector<int16_t> results;
        int16_t ticketAt;          // the answer (from 1) that earns the key
        int16_t keyAfter;          // current key at the next problem
        std::vector<int> cels;     // shown at 0, 4, 8 and 9 answers
        std::vector<int16_t> sets; // the problem set of each problem: the level moves on its own
    };
    const std::vector<int16_t> steps = {1, 2, 3, 4, 5, 6, 7, -1, 1};
    const Row rows[] = {
        {"first key", 0, 0, steps, 8, 1, {0, 4, 8, 10}, {0, 0, 1, 1, 2, 2, 3, 3, 3, 3}},
        // The meter box of the matching game sits at the top.
        {"matching game, second key", 4, 1, steps, 8, 2, {9, 13, 17, 19}, std::vector<int16_t>(10, 0)},
        // The last key stays current; once earned its meter shows full.
        {"last key", 2, 3, steps, 8, 3, {27, 31, 35, 35}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InitPlayerRec();
        progressscreen::state() = progressscreen::State();
        progressscreen::state().game = row.game;
        gUser->keyCount[row.game] = row.keyCount;
        for (int k = 0; k < row.keyCount; ++k)
            gUser->keyAvail[row.game][k] = 1;
        runScreen(progressscreen::start, meterTimeline(9, {4, 8, 9}));

        const progressscreen::State& s = progressscreen::state();
        EXPECT_EQ(s.results, row.results);
        std::vector<int16_t> tickets(9, 0);
        tickets[size_t(row.ticketAt - 1)] = 1;
        EXPECT_EQ(s.tickets, tickets);
        EXPECT_EQ(gTicketLevel, row.keyCount);
        EXPECT_EQ(gUser->keyAvail[row.game][row.keyCount], 1);
        EXPECT_EQ(gUser->keyCount[row.game], row.keyAfter);
        EXPECT_EQ(gUser->keyPos[row.game], 1);
        EXPECT_EQ(soundsOf(eventLog()),
                  (std::vector<int>{25001, 25001, 25002, 25002, 25003, 25003, 25004, 25004, 25001}));
        int i = 0;
        for (const char* capture : {"at0", "at4", "at8", "at9"})
            EXPECT_EQ(meterCel(capture, row.game), row.cels[size_t(i++)]) << capture;
        EXPECT_EQ(s.sets, row.sets);
    }
}

TEST_F(KeyMeterTest, AProblemWithAWrongAnswerCountsButDoesNotStepTheMeter)
{
    progressscreen::state().game = 3;
    runScreen(progressscreen::start,
              "at 400 text \"w\"\nafter 300 text \"w\"\nafter 300 text \"r\"\nafter 300 text \"r\"\n"
              "after 300 text \"+\"\nafter 300 key Esc\n");
    const progressscreen::State& s = progressscreen::state();
    EXPECT_EQ(s.results, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(gUser->numProb[3][0], 2);
    EXPECT_EQ(gUser->numCorrect[3][0], 1);
    EXPECT_EQ(gUser->zntAttempted[3][0], 2);
    // The cheat key stepped it once more.
    EXPECT_EQ(gUser->keyPos[3], 2);
    // Both problems were marked, and the second was not the first again.
    ASSERT_EQ(s.problems.size(), 3u);
    EXPECT_NE(s.problems[0], s.problems[1]);
    EXPECT_EQ(TestGame(3, s.problems[0]), 1);
    EXPECT_EQ(TestGame(3, s.problems[1]), 1);
}

TEST_F(KeyMeterTest, CtrlLShowsTheLevelInABoxOfItsOwn)
{
    progressscreen::state().game = 1;
    SetUserLevel(1, 2);
    runScreen(progressscreen::start, "at 400 key Ctrl+L\nafter 300 key Esc\n");
    EXPECT_NE(eventLog().find("message-box \"V.A.R.D.O.\" \"Current Level - 2\""), std::string::npos)
        << eventLog();
}

TEST_F(KeyMeterTest, TheBarsShowScoresAndCountsPerGameAndLevel)
{
    // Letters (top row), level 0: 3 right of 4 attempted, 6 problems.
    gUser->zntAttempted[2][0] = 4;
    gUser->numCorrect[2][0] = 3;
    gUser->numProb[2][0] = 6;
    // Shapes (second row), level 1: 12 problems fill the count bar; 1 of 8
    // gives a bar too narrow for "12%".
    gUser->zntAttempted[0][1] = 8;
    gUser->numCorrect[0][1] = 1;
    gUser->numProb[0][1] = 12;
    // Counting (third row): level 3 is not scored; attempts without a
    // finished problem give an empty count bar, level 2 scored, level 3 not.
    gUser->zntAttempted[1][2] = 1;
    gUser->zntAttempted[1][3] = 1;
    // Patterns, level 0: a damaged record's count of right answers above
    // the attempts keeps its bar within the cell.
    gUser->zntAttempted[3][0] = 1;
    gUser->numCorrect[3][0] = 5;
    // Matching (bottom row, 58 high): no score at any level; level 0's
    // count text beside its empty bar is a tracked cell's, level 3's an
    // untracked one's; level 1 has answers but nothing attempted.
    gUser->zntAttempted[4][0] = 2;
    gUser->numCorrect[4][0] = 2;
    gUser->zntAttempted[4][3] = 1;
    gUser->numProb[4][1] = 5;
    runScreen(barsStart, "at 300 capture bars\n");

    const shelltest::Rgb background = shelltest::plainColour(progressscreen::kBackgroundColour);
    const shelltest::Rgb score = shelltest::plainColour(72);
    const shelltest::Rgb count = shelltest::plainColour(182);
    const shelltest::Rgb inside = shelltest::plainColour(62);
    const shelltest::Rgb beside = shelltest::plainColour(95);
    // The block font: every character 3 x 6 pixels, 4 apart, ascent 6.
    struct Point {
        const char* what;
        int x, y;
        shelltest::Rgb colour;
    };
    const Point points[] = {
        {"score bar's first column", 269, 69, score},
        {"score bar's last column (65 wide)", 333, 98, score},
        {"right of the score bar", 334, 70, background},
        // Baseline 69 + 6 + (30 - 6) / 2 = 87; the font's rows end one above it.
        {"\"75%\" centred: (65 - 12) / 2 in", 295, 80, inside},
        {"... its last ink row", 305, 85, inside},
        {"... nothing below", 295, 86, score},
        {"... nothing above", 295, 79, score},
        {"count bar (65 wide)", 269, 99, count},
        {"count bar's last pixel", 333, 128, count},
        {"below the row's 60 rows", 269, 129, background},
        {"\"6\" centred: (65 - 4) / 2 in", 299, 111, inside},
        {"full count bar, 87 wide", 357 + 86, 130 + 30, count},
        {"... and no wider", 357 + 87, 130 + 30, background},
        {"\"12\" centred in the full bar", 357 + 39, 130 + 30 + 12, inside},
        {"1 of 8: a 10-pixel score bar", 357 + 9, 130, score},
        {"\"12%\" beside it", 357 + 11, 130 + 12, beside},
        {"counting level 2: \"0%\" beside an empty bar", 445 + 1, 191 + 12, beside},
        {"... its count \"0\" beside, too", 445 + 1, 191 + 30 + 12, beside},
        {"counting level 3: no score", 533 + 1, 191 + 12, background},
        {"... its count \"0\" beside an empty bar in the inside colour", 533 + 1, 191 + 30 + 12, inside},
        {"patterns: 500% fills the cell", 269 + 86, 252, score},
        {"... and stops at its edge", 269 + 87, 252, background},
        {"matching: no score bar", 269, 314, background},
        {"... its count \"0\" beside, baseline 343 + 6 + 11", 270, 353, beside},
        {"... level 3's in the inside colour", 534, 353, inside},
        {"... level 1: nothing attempted, nothing drawn", 357, 314 + 30, background},
    };
    for (const Point& p : points)
        EXPECT_EQ(shown("bars", p.x, p.y), p.colour) << p.what;
}

} // namespace
