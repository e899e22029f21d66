// The dispatcher run by the library's frame loop: the two programs' frame
// pacing on the virtual clock, the event of each frame, the idle step's
// priorities, screen changes with their transitions, close requests and
// termination, and the random sequence.
#include "dispatchtest.h"

#include "tests/qmx/animtest.h"
#include "tests/qmx/screencolours.h"
#include "tests/qvpw32/quitfixture.h"

#include "asequtil.h"
#include "qmxtrace.h"
#include "wdrawrle.h"

#include "host/system/clock.h"
#include "host/system/ending.h"
#include "host/ui/display.h"
#include "host/ui/message.h"
#include "host/ui/queue.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

using namespace dispatchtest;

namespace {

// The screen the tests run: each frame's end time, and what the test does
// on each frame (numbered from 1) before the run ends after endAfter frames.
struct Screen {
    std::vector<uint32_t> frameTimes;
    std::function<void(int frame)> eachFrame;
    int endAfter = 40;
    std::vector<std::string> seen;
};

Screen gScreen;

void screenIdle()
{
    gScreen.frameTimes.push_back(timerGetMilliSecondCount());
    const int frame = int(gScreen.frameTimes.size());
    if (gScreen.eachFrame)
        gScreen.eachFrame(frame);
    if (frame >= gScreen.endAfter)
        gQuitFlag = -1;
}

void screenKey()
{
    gScreen.seen.push_back("key " + std::to_string(gEventCode) + " frame " +
                           std::to_string(gScreen.frameTimes.size() + 1));
}

void screenMouse()
{
    gScreen.seen.push_back("mouse frame " + std::to_string(gScreen.frameTimes.size() + 1));
}

void screenDispose()
{
    QMXTrace("screen dispose");
    ResetHandlers();
}

void screenStart()
{
    QMXTrace("screen start");
    SetupHandlers(screenKey, screenMouse, screenDispose, screenIdle);
}

// A click at a stage point, or a character, dispatched in the next frame.
void postClick(int x, int y)
{
    host::postMessage(gWnd, host::WM_LBUTTONDOWN, 0, host::makeLParam(x + gXOffset, y + gYOffset));
}

void postCharacter(char c)
{
    host::postMessage(gWnd, host::WM_CHAR, host::WPARAM(uint8_t(c)), 1);
}

std::vector<uint32_t> durations(const std::vector<uint32_t>& times, size_t from)
{
    std::vector<uint32_t> out;
    for (size_t i = from + 1; i < times.size(); ++i)
        out.push_back(times[i] - times[i - 1]);
    return out;
}

class DispatcherRunTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        gScreen = Screen();
        dispatchprogram::program().logo = screenStart;
    }
    void TearDown() override
    {
        gScreen = Screen();
        DispatchTest::TearDown();
    }
};

TEST_F(DispatcherRunTest, PreschoolFramesKeepTheirScheduleAndRestartAfterAStall)
{
    gScreen.endAfter = 60;
    // Frame 40's work takes 200 ms past the end of its frame.
    gScreen.eachFrame = [](int frame) {
        if (frame == 40)
            dynamic_cast<host::VirtualClock&>(host::clock()).advance(125 + 200);
    };
    EXPECT_EQ(run(false), 0);
    ASSERT_EQ(gScreen.frameTimes.size(), 60u);
    const std::vector<uint32_t> d = durations(gScreen.frameTimes, 2);
    // Twelve frames of 126 ms and five of 125 in each cycle of 17.
    for (size_t i = 0; i + 17 <= 37; ++i) {
        uint32_t sum = 0;
        for (size_t j = i; j < i + 17; ++j) {
            EXPECT_TRUE(d[j] == 125 || d[j] == 126) << j << ": " << d[j];
            sum += d[j];
        }
        EXPECT_EQ(sum, 2137u) << i;
    }
    // The late frame ends at once; the next deadline is a whole frame later,
    // not a burst of short frames catching up.
    const uint32_t late = gScreen.frameTimes[40] - gScreen.frameTimes[39];
    EXPECT_GE(late, 325u);
    EXPECT_LE(late, 327u);
    for (size_t i = 41; i < gScreen.frameTimes.size(); ++i) {
        const uint32_t step = gScreen.frameTimes[i] - gScreen.frameTimes[i - 1];
        EXPECT_TRUE(step == 125 || step == 126) << i << ": " << step;
    }
}

