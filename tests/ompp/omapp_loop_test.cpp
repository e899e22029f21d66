// The application object's loop, its frame window and the keys it hands to
// the active child window, driven headless by input timelines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/ui/menu.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omevent.h"
#include "omuitest.h"
#include "omutil.h"
#include "omwindow.h"

namespace {

// What a test watches: dispatches, idle passes and the window's events.
struct Recorder {
    // Each hook appends one letter: 'd' before a dispatch, 'a' after it, 'i' for an idle task. One
    // string thus keeps the order between the hooks, which separate counters would lose.
    std::string trace;
    std::vector<uintptr_t> keys;
    std::vector<uintptr_t> keyUps;
    std::vector<uint32_t> idleTimes;
    std::vector<OMPoint> downs;
    // Runs parallel to downs: entry i is the loop's pass count at the moment click i arrived, so a
    // test can tell in which pass the message was handled.
    std::vector<uint64_t> downPasses;
    int closes = 0;
    int mouseMoves = 0;
    bool zeroMoves = false;

    void dispatching()
    {
        trace += 'd';
        // The current message is changed in place, before the loop dispatches it. The letter is
        // already in the trace by then, so a zeroed message still shows that the hook ran.
        if (zeroMoves && OMEvent::getCurrent().message == host::WM_MOUSEMOVE)
            OMEvent::getCurrent().message = 0;
    }
    void dispatched() { trace += 'a'; }
    void idle()
    {
        trace += 'i';
        idleTimes.push_back(getMilliseconds());
    }
    void key() { keys.push_back(OMEvent::getKey()); }
    void keyUp() { keyUps.push_back(OMEvent::getKey()); }
    void mouseDown()
    {
        // The point is taken from the current event while the link fires. It is relative to the
        // stage, so a click to the left of it or above it has negative coordinates.
        downs.push_back(OMEvent::getMousePoint());
        downPasses.push_back(host::loopPasses());
    }
    void mouseMove() { ++mouseMoves; }
    void close() { ++closes; }
};

// Nothing is built until a test calls start() with its own timeline. A test that runs several
// cases can call TearDown() by hand between them: resetting an empty pointer does nothing, so the
// framework's own call afterwards does no harm.
class OMAppLoopTest : public testing::Test {
protected:
    // An application over the whole screen with an activated stage whose
    // events the recorder sees.
    void start(const std::string& timeline)
    {
        // The order matters: the application makes its frame inside the headless world, and the
        // stage belongs to the application. TearDown() releases them the other way round.
        world_ = std::make_unique<uitest::HeadlessWorld>(timeline);
        app_ = std::make_unique<OMApp>(2, getScreenRect(0), 8);
        stage_ = std::make_unique<OMWindow>(omuitest::kStage, 0, 1);
        // Each link is bound to rec_ by address. A test may assign a new Recorder to rec_, because
        // that replaces the contents and leaves the address as it was.
        stage_->setKeyLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::key)));
        stage_->setKeyUpLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::keyUp)));
        stage_->setMouseDownLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::mouseDown)));
        stage_->setMouseMoveLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::mouseMove)));
        stage_->setCloseLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::close)));
        stage_->activate();
    }
    void TearDown() override
    {
        stage_.reset();
        app_.reset();
        world_.reset();
    }
    // Links are installed as clones: a temporary will do.
    template <class L>
    const OMLink* ptr(const L& link)
    {
        // One slot serves every call, so the pointer returned holds only until the next call of
        // ptr(). Use it at once in a setter that clones, and do not store it.
        held_ = std::make_unique<L>(link);
        return held_.get();
    }

    Recorder rec_;
    std::unique_ptr<uitest::HeadlessWorld> world_;
    std::unique_ptr<OMApp> app_;
    std::unique_ptr<OMWindow> stage_;
    std::unique_ptr<OMLink> held_;
};

