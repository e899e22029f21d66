// The quit overlay run by the dispatcher in both programs' looks, over a
// screen of one colour, with its resources in the test program's data: the
// keys that mean yes and no, clicks, the screen shown again pixel for pixel,
// and a window close while the goodbye plays.
#include "dispatchtest.h"
#include "quitfixture.h"

#include "tests/qmx/screencolours.h"

#include "qmxtrace.h"
#include "wdrawrle.h"
#include "wscreen.h"

#include "host/system/clock.h"
#include "host/ui/png_file.h"

#include <algorithm>

using namespace dispatchtest;
using quitfixture::kTestPlayer;
using quitfixture::player;
using quitfixture::TestPlayer;

namespace {

constexpr int kScreenColour = 40;
// Frames after which the screen ends the program itself, so a run whose overlay was answered with
// no still comes to an end.
constexpr int kFrames = 30;
constexpr int16_t kPalette = 700;

// The screen underneath: one colour, shown once; each frame's end time.
std::vector<uint32_t> frameTimes;

void screenIdle()
{
    // One entry per idle call: a gap in these times is how the tests see that the overlay held the
    // screen.
    frameTimes.push_back(timerGetMilliSecondCount());
    if (int(frameTimes.size()) >= kFrames)
        gQuitFlag = -1;
}

void screenDispose()
{
    // Traced so that calls() can place the screen's disposal among the program's own calls.
    QMXTrace("screen dispose");
    ResetHandlers();
}

void screenStart()
{
    SetupPalette(kPalette);
    xSolidBox(FRAME{0, 0, kStageWidth, kStageHeight}, kScreenColour);
    ShowFullNewScreen();
    SetupHandlers(nullptr, nullptr, screenDispose, screenIdle);
}

// Each run starts the program on the one-colour screen, lets the timeline open and answer the
// overlay, and is then judged by what is left behind: the frame times, the traced calls, the
// sounds started and the captures. Frame times and trace are file-wide or global and outlive a
// run, so a test with several runs clears what it checks before each.
class QuitOverlayTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        frameTimes.clear();
        QMXTraceCalls().clear();
        // A child is signed in: Esc asks.
        gSigninFlag = 99;
        dispatchprogram::program().logo = screenStart;
        std::vector<tools::ContainerResource> resources = quitfixture::resources();
        resources.push_back({"QVGB", uint16_t(kPalette), "", shelltest::qvgb(shelltest::plainColour)});
        dispatchprogram::program().dataFile = data_.write("DATA.DAT", qmxtest::buildContainer(resources));
    }

    // Runs the program with captures into the test's folder; the time it
    // ended.
    uint32_t runWith(bool launcher, const std::string& timeline)
    {
        // A copy by value, because reset() and the lines after it work on the same program object;
        // the logo and data file from SetUp are carried over through it.
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(launcher);
        dispatchprogram::program().logo = kept.logo;
        dispatchprogram::program().dataFile = kept.dataFile;
        dispatchprogram::program().shell.soundPlayer = &kTestPlayer;
        // A new player, so that its list holds this run's sounds alone and no sound of the last
        // run still counts as playing.
        player = TestPlayer();
        startWorld(timeline, {}, captures_.path());
        EXPECT_EQ(runWinMain(), 0);
        // The virtual clock can still be read here: the world outlives WinMain until the next
        // startWorld or TearDown.
        return timerGetMilliSecondCount();
    }

    // The traced calls that matter for quitting, in their order; other traced calls are dropped so
    // that they cannot upset a comparison.
    static std::vector<std::string> calls()
    {
        std::vector<std::string> out;
        for (const std::string& call : QMXTraceCalls())
            if (call == "QuitProc" || call == "UpdatePlayerRec" || call == "DisposeGame" || call == "screen dispose")
                out.push_back(call);
        return out;
    }

    // Whether the screen went on after the overlay: frames ran after time.
    static bool screenRanAfter(uint32_t time)
    {
        // The last entry is enough, as times are added in clock order; a run without frames counts
        // as not going on.
        return !frameTimes.empty() && frameTimes.back() > time;
    }

    std::vector<uint8_t> capture(const std::string& name) const
    {
        const auto shot = host::readPngFile(captures_ / (name + ".png"), host::PngKind::Rgb);
        EXPECT_TRUE(shot) << name;
        // A missing capture has already failed the expectation above; the empty result lets the
        // test carry on to its other checks.
        return shot ? shot->bytes : std::vector<uint8_t>();
    }

    qmxtest::Folder data_;
    hosttest::TempFolder captures_;
};

