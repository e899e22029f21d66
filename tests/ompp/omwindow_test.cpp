// Engine windows: their class, order and activation, the mouse rule, the
// current message, and what their canvases show on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ui/menu.h"
#include "host/ui/png.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omevent.h"
#include "omuitest.h"
#include "omutil.h"
#include "omwindow.h"
#include "tests/host/temp_folder.h"

namespace {

// The events of several windows, in order, as "name:event".
struct Journal {
    // One list is shared by the watches of a test, so it also fixes the order of events between
    // windows, such as one window's deactivation before the next one's activation.
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
};

// The target of one window's links: each method adds a line under the window's name. The mouse
// methods add the point of the current message, so they make sense only while that message is
// being handled.
struct Watch {
    Journal* journal;
    std::string name;
    void activated() { journal->add(name + ":activated"); }
    void deactivated() { journal->add(name + ":deactivated"); }
    void down() { journal->add(name + ":down " + point()); }
    void up() { journal->add(name + ":up " + point()); }
    void dbl() { journal->add(name + ":double " + point()); }
    void move() { journal->add(name + ":move " + point()); }
    void minimized() { journal->add(name + ":minimized"); }
    void restored() { journal->add(name + ":restored"); }
    static std::string point()
    {
        const OMPoint p = OMEvent::getMousePoint();
        return std::to_string(p.x()) + "," + std::to_string(p.y());
    }
};

// The address of a temporary link, for a setter that installs a clone.
template <class L>
const OMLink* tmp(L&& link)
{
    // The pointer is good only until the end of the full expression that made the link, so it may
    // be passed straight to a setter but not stored in a variable.
    return &link;
}

// A headless world with an application in it, and windows that report to one journal. A test calls
// start() first, because window() and runPasses() need the application. The windows are locals of
// the test body, so they go before the application and the world do.
class OMWindowTest : public testing::Test {
protected:
    void start(const std::string& timeline = "", const std::string& captures = "")
    {
        // The world comes before the application, which opens its frame on the world's display;
        // TearDown takes them down in the opposite order.
        world_ = std::make_unique<uitest::HeadlessWorld>(timeline, captures);
        app_ = std::make_unique<OMApp>(2, getScreenRect(0), 8);
    }
    std::unique_ptr<OMWindow> window(const std::string& name, const OMRect& rect, int frameStyle = 0)
    {
        auto w = std::make_unique<OMWindow>(rect, frameStyle, 1);
        // The watches sit on the heap because the links keep their addresses, which must not
        // change when the vector grows. They belong to the fixture and so outlive the windows,
        // whose deletion can still cause events.
        watches_.push_back(std::make_unique<Watch>(Watch{&journal_, name}));
        Watch* watch = watches_.back().get();
        w->setActivatedLink(tmp(OMMethodLink<Watch>(watch, &Watch::activated)));
        w->setDeactivatedLink(tmp(OMMethodLink<Watch>(watch, &Watch::deactivated)));
        w->setMouseDownLink(tmp(OMMethodLink<Watch>(watch, &Watch::down)));
        w->setMouseUpLink(tmp(OMMethodLink<Watch>(watch, &Watch::up)));
        w->setDoubleClickLink(tmp(OMMethodLink<Watch>(watch, &Watch::dbl)));
        // No move link is installed here, so pointer moves stay out of the journal unless a test
        // asks for them, as TheMouseRule does.
        w->setMinimizeLink(tmp(OMMethodLink<Watch>(watch, &Watch::minimized)));
        w->setRestoreLink(tmp(OMMethodLink<Watch>(watch, &Watch::restored)));
        return w;
    }
    void runPasses(int passes)
    {
        // A new stop for each call starts its count at zero, so a test can run the loop several
        // times, each time for the given number of idle passes.
        omuitest::StopAfter stop(*app_, passes);
        app_->run();
    }
    void TearDown() override
    {
        // TheMouseRule also calls this at the end of each round, so it runs once more after that
        // test; resetting the empty pointers does nothing then.
        app_.reset();
        world_.reset();
    }