TEST_F(DispatcherRunTest, LauncherFramesLastTheirPeriodFromTheLastClockReading)
{
    gScreen.endAfter = 30;
    gScreen.eachFrame = [](int frame) {
        // From frame 10 on, 60 frames a second, set every frame as the
        // sign-in screen does.
        if (frame >= 10)
            SetAnimSpeed(60);
        // The clock goes back 10 s at frame 20: the wait ends at once.
        if (frame == 1)
            dynamic_cast<host::VirtualClock&>(host::clock()).advance(20000);
        if (frame == 20) {
            auto& clock = dynamic_cast<host::VirtualClock&>(host::clock());
            clock.set(clock.milliseconds() - 10000);
        }
    };
    EXPECT_EQ(run(true), 0);
    ASSERT_EQ(gScreen.frameTimes.size(), 30u);
    const std::vector<uint32_t>& t = gScreen.frameTimes;
    for (size_t i = 2; i < 10; ++i)
        EXPECT_EQ(t[i] - t[i - 1], 115u) << i;
    // A deadline more than a new frame ahead ends the wait at once.
    EXPECT_LE(t[10] - t[9], 1u);
    for (size_t i = 11; i < 20; ++i)
        EXPECT_EQ(t[i] - t[i - 1], 6u) << i;
    EXPECT_LE(t[20] - (t[19] - 10000), 2u);
    for (size_t i = 21; i < t.size(); ++i)
        EXPECT_EQ(t[i] - t[i - 1], 6u) << i;
}

TEST_F(DispatcherRunTest, EachFrameHandsOnOneEventAndASignedInChildsNextFrameNone)
{
    struct Row {
        const char* what;
        bool launcher;
        int16_t signin;
        // Frame -> clicks posted in it (dispatched in the next frame).
        std::map<int, int> clicks;
        std::vector<std::string> handled;
    };
    const Row rows[] = {
        {"two clicks in a frame", false, 0, {{5, 2}}, {"mouse frame 6"}},
        {"clicks in frames in a row", false, 0, {{5, 1}, {6, 1}, {7, 1}},
         {"mouse frame 6", "mouse frame 7", "mouse frame 8"}},
        {"signed in: the frame after a handled event", false, 99, {{5, 1}, {6, 1}, {8, 1}},
         {"mouse frame 6", "mouse frame 9"}},
        {"launcher signed in", true, 99, {{5, 1}, {6, 1}, {8, 1}}, {"mouse frame 6", "mouse frame 9"}},
        {"greeting state", true, 1, {{5, 1}, {6, 1}}, {"mouse frame 6", "mouse frame 7"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        gScreen = Screen();
        gScreen.endAfter = 12;
        static const Row* current;
        current = &row;
        gScreen.eachFrame = [](int frame) {
            gSigninFlag = current->signin;
            const auto it = current->clicks.find(frame);
            for (int i = 0; it != current->clicks.end() && i < it->second; ++i)
                postClick(10 + i, 10);
        };
        run(row.launcher);
        EXPECT_EQ(gScreen.seen, row.handled);
    }
}

TEST_F(DispatcherRunTest, TheFirstFramesEventIsIgnored)
{
    // A key waiting when the loop starts is the first frame's event.
    gScreen.endAfter = 5;
    dispatchprogram::program().logo = [] {
        screenStart();
        postCharacter('a');
    };
    run(false);
    EXPECT_TRUE(gScreen.seen.empty());
    // Later ones reach the screen.
    resetProgramGlobals();
    gScreen = Screen();
    gScreen.endAfter = 5;
    gScreen.eachFrame = [](int frame) {
        if (frame == 2)
            postCharacter('a');
    };
    run(false);
    EXPECT_EQ(gScreen.seen, std::vector<std::string>{"key 97 frame 3"});
}

// Overlays: each slot's start function once, then its per-frame function;
// a closed slot's dispose function; the quit overlay before the second
// overlay before a screen change before the screen; the screen stands
// still meanwhile.
namespace overlays {

int gFrame;

void helpIdle()
{
    QMXTrace("help idle");
    if (++gFrame == 2)
        gHelpNewProc = nullptr;
}
void helpDispose()
{
    QMXTrace("help dispose");
    gHelpDisposeProc = nullptr;
    gHelpIdleProc = nullptr;
}
void helpStart()
{
    QMXTrace("help start");
    gHelpDisposeProc = helpDispose;
    gHelpIdleProc = helpIdle;
}
void popIdle()
{
    QMXTrace("pop idle");
    gPopNewProc = nullptr;
}
void popDispose()
{
    QMXTrace("pop dispose");
    gPopDisposeProc = nullptr;
    gPopIdleProc = nullptr;
}
void popStart()
{
    QMXTrace("pop start");
    gPopDisposeProc = popDispose;
    gPopIdleProc = popIdle;
}
void otherIdle()
{
    QMXTrace("other idle");
    gQuitFlag = -1;
}
void otherStart()
{
    QMXTrace("other start");
    SetupHandlers(nullptr, nullptr, nullptr, otherIdle);
}

} // namespace overlays

TEST_F(DispatcherRunTest, OverlaysComeBeforeAScreenChangeAndTheScreen)
{
    gScreen.eachFrame = [](int frame) {
        QMXTrace("screen idle");
        if (frame == 2) {
            gMainNewProc = overlays::otherStart;
            gPopNewProc = overlays::popStart;
            gHelpNewProc = overlays::helpStart;
            overlays::gFrame = 0;
        }
    };
    run(false);
    std::vector<std::string> calls;
    for (const std::string& call : QMXTraceCalls())
        if (call.find("start") != std::string::npos || call.find("idle") != std::string::npos ||
            call.find("dispose") != std::string::npos)
            calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"screen start", "screen idle", "screen idle", "help start",
                                               "help idle", "help idle", "help dispose", "pop start", "pop idle",
                                               "pop dispose", "screen dispose", "other start", "other idle"}));
}