TEST_F(QuitOverlayTest, TheKeysOfEachProgram)
{
    enum class Outcome { Ends, Closes, StaysOpen };
    struct Row {
        const char* what;
        bool launcher;
        // Typed at 1500 ms, after Esc opened the overlay at 1000 ms.
        const char* answer;
        Outcome outcome;
    };
    const Row rows[] = {
        {"preschool: first yes key of TEXT 4012", false, "text \"j\"", Outcome::Ends},
        {"preschool: second yes key", false, "text \"J\"", Outcome::Ends},
        {"preschool: first no key of TEXT 4013", false, "text \"k\"", Outcome::Closes},
        {"preschool: second no key", false, "text \"K\"", Outcome::Closes},
        {"preschool: Esc means no", false, "key Esc", Outcome::Closes},
        {"preschool: the launcher's yes is no key here", false, "text \"y\"", Outcome::StaysOpen},
        {"launcher: y", true, "text \"y\"", Outcome::Ends},
        {"launcher: Y", true, "text \"Y\"", Outcome::Ends},
        {"launcher: n", true, "text \"n\"", Outcome::Closes},
        {"launcher: N", true, "text \"N\"", Outcome::Closes},
        {"launcher: Esc", true, "key Esc", Outcome::Closes},
        {"launcher: x does nothing", true, "text \"x\"", Outcome::StaysOpen},
        {"launcher: the preschool program's yes is no key here", true, "text \"j\"", Outcome::StaysOpen},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // SetUp runs once for the whole table, so each row restores the starting state itself. The
        // sign-in flag is set after the reset so that the reset cannot undo it.
        resetProgramGlobals();
        gSigninFlag = 99;
        frameTimes.clear();
        QMXTraceCalls().clear();
        // A key that does nothing is followed by Esc at 2500 ms.
        const std::string more = row.outcome == Outcome::StaysOpen ? "at 2500 key Esc\n" : "";
        // For the launcher's "x" the timeline is Esc at 1000, the text at 1500 and Esc at 2500;
        // the last Esc closes the overlay, so the screen can reach its final frame.
        const uint32_t end =
            runWith(row.launcher, std::string("at 1000 key Esc\nat 1500 ") + row.answer + "\n" + more);
        // The overlay opened: the screen stopped.
        EXPECT_FALSE(std::any_of(frameTimes.begin(), frameTimes.end(),
                                 [](uint32_t t) { return t > 1100 && t < 1500; }));
        if (row.outcome == Outcome::Ends) {
            // After the goodbye (a second), without the screen going on.
            EXPECT_GE(end, 2200u);
            // The test player holds a goodbye for 1000 ms, so an answer at 1500 ends the run at
            // about 2500; the bounds leave room on both sides.
            EXPECT_LT(end, 3000u);
            EXPECT_FALSE(screenRanAfter(1000));
            // The looks differ here: the launcher disposes the screen underneath, while the
            // preschool program calls UpdatePlayerRec and leaves the screen's dispose function
            // uncalled.
            const std::vector<std::string> expected =
                row.launcher ? std::vector<std::string>{"QuitProc", "screen dispose", "DisposeGame"}
                             : std::vector<std::string>{"QuitProc", "UpdatePlayerRec", "DisposeGame"};
            EXPECT_EQ(calls(), expected);
            const std::vector<int16_t> sounds =
                row.launcher ? std::vector<int16_t>{21024, 21099} : std::vector<int16_t>{21135, 21006};
            EXPECT_EQ(player.started, sounds);
            continue;
        }
        // Closed, the screen goes on at once; left open, only after the Esc.
        const bool ranBeforeEsc = std::any_of(frameTimes.begin(), frameTimes.end(),
                                              [](uint32_t t) { return t > 1500 && t < 2500; });
        EXPECT_EQ(ranBeforeEsc, row.outcome == Outcome::Closes);
        // The full count shows that the screen's own frame limit ended the run, not the overlay.
        EXPECT_EQ(frameTimes.size(), size_t(kFrames));
    }
}