    Journal journal_;
    std::vector<std::unique_ptr<Watch>> watches_;
    std::unique_ptr<uitest::HeadlessWorld> world_;
    std::unique_ptr<OMApp> app_;
};

TEST_F(OMWindowTest, TheClassLivesWithTheWindows)
{
    start();
    EXPECT_FALSE(host::isClassRegistered(OMWindow::kClassName));
    {
        auto a = window("a", OMRect(0, 0, 10, 10));
        EXPECT_TRUE(host::isClassRegistered(OMWindow::kClassName));
        EXPECT_EQ(host::getClassName(a->getHandle()), "OM++OMWindowChildClass");
        EXPECT_EQ(host::getParent(a->getHandle()), app_->getFrame());
        // The tag word tells an engine window from other windows: fromHandle finds the object
        // behind a tagged handle and answers null for the frame, which has no tag.
        EXPECT_EQ(host::getWindowWord(a->getHandle(), 1), OMWindow::kClassTag);
        EXPECT_EQ(OMWindow::fromHandle(a->getHandle()), a.get());
        EXPECT_EQ(OMWindow::fromHandle(app_->getFrame()), nullptr) << "no tag";
        EXPECT_TRUE(a->isHidden());
        EXPECT_FALSE(host::isWindowVisible(a->getHandle()));
        EXPECT_EQ(a->getRect(), OMRect(0, 0, 10, 10));
        auto b = window("b", OMRect(0, 0, 10, 10), 3);
        // Frame style 3 adds 4 pixels at the left, right and bottom and 22 at the top, so a client
        // area of 10 x 10 gives an outer rectangle of 18 x 36.
        EXPECT_EQ(b->getRect(), OMRect(-4, -22, 14, 14)) << "the client rectangle was given";
        const host::HMENU menu = host::getSystemMenu(b->getHandle(), false);
        EXPECT_EQ(host::getMenuItemCount(menu), 7);
    }
    EXPECT_FALSE(host::isClassRegistered(OMWindow::kClassName)) << "the last window took the class along";
}

TEST_F(OMWindowTest, TheTitleIsACopyOfTheText)
{
    start();
    auto a = window("a", OMRect(0, 0, 10, 10), 2);
    std::string title = "Progress";
    a->setTitle(title.c_str());
    // A window that kept the pointer instead of the text would now show the changed string.
    title = "changed";
    EXPECT_EQ(host::getWindowText(a->getHandle()), "Progress");
    // A null title is allowed and empties the caption.
    a->setTitle(nullptr);
    EXPECT_EQ(host::getWindowText(a->getHandle()), "");
}

TEST_F(OMWindowTest, ActivationMovesBetweenWindowsAndFollowsDeletion)
{
    start();
    auto a = window("a", OMRect(0, 0, 100, 100));
    auto b = window("b", OMRect(50, 50, 150, 150));
    auto c = window("c", OMRect(0, 0, 20, 20));
    a->activate();
    b->activate();
    // c is shown last but not activated, so it must neither take the activation from b nor end up
    // above it.
    c->show();
    EXPECT_EQ(OMWindow::getActiveWindow(), b.get());
    EXPECT_FALSE(c->isActivated()) << "shown without activating";
    // The old window hears of its deactivation before the new one hears of its activation, and c,
    // which was only shown, adds no line.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"a:activated", "a:deactivated", "b:activated"}));
    EXPECT_EQ(OMWindow::windowOrder().lastItem(), b.get()) << "the active window is on top";
    EXPECT_EQ(host::getTopWindow(app_->getFrame()), b->getHandle());
    EXPECT_EQ(OMWindow::topmostVisible(), b.get());

    journal_.lines.clear();
    // Deleting the active window passes the activation on at once, without a run of the loop. The
    // choice falls on a although c is visible too, and b leaves no deactivated line of its own.
    b.reset();
    EXPECT_EQ(OMWindow::getActiveWindow(), a.get()) << "the topmost visible window after the deleted one";
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"a:activated"}));

    // The program going to the background deactivates the active window
    // and coming back activates it again.
    journal_.lines.clear();
    host::inputActivate(false);
    host::inputActivate(true);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"a:deactivated", "a:activated"}));
}