TEST_F(OMAppLoopTest, OnePassTakesOneMessageAndThenRunsTheIdleTasks)
{
    start("");
    // The messages are queued before the loop starts, so the first three passes each find one
    // waiting.
    for (int i = 0; i < 3; ++i)
        host::postMessage(app_->getFrame(), host::WM_USER + i, 0, 0);
    app_->setBeforeDispatchLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::dispatching)));
    app_->setAfterDispatchLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::dispatched)));
    OMIdleHook idle(OMMethodLink<Recorder>(&rec_, &Recorder::idle), 0);
    app_->addIdleHook(&idle);
    // The count is of idle passes: three passes with a message give "dai" each, and two more with
    // an empty queue give "i" each, which makes the five.
    omuitest::StopAfter stop(*app_, 5);
    app_->run();
    EXPECT_EQ(rec_.trace, "daidaidaiii");
    EXPECT_FALSE(app_->isRunning());
}

TEST_F(OMAppLoopTest, NoIdleTaskRunsWhileTheProgramIsInactive)
{
    // The two steps use different measures: the program goes inactive at a given pass of the loop,
    // and comes back at a given time in milliseconds.
    start("pass 3 deactivate\nafter 1000 activate\n");
    int activations = 0;
    int deactivations = 0;
    // A lambda without captures can serve as a plain function, so the counter's address travels as
    // the link's argument and is cast back inside.
    OMFunctionLink activated([](OMLinkArgument n) { ++*reinterpret_cast<int*>(n); },
                             reinterpret_cast<OMLinkArgument>(&activations));
    OMFunctionLink deactivated([](OMLinkArgument n) { ++*reinterpret_cast<int*>(n); },
                               reinterpret_cast<OMLinkArgument>(&deactivations));
    app_->setActivatedLink(&activated);
    app_->setDeactivatedLink(&deactivated);
    EXPECT_TRUE(app_->isActive());
    EXPECT_FALSE(app_->isWaiting());
    OMIdleHook idle(OMMethodLink<Recorder>(&rec_, &Recorder::idle), 0);
    app_->addIdleHook(&idle);
    omuitest::StopAfter stop(*app_, 6);
    app_->run();
    EXPECT_EQ(deactivations, 1);
    EXPECT_EQ(activations, 1);
    // Six idle times split into two before the deactivation and four after the return. The gap
    // between entries 1 and 2 is the time the program was away.
    ASSERT_EQ(rec_.idleTimes.size(), 6u);
    EXPECT_EQ(rec_.idleTimes[1], rec_.idleTimes[0] + 1) << "an empty poll moves time one step";
    EXPECT_LT(rec_.idleTimes[1], 1000u);
    EXPECT_GE(rec_.idleTimes[2], 1000u) << "none ran from the third pass until the program came back";
    EXPECT_TRUE(stage_->isActivated()) << "the stage was activated again";
}

TEST_F(OMAppLoopTest, AClickOnTheFrameReachesTheStageWithOutsideCoordinates)
{
    // The stage's corner is at (100, 100) on the screen. The first click, at (50, 60), misses it
    // and lands on the frame, which passes it on as (50 - 100, 60 - 100) = (-50, -40). The second,
    // at (150, 170), hits the stage at (50, 70).
    start("pass 1 move 50 60\npass 5 click\npass 15 click 150 170\n");
    // Passes are compared with this starting value, so the checks do not depend on where the
    // counter stood before the loop.
    const uint64_t first = host::loopPasses();
    omuitest::StopAfter stop(*app_, 25);
    app_->run();
    ASSERT_EQ(rec_.downs.size(), 2u);
    EXPECT_EQ(rec_.downs[0].x(), -50);
    EXPECT_EQ(rec_.downs[0].y(), -40);
    EXPECT_EQ(rec_.downPasses[0] - first, 6u) << "given in pass 5, the frame's then, the stage's in pass 6";
    EXPECT_EQ(rec_.downs[1].x(), 50) << "a click on the stage itself";
    EXPECT_EQ(rec_.downs[1].y(), 70);
    // The second click changes the pointer's position, so a move message takes pass 15 and the
    // button message follows in pass 16. One pass takes one message only.
    EXPECT_EQ(rec_.downPasses[1] - first, 16u) << "after the move that came first";
}