TEST_F(DispatcherRunTest, AStartFunctionWithoutItsHandlersIsCalledAgain)
{
    static int calls;
    calls = 0;
    dispatchprogram::program().logo = [] {
        if (++calls == 3)
            screenStart();
    };
    gScreen.endAfter = 2;
    run(false);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(gScreen.frameTimes.size(), 2u);
}

// Close requests and termination, in both programs.
TEST_F(DispatcherRunTest, CloseRequestsAndTermination)
{
    struct Row {
        const char* what;
        bool launcher;
        int16_t signin;
        // What the screen does at frame 3: a character handled by the
        // screen's key handler (0: none), or a quit state set by the screen.
        char key;
        int16_t quitState;
        std::vector<std::string> calls;
        const char* chained;
    };
    const Row rows[] = {
        // Esc reaches CheckTerminate without a key handler.
        {"Esc, nobody signed in", false, 0, 27, 0,
         {"UpdatePlayerRec", "DisposeGame", "screen dispose"}, "Creative.exe"},
        // The preschool program's quit overlay, answered yes, drops the
        // screen's dispose function.
        {"Esc, a child signed in", false, 99, 27, 0, {"QuitProc", "UpdatePlayerRec", "DisposeGame"}, "Creative.exe"},
        {"launcher Esc, greeting", true, 1, 27, 0, {"QuitProc", "screen dispose", "DisposeGame"}, ""},
        {"launcher Esc, nobody signed in", true, 0, 27, 0, {"screen dispose", "DisposeGame"}, ""},
        // Asked twice in one frame: from the key handler and at the frame's
        // end; the record is written and the chain registered once.
        {"a key handler ends the program", false, 0, 'q', 0,
         {"UpdatePlayerRec", "DisposeGame", "screen dispose"}, "Creative.exe"},
        {"the map asks for the quit overlay", false, 99, 0, 1, {"QuitProc", "UpdatePlayerRec", "DisposeGame"},
         "Creative.exe"},
        {"any other quit state", true, 99, 0, 5, {"QuitProc", "screen dispose", "DisposeGame"}, ""},
        {"quitting confirmed: the launcher asks", true, 99, 0, -2,
         {"QuitProc", "screen dispose", "DisposeGame"}, ""},
    };
    // The quit overlay is answered yes (its key in either program) once it
    // has opened.
    qmxtest::Folder data;
    const std::string dataFile = data.write("DATA.DAT", qmxtest::buildContainer(quitfixture::resources()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        dispatchprogram::program().dataFile = dataFile;
        QMXTraceCalls().clear();
        gScreen = Screen();
        gScreen.endAfter = 10;
        static const Row* current;
        current = &row;
        gClubHouseFlag = 1;
        gSigninFlag = row.signin;
        dispatchprogram::program().logo = [] {
            if (current->key == 'q') {
                SetupHandlers([] { CheckTerminate(); }, nullptr, screenDispose, screenIdle);
                return;
            }
            SetupHandlers(nullptr, nullptr, screenDispose, screenIdle);
        };
        gScreen.eachFrame = [](int frame) {
            if (frame == 3 && current->key)
                postCharacter(current->key);
            if (frame == 3 && current->quitState)
                gQuitFlag = current->quitState;
        };
        run(row.launcher, row.launcher ? "at 1500 key y\n" : "at 1500 key j\n");
        std::vector<std::string> calls;
        for (const std::string& call : QMXTraceCalls())
            if (call == "QuitProc" || call == "UpdatePlayerRec" || call == "DisposeGame" || call == "screen dispose")
                calls.push_back(call);
        EXPECT_EQ(calls, row.calls);
        EXPECT_STREQ(chainAppPath, row.chained);
        // The request ended the run at once, not the screen's last frame.
        EXPECT_LT(gScreen.frameTimes.size(), 10u);
    }
}

// A loop the screen's key handler runs, as a dialog it opens does: until
// WM_QUIT (posted again) or a few passes.
void screenDialogLoop()
{
    for (int pass = 0; pass < 20; ++pass) {
        host::MSG msg;
        if (!host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE))
            continue;
        if (msg.message == host::WM_QUIT) {
            host::postQuitMessage(int(msg.wParam));
            break;
        }
        host::dispatchMessage(msg);
    }
    QMXTrace("dialog closed");
}