TEST_F(QuitOverlayTest, NoShowsTheScreenAgainPixelForPixel)
{
    for (const bool launcher : {false, true}) {
        SCOPED_TRACE(launcher ? "launcher" : "preschool");
        resetProgramGlobals();
        gSigninFlag = 99;
        frameTimes.clear();
        runWith(launcher, "at 900 capture before\nat 1000 key Esc\nat 1400 capture open\n"
                          "at 1500 key Esc\nat 1700 capture after\n");
        // Read before the next pass, whose captures bear the same names.
        const std::vector<uint8_t> before = capture("before");
        // Without this check, an overlay that never appeared would pass the comparison below.
        EXPECT_NE(capture("open"), before);
        EXPECT_EQ(capture("after"), before);
    }
}

TEST_F(QuitOverlayTest, ClicksAnywhereButOnYesMeanNo)
{
    using namespace quitfixture;
    struct Row {
        const char* what;
        bool launcher;
        int x;
        int y;
        bool ends;
    };
    // With the fixture's panel at 170, 145, yes is clicked at x 260 and no at x 380; the buttons'
    // middle is y 265 in the preschool look and 270 in the launcher's.
    const Row rows[] = {
        {"preschool: yes", false, yesX(), buttonY(false), true},
        {"preschool: no", false, noX(), buttonY(false), false},
        {"preschool: the panel", false, kPanelX + 5, kPanelY + 5, false},
        {"preschool: outside", false, 5, 5, false},
        {"launcher: yes", true, yesX(), buttonY(true), true},
        {"launcher: no", true, noX(), buttonY(true), false},
        {"launcher: the panel", true, kPanelX + kPanelWidth / 2, kPanelY + 20, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        gSigninFlag = 99;
        frameTimes.clear();
        QMXTraceCalls().clear();
        runWith(row.launcher, "at 1000 key Esc\nat 1500 click " + std::to_string(row.x) + " " +
                                  std::to_string(row.y) + "\n");
        EXPECT_EQ(screenRanAfter(1500), !row.ends);
        // Holds for both outcomes: the game is disposed once whether the overlay or the frame
        // limit ended the run.
        EXPECT_EQ(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), "DisposeGame"), 1);
    }
}

TEST_F(QuitOverlayTest, AWindowCloseDuringTheGoodbyeEndsTheProgram)
{
    for (const bool launcher : {false, true}) {
        SCOPED_TRACE(launcher ? "launcher" : "preschool");
        resetProgramGlobals();
        gSigninFlag = 99;
        frameTimes.clear();
        QMXTraceCalls().clear();
        // The close comes 50 ms after the yes, while a goodbye of 1000 ms would run on to about
        // 2500; an end before 1700 therefore shows that it was cut short.
        const uint32_t end = runWith(launcher, std::string("at 1000 key Esc\nat 1500 ") +
                                                   (launcher ? "text \"y\"" : "text \"j\"") + "\nat 1550 close\n");
        // Ended by the close, before the goodbye's end, asking once.
        EXPECT_LT(end, 1700u);
        EXPECT_FALSE(screenRanAfter(1000));
        EXPECT_EQ(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), "QuitProc"), 1);
        // The yes and the close both ask for the end, yet the game may be disposed only once.
        EXPECT_EQ(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), "DisposeGame"), 1);
    }
}

} // namespace