TEST_F(OMAppLoopTest, KeysReachTheStageAsEngineCodesWithOneKeyUpEach)
{
    struct Case {
        const char* step;
        std::vector<uintptr_t> keys;
        std::vector<uintptr_t> keyUps;
    };
    // Keys without a character get codes from 0xE800 up, and the function keys run on without a
    // gap: F1 is 0xE80F and F12 is 0xE80F + 11 = 0xE81A. Keys with a character give that
    // character: Ctrl+S is 19, the place of S in the alphabet, and the UTF-8 bytes C3 A9 arrive as
    // the single code 0xE9. A repeated key gives several keys but one key-up, and Shift alone
    // gives neither.
    const Case cases[] = {
        {"key F1", {0xE80F}, {0xE80F}},
        {"text \"a\"", {0x61}, {0x61}},
        {"text \"A\"", {0x41}, {0x41}},
        {"key F12", {0xE81A}, {0xE81A}},
        {"key Backspace", {0xE800}, {0xE800}},
        {"key Tab", {0xE801}, {0xE801}},
        {"key Enter", {0xE802}, {0xE802}},
        {"key Pause", {0xE803}, {0xE803}},
        {"key Escape", {0xE804}, {0xE804}},
        {"key PageUp", {0xE805}, {0xE805}},
        {"key Home", {0xE808}, {0xE808}},
        {"key Left", {0xE809}, {0xE809}},
        {"key Down", {0xE80C}, {0xE80C}},
        {"key Delete", {0xE80E}, {0xE80E}},
        {"key Ctrl+S", {19}, {19}},
        {"key a 3", {0x61, 0x61, 0x61}, {0x61}},
        {"key Right 2", {0xE80B, 0xE80B}, {0xE80B}},
        {"key Shift", {}, {}},
        {"text \"\xC3\xA9\"", {0xE9}, {0xE9}},
    };
    for (const Case& c : cases) {
        // Starts each case with empty lists, as the recorder outlives the application and stage
        // that TearDown() releases.
        rec_ = Recorder();
        start(std::string("pass 1 ") + c.step + "\n");
        omuitest::StopAfter stop(*app_, 20);
        app_->run();
        EXPECT_EQ(rec_.keys, c.keys) << c.step;
        EXPECT_EQ(rec_.keyUps, c.keyUps) << c.step;
        // A key stays pending until its key-up has been given, so an empty list shows that no
        // press was left open.
        EXPECT_TRUE(app_->getPendingKeys().empty()) << c.step;
        TearDown();
    }
}

TEST_F(OMAppLoopTest, CtrlF4ClosesTheActiveWindow)
{
    // Ctrl+F4 is taken as a request to close the active child window: the stage's close link fires
    // and its key link does not.
    start("pass 1 key Ctrl+F4\n");
    omuitest::StopAfter stop(*app_, 10);
    app_->run();
    EXPECT_EQ(rec_.closes, 1);
    EXPECT_TRUE(rec_.keys.empty()) << "F4 itself is not sent";
}

TEST_F(OMAppLoopTest, AMessageZeroedBeforeDispatchIsNotDispatched)
{
    // Both points lie inside the stage, so without the zeroing each move would have reached its
    // mouse-move link.
    start("pass 1 move 150 150\npass 1 move 160 150\n");
    rec_.zeroMoves = true;
    app_->setBeforeDispatchLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::dispatching)));
    app_->setAfterDispatchLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::dispatched)));
    OMIdleHook idle(OMMethodLink<Recorder>(&rec_, &Recorder::idle), 0);
    app_->addIdleHook(&idle);
    omuitest::StopAfter stop(*app_, 4);
    app_->run();
    EXPECT_EQ(rec_.mouseMoves, 0);
    // Only the two passes that had a message are compared. The passes after them have an empty
    // queue and add nothing but 'i'.
    EXPECT_EQ(rec_.trace.substr(0, 6), "daidai") << "the hooks still ran";
}