std::vector<std::string> endCalls()
{
    std::vector<std::string> calls;
    for (const std::string& call : QMXTraceCalls())
        if (call == "UpdatePlayerRec" || call == "DisposeGame" || call == "screen dispose" || call == "dialog closed")
            calls.push_back(call);
    return calls;
}

// The window's close (a Ctrl+C's) met in a dialog the screen's key handler
// opened: the screen is disposed once the handler has returned.
TEST_F(DispatcherRunTest, ACloseMetInADialogOfTheScreenDisposesItOnceItsCodeHasReturned)
{
    gScreen.endAfter = 10;
    gSigninFlag = 0;
    dispatchprogram::program().logo = [] {
        SetupHandlers(
            [] {
                host::postMessage(gWnd, host::WM_SYSCOMMAND, host::SC_CLOSE, 0);
                screenDialogLoop();
            },
            nullptr, screenDispose, screenIdle);
    };
    gScreen.eachFrame = [](int frame) {
        if (frame == 3)
            postCharacter('d');
    };
    run(false);
    EXPECT_EQ(endCalls(), (std::vector<std::string>{"dialog closed", "UpdatePlayerRec", "DisposeGame",
                                                    "screen dispose"}));
    EXPECT_LT(gScreen.frameTimes.size(), 10u);
}