TEST_F(OMWindowTest, MinimisingHandsOnAndRestoringIsQuiet)
{
    start();
    auto a = window("a", OMRect(0, 0, 100, 100), 2);
    auto b = window("b", OMRect(200, 0, 300, 100), 2);
    a->activate();
    b->activate();
    journal_.lines.clear();
    // The command is posted, not sent, so nothing happens until runPasses lets the loop take it
    // from the queue.
    host::postMessage(b->getHandle(), host::WM_SYSCOMMAND, host::SC_MINIMIZE, 0);
    runPasses(2);
    EXPECT_TRUE(host::isIconic(b->getHandle()));
    EXPECT_EQ(OMWindow::getActiveWindow(), a.get());
    // The minimised event comes first, while b has not yet been told that it lost the activation;
    // only then does a take over.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"b:minimized", "b:deactivated", "a:activated"}));

    journal_.lines.clear();
    host::postMessage(b->getHandle(), host::WM_SYSCOMMAND, host::SC_RESTORE, 0);
    runPasses(2);
    EXPECT_FALSE(host::isIconic(b->getHandle()));
    EXPECT_EQ(OMWindow::getActiveWindow(), b.get());
    // b is the active window again, yet a gets no deactivated line either: the change shows only
    // in getActiveWindow().
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"b:restored"}))
        << "no deactivated or activated event for the restore itself";
}

TEST_F(OMWindowTest, TheMouseRule)
{
    struct Case {
        const char* name;
        const char* timeline;
        std::vector<std::string> events;
    };
    // The timelines use screen coordinates and the events those of the window. Window a starts at
    // 100,100, so a press at 110,120 is reported as 10,20. The move to 400,400 lies outside a, but
    // the capture still brings it there as 300,300. Window b starts at 400,400, which makes
    // 410,420 its point 10,20.
    const Case cases[] = {
        {"a left click captures until the release", "pass 1 press 110 120\npass 1 move 400 400\npass 1 release\n",
         {"a:down 10,20", "a:move 300,300", "a:up 300,300"}},
        {"a double click", "pass 1 doubleclick 110 120\n",
         {"a:down 10,20", "a:up 10,20", "a:double 10,20", "a:up 10,20"}},
        {"a right click is dropped", "pass 1 click right 110 120\n", {}},
        {"a middle click is dropped", "pass 1 click middle 110 120\n", {}},
        {"a press on another window activates it first", "pass 1 click 410 420\n",
         {"b:down 10,20", "b:up 10,20"}},
        {"nothing while the program is in the background",
         "pass 1 deactivate\npass 1 click 110 120\nafter 500 activate\n", {}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh world, because the timeline is handed over when the world is
        // made.
        start(c.timeline);
        auto a = window("a", OMRect(100, 100, 300, 300));
        auto b = window("b", OMRect(400, 400, 500, 450));
        b->show();
        // a is activated after b is shown, so each case begins with a as the active window and b
        // visible beside it.
        a->activate();
        // b is visible and activated-looking only through show: mark it so
        // that the rule sends its input on.
        a->setMouseMoveLink(tmp(OMMethodLink<Watch>(watches_[watches_.size() - 2].get(), &Watch::move)));
        journal_.lines.clear();
        runPasses(30);
        std::vector<std::string> got;
        for (const std::string& line : journal_.lines) {
            // Activation has its own tests, and moves to the press points are not part of the
            // rule: 110,120 is 10,20 seen from a, and 410,420 is 310,320 seen from a. The captured
            // move to 300,300 is kept, as one case expects it.
            if (line.find(":activated") == std::string::npos && line.find(":deactivated") == std::string::npos &&
                line != "a:move 10,20" && line != "a:move 310,320")
                got.push_back(line);
        }
        EXPECT_EQ(got, c.events) << c.name;
        EXPECT_FALSE(OMWindow::isCaptured()) << c.name;
        // The windows must go before TearDown removes the application and the world they live in.
        // Lines that their deletion adds are cleared in the next round before its events are
        // counted.
        a.reset();
        b.reset();
        TearDown();
    }
}

TEST_F(OMWindowTest, ALeftReleaseWithoutCaptureIsDropped)
{
    start();
    auto a = window("a", OMRect(100, 100, 300, 300));
    a->activate();
    // Shown by its activation, the window hears it; the release without a
    // press (and so without the capture) reaches no operation.
    EXPECT_EQ(journal_.lines, std::vector<std::string>{"a:activated"});
    host::postMessage(a->getHandle(), host::WM_LBUTTONUP, 0, host::makeLParam(5, 5));
    runPasses(3);
    EXPECT_EQ(journal_.lines, std::vector<std::string>{"a:activated"});
}

TEST_F(OMWindowTest, FlushInputDropsQueuedInputAndTheCapture)
{
    start("pass 1 press 110 120\npass 1 key a\n");
    auto a = window("a", OMRect(100, 100, 300, 300));
    a->activate();
    OMWindow::setCapture(a.get());
    // A message that is not input, queued beside the input: the flush has to leave it alone.
    host::postMessage(a->getHandle(), host::WM_USER, 0, 0);
    host::MSG msg;
    // The peek does not remove what it finds, so that message is still queued when the flush runs.
    host::peekMessage(msg, nullptr, 0, 0, host::PM_NOREMOVE);
    OMEvent::flushInput();
    EXPECT_FALSE(OMWindow::isCaptured());
    EXPECT_EQ(host::getCapture(), nullptr);
    // Draining the queue checks both sides: no mouse or key message may be left, and the user
    // message must still turn up.
    bool user = false;
    while (host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE)) {
        EXPECT_FALSE(host::isMouseMessage(msg.message) || host::isKeyMessage(msg.message)) << msg.message;
        user = user || msg.message == host::WM_USER;
        host::dispatchMessage(msg);
    }
    EXPECT_TRUE(user);
}