TEST_F(OMAppLoopTest, TheShutdownQueryIsRefusedWhileTheCloseLinkKeepsTheProgram)
{
    // With the link, each of the three idle passes asks, fires the link and is refused, so closes
    // reaches 3. Without it the first query is allowed and quits the program, so the loop ends
    // after one idle pass.
    for (const bool closeLink : {true, false}) {
        start("");
        int closes = 0;
        OMFunctionLink onClose([](OMLinkArgument n) { ++*reinterpret_cast<int*>(n); },
                               reinterpret_cast<OMLinkArgument>(&closes));
        if (closeLink)
            app_->setCloseLink(&onClose);
        bool allowed = false;
        // The query is made from an idle task because it must be answered while the loop runs.
        // Each pass overwrites the answer, so the last one is what gets checked.
        OMFunctionLink ask([](OMLinkArgument out) { *reinterpret_cast<bool*>(out) = host::inputShutdownQuery(); },
                           reinterpret_cast<OMLinkArgument>(&allowed));
        OMIdleHook asker(&ask, 0);
        app_->addIdleHook(&asker);
        omuitest::StopAfter stop(*app_, 3);
        app_->run();
        EXPECT_EQ(allowed, !closeLink);
        EXPECT_EQ(closes, closeLink ? 3 : 0);
        EXPECT_EQ(stop.idlePasses(), closeLink ? 3 : 1) << "without a link the first query ends the loop";
        // The hook is declared in the loop body and so outlives the application that TearDown()
        // releases. It is suspended while the application still exists.
        asker.suspend();
        TearDown();
    }
}

TEST_F(OMAppLoopTest, TheSessionsEndEndsTheLoopThoughTheCloseLinkKeepsTheProgram)
{
    start("");
    // The close link sees the session's question and keeps the program.
    std::vector<bool> asked;
    // Each firing of the close link records whether the session was ending at that moment, so the
    // list gives both the number of requests and the kind of each.
    OMFunctionLink onClose(
        [](OMLinkArgument out) { reinterpret_cast<std::vector<bool>*>(out)->push_back(OMApp::isEndingSession()); },
        reinterpret_cast<OMLinkArgument>(&asked));
    app_->setCloseLink(&onClose);
    // State shared with the idle task below. The answer starts at -1, a value the frame is not
    // expected to give, so that a 0 can only come from the message having been answered.
    struct Ending {
        OMApp* app;
        host::LRESULT answer = -1;
        int passes = 0;
    } ending{app_.get()};
    OMFunctionLink end(
        [](OMLinkArgument state) {
            auto* e = reinterpret_cast<Ending*>(state);
            // The first idle pass does nothing, so the requests are made in a loop that is already
            // going round. They are made once, in the second pass.
            if (++e->passes != 2)
                return;
            e->app->close();
            // An answer of 0 to this message refuses the end of the session. The message after it,
            // with 1 as its first parameter, says that the session ends all the same, and then the
            // loop stops without asking the close link again.
            e->answer = host::sendMessage(e->app->getFrame(), host::WM_QUERYENDSESSION, 0, 0);
            host::sendMessage(e->app->getFrame(), host::WM_ENDSESSION, 1, 0);
        },
        reinterpret_cast<OMLinkArgument>(&ending));
    OMIdleHook ender(&end, 0);
    app_->addIdleHook(&ender);
    // The limit of 100 only keeps a failing test from running for ever. The check for 2 idle
    // passes shows that the loop ended by itself.
    omuitest::StopAfter stop(*app_, 100);
    app_->run();
    EXPECT_EQ(asked, (std::vector<bool>{false, true})) << "a plain close, then the session's question";
    EXPECT_EQ(ending.answer, 0);
    EXPECT_FALSE(OMApp::isEndingSession());
    EXPECT_EQ(stop.idlePasses(), 2) << "the session's end ends the loop";
}

TEST_F(OMAppLoopTest, TheCloseRequestEndsTheLoopWithoutACloseLink)
{
    start("pass 2 close\n");
    omuitest::StopAfter stop(*app_, 100);
    app_->run();
    EXPECT_LT(stop.idlePasses(), 5);
    // Ending the loop and destroying the window are separate steps: the frame stays until the
    // application object goes.
    EXPECT_TRUE(host::isWindow(app_->getFrame())) << "the frame answers the close itself";
}