// The session's end met in that dialog: the record is written at once,
// and only then, the screen disposed once the handler has returned, and
// the program ends with the end's code.
TEST_F(DispatcherRunTest, TheSessionsEndMetInADialogOfTheScreenSavesAtOnceAndDisposesAfter)
{
    EXPECT_EXIT(
        {
            gScreen.endAfter = 10;
            gSigninFlag = 99;
            dispatchprogram::program().logo = [] {
                SetupHandlers(
                    [] {
                        host::requestSessionEnd(124);
                        screenDialogLoop();
                    },
                    nullptr,
                    [] {
                        const std::vector<std::string> expected = {"UpdatePlayerRec", "dialog closed", "DisposeGame"};
                        if (endCalls() != expected)
                            std::_Exit(1);
                        ResetHandlers();
                    },
                    screenIdle);
            };
            gScreen.eachFrame = [](int frame) {
                if (frame == 3)
                    postCharacter('d');
            };
            run(false);
            std::_Exit(2);
        },
        testing::ExitedWithCode(124), "");
}

TEST_F(DispatcherRunTest, QuittingConfirmedWaitsForThePreschoolQuitOverlay)
{
    gScreen.endAfter = 8;
    gSigninFlag = 99;
    gScreen.eachFrame = [](int frame) {
        if (frame == 3)
            gQuitFlag = -2;
    };
    run(false);
    EXPECT_EQ(gScreen.frameTimes.size(), 8u);
    EXPECT_EQ(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), "QuitProc"), 0);
}

// Transitions between two screens: the first draws colour 40 and shows it,
// its dispose function draws 41 without showing it; the second records the
// working frame and the screen as the transition left them.
namespace transitions {

constexpr int16_t kPalette = 700;

struct Seen {
    uint8_t corner = 0;
    uint8_t centre = 0;
    // The cursor state the screen's start function runs in.
    int16_t cursorType = 1;
    shelltest::Rgb shown;
    // What the screen shows for each colour the test draws.
    std::map<int, shelltest::Rgb> shownFor;
};
Seen gSeen;

uint8_t bufferAt(int x, int y)
{
    const VSCREENROWS rows = LockVScreen();
    const uint8_t value = rows.row(y)[x];
    UnlockVScreen();
    return value;
}

void secondStart()
{
    gSeen.corner = bufferAt(0, 0);
    gSeen.centre = bufferAt(320, 240);
    gSeen.cursorType = gCursorType;
    gSeen.shown = shelltest::screenColour(host::composeScreen(), gXOffset + 320, gYOffset + 240);
    for (int colour : {40, 41, 42, 255}) {
        xSolidBox(FRAME{0, 0, 4, 4}, int16_t(colour));
        Copy2Screen(0, 0, 4, 4);
        gSeen.shownFor[colour] = shelltest::screenColour(host::composeScreen(), gXOffset + 1, gYOffset + 1);
    }
    SetupHandlers(nullptr, nullptr, nullptr, [] { gQuitFlag = -1; });
}

void firstDispose()
{
    xSolidBox(FRAME{0, 0, kStageWidth, kStageHeight}, 41);
    ResetHandlers();
}

void firstStart()
{
    SetupPalette(kPalette);
    xSolidBox(FRAME{0, 0, kStageWidth, kStageHeight}, 40);
    SetupHandlers(nullptr, nullptr, firstDispose, [] { gMainNewProc = secondStart; });
}

} // namespace transitions