TEST_F(OMWindowTest, TheCurrentMessageAndItsKeys)
{
    start();
    host::MSG m;
    m.message = host::WM_LBUTTONDOWN;
    // The point is stored as two signed halves of 16 bits. -3 keeps its sign, while 70000 does not
    // fit and comes back as 70000 - 65536 = 4464.
    m.lParam = host::makeLParam(-3, 70000);
    OMEvent::setCurrent(m);
    EXPECT_EQ(OMEvent::getMousePoint().x(), -3);
    EXPECT_EQ(OMEvent::getMousePoint().y(), int16_t(70000));
    // The hook changes the point each time it is asked for, not the stored message: x -3 becomes
    // -6, and the message itself stays as it was.
    OMEvent::setPointHook([](OMPoint& p) { p.set(p.x() * 2, p.y()); });
    EXPECT_EQ(OMEvent::getMousePoint().x(), -6);
    OMEvent::setPointHook(nullptr);
    m.message = host::WM_KEYDOWN;
    // lParam still holds the mouse position from before, so the 0 expected for x below shows that
    // the kind of message is checked first.
    m.wParam = 'Q';
    OMEvent::setCurrent(m);
    EXPECT_EQ(OMEvent::getMousePoint().x(), 0) << "not a mouse message";
    EXPECT_EQ(OMEvent::getKey(), uintptr_t('Q'));

    // The key changes wait in the queue as messages. The engine's shift and control state follows
    // only when they are taken out, so it matches the message being handled.
    host::inputKey(host::VK_SHIFT, true);
    host::inputKey(host::VK_CONTROL, true);
    EXPECT_FALSE(OMEvent::isShiftDown()) << "as of the messages taken, not the keys now";
    host::MSG msg;
    while (host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE))
        host::dispatchMessage(msg);
    EXPECT_TRUE(OMEvent::isShiftDown());
    EXPECT_TRUE(OMEvent::isControlDown());
}