TEST_F(OMAppLoopTest, StartAndExitLinksFireOnce)
{
    start("");
    int fired = 0;
    // Both links share one counter, so 2 stands for one firing at the start of the loop and one at
    // its end.
    OMFunctionLink count([](OMLinkArgument n) { ++*reinterpret_cast<int*>(n); },
                         reinterpret_cast<OMLinkArgument>(&fired));
    OMApp::setStartLink(&count);
    OMApp::setExitLink(&count);
    omuitest::StopAfter stop(*app_, 1);
    app_->run();
    EXPECT_EQ(fired, 2);
    // The links belong to the class and not to the object. The run leaves both slots empty, so
    // neither can fire in a later run with the address of this test's local counter.
    EXPECT_EQ(OMApp::getStartLink(), nullptr);
    EXPECT_EQ(OMApp::getExitLink(), nullptr);
}

TEST_F(OMAppLoopTest, TheFrameCoversTheScreenOrTheGivenRectangle)
{
    struct Case {
        int mode;
        OMRect rect;
        OMRect frame;
        uint32_t style;
    };
    // Only mode 0 uses the rectangle it is given; the others cover the 640 x 480 screen. The style
    // column lists bits that must be set and does not rule out further ones.
    const Case cases[] = {
        {0, OMRect(10, 20, 330, 260), OMRect(10, 20, 330, 260), host::WS_OVERLAPPEDWINDOW},
        {1, OMRect(10, 20, 330, 260), OMRect(0, 0, 640, 480), host::WS_CAPTION},
        {2, OMRect(10, 20, 330, 260), OMRect(0, 0, 640, 480), host::WS_POPUP},
        {3, OMRect(10, 20, 330, 260), OMRect(0, 0, 640, 480), host::WS_POPUP | host::WS_MINIMIZEBOX},
        {4, OMRect(10, 20, 330, 260), OMRect(0, 0, 640, 480), host::WS_POPUP},
    };
    for (const Case& c : cases) {
        uitest::HeadlessWorld world;
        OMApp app(c.mode, c.rect, OMColor(1), 8);
        EXPECT_EQ(app.getRect(), c.frame) << c.mode;
        const uint32_t style = host::getWindowStyle(app.getFrame());
        EXPECT_EQ(style & c.style, c.style) << c.mode;
        EXPECT_TRUE(style & host::WS_CLIPCHILDREN);
        EXPECT_EQ(host::getActiveWindow(), app.getFrame());
        EXPECT_EQ(host::getFocus(), app.getFrame());
        EXPECT_TRUE(app.isActive());
        EXPECT_EQ(app.getBackgroundColor().getIndex(), 1);
        const int items = host::getMenuItemCount(host::getSystemMenu(app.getFrame(), false));
        // The system menu depends on the mode too: nine items in mode 0, eight in mode 1, and none
        // from mode 2 up.
        EXPECT_EQ(items, c.mode >= 2 ? 0 : c.mode == 1 ? 8 : 9) << c.mode;
    }
}