TEST_F(DispatcherRunTest, TransitionsBetweenScreens)
{
    struct Row {
        const char* what;
        bool launcher;
        int16_t flag;
        int pictureWidth;   // picture 29515; 0: none
        int corner;         // colours of the working frame after it
        int centre;
        int shown;          // what the screen shows at the centre
    };
    constexpr int kErased = 255;
    const Row rows[] = {
        {"erase", false, 0, 0, kErased, kErased, kErased},
        {"none", false, 2, 100, 41, 41, 40},
        {"none, outside the pictures", false, 31, 100, 41, 41, 40},
        {"picture 29515 centred", false, 25, 100, kErased, 42, 42},
        {"a picture as wide as the stage", false, 25, 640, 41, 42, 42},
        {"picture missing: shown without", false, 25, 0, 41, 41, 41},
        {"the launcher erases", true, 25, 100, kErased, kErased, kErased},
        {"the launcher erases, whatever the code", true, 2, 0, kErased, kErased, kErased},
    };
    qmxtest::Folder data;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        std::vector<tools::ContainerResource> resources = {
            {"QVGB", uint16_t(transitions::kPalette), "", shelltest::qvgb(shelltest::plainColour)}};
        if (row.pictureWidth)
            resources.push_back({"ASEQ", 29515, "",
                                 animtest::block(animtest::animation({{0, 0, 0, 0}, {0, 0, -1, 0}},
                                                                     {animtest::solid(row.pictureWidth, 60, 42)}))});
        dispatchprogram::program().dataFile = data.write("DATA.DAT", qmxtest::buildContainer(resources));
        static int16_t flag;
        flag = row.flag;
        dispatchprogram::program().logo = [] {
            gTransitionFlag = flag;
            transitions::firstStart();
        };
        transitions::gSeen = {};
        run(row.launcher);
        EXPECT_EQ(transitions::gSeen.corner, gColorTable[row.corner]);
        EXPECT_EQ(transitions::gSeen.centre, gColorTable[row.centre]);
        EXPECT_EQ(transitions::gSeen.shown, transitions::gSeen.shownFor[row.shown]);
        EXPECT_EQ(gTransitionFlag, 0);
        // The preschool program starts each screen with its drawn cursor;
        // the launcher keeps the busy cursor until the start is done.
        EXPECT_EQ(transitions::gSeen.cursorType, row.launcher ? -1 : 0);
        EXPECT_EQ(gCursorType, 0);
    }
}

TEST(CursorTest, TheBusyCursorAndBackToTheProgramsCursor)
{
    struct Row {
        int16_t cursorIndx;   // the library's cursor image in use
        bool systemShown;
    };
    for (const Row& row : {Row{0, true}, Row{1, true}, Row{2, false}}) {
        SCOPED_TRACE(row.cursorIndx);
        uitest::HeadlessWorld world;
        resetProgramGlobals();
        gCursorIndx = row.cursorIndx;
        SetWatchCursor();
        EXPECT_EQ(gCursorType, -1);
        EXPECT_EQ(host::systemCursorId(host::getCursor()), host::IDC_WAIT);
        EXPECT_TRUE(host::isCursorVisible());
        SetArrowCursor();
        EXPECT_EQ(gCursorType, 0);
        EXPECT_EQ(gShowCursor, row.systemShown ? 1 : 0);
        EXPECT_EQ(host::cursorShowCount() >= 0, row.systemShown);
        if (row.systemShown) {
            EXPECT_EQ(host::getCursor(), gCursor);
        }
        // The busy cursor shows the system cursor again.
        SetWatchCursor();
        EXPECT_EQ(gShowCursor, 1);
        EXPECT_TRUE(host::isCursorVisible());
    }
    resetProgramGlobals();
}

TEST(RandomTest, EveryRunDrawsTheSameSequence)
{
    ResetDispatcher();
    std::vector<int16_t> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(xRandom(32767));
    EXPECT_EQ(first, (std::vector<int16_t>{346, 130, 10982, 1090, 11656}));
    // A limit of 0 gives 0 and draws nothing; others stay below the limit.
    ResetDispatcher();
    EXPECT_EQ(xRandom(0), 0);
    EXPECT_EQ(xRandom(32767), 346);
    for (int16_t limit : {1, 2, 7, 100}) {
        for (int i = 0; i < 50; ++i) {
            const int16_t value = xRandom(limit);
            EXPECT_GE(value, 0);
            EXPECT_LT(value, limit);
        }
    }
    ResetDispatcher();
}

TEST(FrameRateTest, TheTwoProgramsFrameRates)
{
    struct Row {
        bool launcher;
        int16_t fps;
        int16_t speed;
    };
    for (const Row& row : {Row{false, 8, 125}, Row{false, 60, 16}, Row{true, 8, 115}, Row{true, 60, 6},
                           Row{true, 0, 115}, Row{false, 0, 125}}) {
        dispatchprogram::reset(row.launcher);
        SetDefaultSpeed();
        SetAnimSpeed(row.fps);
        EXPECT_EQ(gTimerSpeed, row.speed) << row.launcher << " " << row.fps;
    }
    SetDefaultSpeed();
    SetSpecialSpeed(9);
    EXPECT_EQ(gTimerSpeed, 116);
    gTimerSpeed = 0;
}

} // namespace