TEST_F(OMWindowTest, APatternDrawnInAWindowIsCapturedAsPNG)
{
    const hosttest::TempFolder folder;
    start("pass 3 capture stage\n", folder.path());
    auto stage = window("stage", omuitest::kStage);
    stage->activate();

    // Four bands of palette entries 10 to 13 in an off-screen canvas,
    // copied to the window canvas as the stage does each frame.
    OMMemCanvas back(200, 150, 8);
    // The palette is read first so that only entries 10 to 13 change and the others keep their
    // colours.
    OMColor colors[256];
    back.getPalette(colors);
    // Colour parts have 16 bits and the picture shows 8 of them: 0xC800, 0x0A00, 0x0A00 is probed
    // below as 0xC80A0A.
    colors[10] = OMColor(0xC800, 0x0A00, 0x0A00);
    colors[11] = OMColor(0x0A00, 0xC800, 0x0A00);
    colors[12] = OMColor(0x0A00, 0x0A00, 0xC800);
    colors[13] = OMColor(0xFF00, 0xFF00, 0xFF00);
    back.setPalette(colors);
    back.setFramed(0);
    for (int band = 0; band < 4; ++band) {
        back.setFillColor(OMColor(10 + band));
        // Band k covers x from k * 50 up to but not including k * 50 + 50, so band 2 is 100 to 149
        // and the four bands fill the width of 200.
        back.drawRect(OMRect(band * 50, 0, band * 50 + 50, 150));
    }
    OMWndCanvas* canvas = stage->getCanvas();
    // Both canvases get the same palette, so that an index means the same colour before and after
    // the copy.
    canvas->setPalette(colors);
    EXPECT_EQ(canvas->getWidth(), 200);
    EXPECT_EQ(canvas->getHeight(), 150);
    struct Painter {
        OMMemCanvas* back;
        OMWndCanvas* canvas;
        void paint() { canvas->blt(back, 0, 0, 200, 150, 0, 0, host::SRCCOPY, nullptr); }
    } painter{&back, canvas};
    stage->setPaintLink(tmp(OMMethodLink<Painter>(&painter, &Painter::paint)));
    // The capture is asked for in pass 3, so the loop has to run at least that far; four passes go
    // beyond it.
    runPasses(4);

    const std::optional<host::PixelBuffer> shot = host::readPng(folder / "stage.png");
    ASSERT_TRUE(shot);
    struct Probe {
        int32_t x, y;
        uint32_t rgb;
    };
    // The stage covers x 100 to 299 and y 100 to 249, and the probes sit on both sides of its
    // edges: x 149 is the last column of the first band, 150 the first of the second. The white
    // band is expected as 0xFEFEFE, not 0xFFFFFF, and the frame around the stage as black.
    const Probe probes[] = {
        {99, 100, 0x000000},  {100, 100, 0xC80A0A}, {149, 249, 0xC80A0A}, {150, 100, 0x0AC80A},
        {200, 180, 0x0A0AC8}, {250, 100, 0xFEFEFE}, {299, 249, 0xFEFEFE}, {300, 100, 0x000000},
        {150, 250, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(shot->pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

// Messages of a system control reach the control object kept in the
// control's user-data word.
TEST_F(OMWindowTest, ControlMessagesReachTheControlObject)
{
    // Stands in for a real control object: command() notes its two arguments, and brush() answers
    // a number that is easy to recognise when it comes back as a message result.
    struct Recorder : OMChildControl {
        std::vector<std::string> calls;
        void command(uintptr_t control, uintptr_t wParam) override
        {
            calls.push_back(std::to_string(control) + "," + std::to_string(wParam));
        }
        intptr_t brush(uintptr_t) override { return 77; }
    };
    start();
    auto w = window("w", OMRect(0, 0, 100, 100));
    host::WindowClass controlClass;
    // The control's own procedure is the default one, so what the recorder hears comes from the
    // parent window's handling.
    controlClass.procedure = &host::defWindowProc;
    controlClass.name = "TestControl";
    host::registerClass(controlClass);
    const host::HWND control =
        host::createWindow("TestControl", "", host::WS_CHILD, 0, 0, 10, 10, w->getHandle());
    Recorder recorder;
    // The word holds a plain pointer, so the recorder has to stay alive while messages for this
    // control can arrive.
    host::setWindowUserData(control, reinterpret_cast<intptr_t>(&recorder));
    const auto controlParam = reinterpret_cast<host::LPARAM>(control);
    const std::string controlText = std::to_string(reinterpret_cast<uintptr_t>(control));

    struct Row {
        uint32_t message;
        host::WPARAM wParam;
        host::LPARAM lParam;
        const char* call;  // null: the control object hears nothing
    };
    // An lParam of 0 means that no control sent the message, so there is nobody to pass it to. In
    // the list box message the key is the low half of wParam: 13 | (4 << 16) must still be read as
    // key 13.
    const Row rows[] = {
        {host::WM_COMMAND, 5, controlParam, "control,5"},
        {host::WM_COMMAND, 5, 0, nullptr},
        {host::WM_VSCROLL, 2, controlParam, "control,2"},
        // A list box's Enter key arrives as (13, 13); other keys stay with it.
        {host::WM_VKEYTOITEM, 13 | (4 << 16), controlParam, "13,13"},
        {host::WM_VKEYTOITEM, host::VK_DOWN, controlParam, nullptr},
        {host::WM_VKEYTOITEM, 13, 0, nullptr},
    };
    for (const Row& r : rows) {
        recorder.calls.clear();
        host::sendMessage(w->getHandle(), r.message, r.wParam, r.lParam);
        std::vector<std::string> expected;
        if (r.call) {
            std::string call = r.call;
            // The handle is known only at run time, so the word "control" stands for it in the
            // table. substr(7) keeps the rest: "control,5" becomes the handle's number followed by
            // ",5". The row "13,13" is used as it is.
            if (call.rfind("control", 0) == 0)
                call = controlText + call.substr(7);
            expected.push_back(call);
        }
        EXPECT_EQ(recorder.calls, expected) << std::hex << r.message << " " << r.wParam;
    }
    EXPECT_EQ(host::sendMessage(w->getHandle(), host::WM_CTLCOLORLISTBOX, 0, controlParam), 77);
    host::destroyWindow(control);
    host::unregisterClass("TestControl");
}

// A copy from a window canvas reads only what the window shows: the part
// inside the frame's client area and the screen.
TEST_F(OMWindowTest, ACopyFromAWindowCanvasIsClippedToTheFrameAndTheScreen)
{
    start();
    const OMRect screen = getScreenRect(0);
    // The window is 10 pixels wide but starts 4 before the right edge of the screen, so only its
    // columns 0 to 3 can be seen.
    auto w = window("w", OMRect(screen.right() - 4, 10, screen.right() + 6, 12));
    w->show();
    OMWndCanvas* canvas = w->getCanvas();
    ASSERT_EQ(canvas->getWidth(), 10);
    EXPECT_EQ(canvas->getVisibleRect(), OMRect(0, 0, 4, 2));
    canvas->clear(OMColor(7));

    OMMemCanvas back(10, 2, 8);
    // The destination starts with another value than the window, so untouched pixels can be told
    // from copied ones: column 3 must change to 7 and column 4 must stay 1.
    back.clear(OMColor(1));
    back.blt(canvas, 0, 0, 10, 2, 0, 0, host::SRCCOPY, nullptr);
    EXPECT_EQ(back.getPixels().pixel(3, 1), 7u);
    EXPECT_EQ(back.getPixels().pixel(4, 1), 1u) << "outside the frame and the screen";
    // The copy keeps its place: a source from x 2 lands at 2 in the destination.
    back.clear(OMColor(1));
    back.blt(canvas, 2, 0, 8, 2, 2, 0, host::SRCCOPY, nullptr);
    EXPECT_EQ(back.getPixels().pixel(2, 0), 7u);
    EXPECT_EQ(back.getPixels().pixel(3, 0), 7u);
    EXPECT_EQ(back.getPixels().pixel(4, 0), 1u);
}

} // namespace