// The frame's less common paths: a display change, a cancel-mode request
// and the system-character branch.
TEST_F(OMAppLoopTest, TheFramesDisplayChangeCancelModeAndSystemCharacters)
{
    struct Resizes {
        int count = 0;
        void resized() { ++count; }
    };
    // Display change: the depth is kept; the frame follows the new screen
    // size (mode 0 only reports a change of depth).
    struct DisplayCase {
        int mode;
        int depth;
        int32_t width, height;
        OMRect frame;
        int resizes;
    };
    // Every application starts at 8 bits. In mode 2 the frame takes the new screen size and the
    // size link fires, even when only the depth has changed. In mode 0 the rectangle stays, and
    // the link fires for the change from 8 to 16 but not for 8 to 8.
    const DisplayCase displays[] = {
        {2, 16, 800, 600, OMRect(0, 0, 800, 600), 1},
        {2, 16, 640, 480, OMRect(0, 0, 640, 480), 1},
        {0, 16, 800, 600, OMRect(10, 20, 330, 260), 1},
        {0, 8, 800, 600, OMRect(10, 20, 330, 260), 0},
    };
    for (const DisplayCase& c : displays) {
        SCOPED_TRACE(c.mode * 100 + c.depth);
        uitest::HeadlessWorld world;
        OMApp app(c.mode, OMRect(10, 20, 330, 260), 8);
        Resizes resizes;
        const OMMethodLink<Resizes> link(&resizes, &Resizes::resized);
        app.setSizeLink(&link);
        // The message carries the new depth in its first parameter and the screen's width and
        // height packed into the second.
        host::sendMessage(app.getFrame(), host::WM_DISPLAYCHANGE, host::WPARAM(c.depth),
                          host::makeLParam(c.width, c.height));
        EXPECT_EQ(app.getColorDepth(), c.depth);
        EXPECT_EQ(app.getRect(), c.frame);
        EXPECT_EQ(resizes.count, c.resizes);
        // The installed clone still points at resizes, which is destroyed before app. Taking the
        // link out first keeps a late size event from reaching it.
        app.setSizeLink(nullptr);
    }

    start("");
    const host::HWND frame = app_->getFrame();
    // Cancel mode suspends the program, and the request is remembered: the
    // program coming back suspends again until the frame gets the focus.
    host::sendMessage(frame, host::WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(app_->isSuspended());
    // Going inactive lifts the suspension but not the remembered request, which is why the next
    // activation suspends again.
    app_->deactivateApp();
    EXPECT_FALSE(app_->isSuspended());
    app_->activateApp();
    EXPECT_TRUE(app_->isSuspended()) << "the frame-cancel flag holds";
    host::sendMessage(frame, host::WM_SETFOCUS, 0, 0);
    EXPECT_FALSE(app_->isSuspended());
    // The same round trip as before, now after the focus has arrived: this time the program comes
    // back without being suspended.
    app_->deactivateApp();
    app_->activateApp();
    EXPECT_FALSE(app_->isSuspended()) << "the focus cleared the flag";

    // System characters: Alt+minus is never the stage's key; in modes 2
    // and 4 other characters reach the stage as keys first.
    struct CharacterCase {
        int mode;
        host::WPARAM character;
        std::vector<uintptr_t> keys;
    };
    // Character 13 arrives as 0xE802, the same code as the Enter key, while 'x' arrives as itself.
    // In mode 0 the same 'x' gives the stage no key.
    const CharacterCase characters[] = {
        {2, '-', {}},
        {2, 'x', {'x'}},
        {2, 13, {0xE802}},
        {0, 'x', {}},
    };
    for (const CharacterCase& c : characters) {
        SCOPED_TRACE(c.mode * 1000 + int(c.character));
        // The old objects must go before the new ones are made. Assigning over app_ alone would
        // construct the second application while the first still exists, and that is fatal.
        stage_.reset();
        app_.reset();
        world_.reset();
        world_ = std::make_unique<uitest::HeadlessWorld>();
        app_ = std::make_unique<OMApp>(c.mode, getScreenRect(0), 8);
        stage_ = std::make_unique<OMWindow>(omuitest::kStage, 0, 1);
        stage_->setKeyLink(ptr(OMMethodLink<Recorder>(&rec_, &Recorder::key)));
        stage_->activate();
        // Drops what the previous case recorded, so that only the keys of this one message are
        // compared.
        rec_.keys.clear();
        host::MSG m = host::stampedMessage(app_->getFrame(), host::WM_SYSCHAR, c.character, 0x20000001);
        // The message is sent straight to the frame and does not pass through the loop, so the
        // current event has to be set by hand: the recorder reads the key from there.
        OMEvent::setCurrent(m);
        host::sendMessage(app_->getFrame(), host::WM_SYSCHAR, c.character, 0x20000001);
        EXPECT_EQ(rec_.keys, c.keys);
    }
}

} // namespace
