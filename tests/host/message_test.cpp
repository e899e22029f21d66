// The message model: windows and their tree, the queue with its sent and
// posted messages, and input turned into messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/drawing/surface.h"
#include "host/ui/keyboard.h"
#include "host/ui/menu.h"
#include "tests/host/uitest.h"

namespace {

using namespace host;

// Windows are driven through the message calls and through simulated input, and the results are
// read from two places: the log of what the window procedures received, and the list of messages
// taken off the queue. Sent messages appear only in the log, posted ones and input in both once
// pumped. The fixture builds a 640 by 480 frame with a child at (100, 100), then drains and clears
// everything so that each test starts quiet. Many tests check state before and after pumping,
// since input takes effect for the program only as it is taken.
struct Seen {
    HWND hwnd;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen>& seen()
{
    static std::vector<Seen> log;
    return log;
}

// Logging comes before the default handling, so messages that the default procedure sends in turn
// are listed after the one that caused them.
LRESULT recordingProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    seen().push_back(Seen{hwnd, message, wParam, lParam});
    return defWindowProc(hwnd, message, wParam, lParam);
}

// The messages a window saw, in order, among those asked about.
std::vector<uint32_t> messagesOf(HWND hwnd, const std::vector<uint32_t>& interesting)
{
    std::vector<uint32_t> out;
    for (const Seen& s : seen()) {
        if (s.hwnd != hwnd)
            continue;
        for (uint32_t m : interesting) {
            if (m == s.message)
                out.push_back(m);
        }
    }
    return out;
}

// Takes every queued message (no waiting) and dispatches it.
std::vector<MSG> pump()
{
    std::vector<MSG> taken;
    MSG msg;
    // The loop also takes messages that appear during dispatch, such as the characters
    // translateMessage makes from key-downs. They are therefore part of the returned list.
    while (peekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(msg);
        translateMessage(msg);
        dispatchMessage(msg);
    }
    return taken;
}

class MessageTest : public testing::Test {
protected:
    void SetUp() override
    {
        seen().clear();
        WindowClass frameClass;
        frameClass.name = "Frame";
        frameClass.procedure = recordingProc;
        // Only classes with this style get double-click messages; "Plain" below is the same class
        // without it.
        frameClass.style = CS_DBLCLKS;
        // Two words give the valid indexes 0 and 1.
        frameClass.extraWords = 2;
        ASSERT_TRUE(registerClass(frameClass));
        WindowClass plain = frameClass;
        plain.name = "Plain";
        plain.style = 0;
        ASSERT_TRUE(registerClass(plain));
        frame_ = createWindow("Frame", "frame", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr);
        showWindow(frame_, SW_SHOW);
        child_ = createWindow("Frame", "", WS_CHILD | WS_VISIBLE, 100, 100, 200, 150, frame_);
        // Creation and showing leave messages behind, such as the first paint. They are taken here
        // and the log is emptied, or they would turn up in the tests' exact lists.
        pump();
        seen().clear();
    }

    uitest::HeadlessWorld world_;
    HWND frame_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(MessageTest, PostedMessagesWaitSentOnesRunAtOnce)
{
    postMessage(child_, WM_USER + 1, 1, 2);
    EXPECT_TRUE(seen().empty());
    // The send returns only after the procedure has run, and it overtakes the message posted
    // before it.
    EXPECT_EQ(sendMessage(child_, WM_USER + 2, 3, 4), 0);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].message, WM_USER + 2u);

    // Posted messages go before input that was queued earlier.
    inputMouseMove(150, 150);
    postMessage(frame_, WM_USER + 3, 0, 0);
    const std::vector<MSG> taken = pump();
    // The second post was made after the mouse move but is taken before it. The move lands on the
    // child at (150 - 100, 150 - 100) = (50, 50).
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].message, WM_USER + 1u);
    EXPECT_EQ(taken[1].message, WM_USER + 3u);
    EXPECT_EQ(taken[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(taken[2].hwnd, child_);
    EXPECT_EQ(taken[2].lParam, makeLParam(50, 50));

    // The address of the log is not null, but it belongs to no window, so the post is refused.
    EXPECT_FALSE(postMessage(reinterpret_cast<HWND>(&seen()), WM_USER, 0, 0)) << "not a window";

    // A range takes only its messages, but WM_QUIT comes whatever the range.
    postMessage(frame_, WM_USER + 4, 0, 0);
    postQuitMessage(7);
    MSG msg;
    ASSERT_TRUE(peekMessage(msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // Taking WM_QUIT used it up, and the waiting WM_USER + 4 is outside the key range. It stays
    // queued until a call without a range.
    EXPECT_FALSE(peekMessage(msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    ASSERT_TRUE(peekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 4u);
}

TEST_F(MessageTest, MouseGoesToTheDeepestWindowOrTheCapture)
{
    struct Case {
        int32_t x, y;
        bool toChild;
        int32_t cx, cy;
    };
    // The child covers x from 100 to 299 and y from 100 to 249. So (299, 249) is its last pixel,
    // at client (199, 149), and x = 300 already belongs to the frame.
    const Case cases[] = {
        {100, 100, true, 0, 0},
        {299, 249, true, 199, 149},
        {300, 100, false, 300, 100},
        {50, 60, false, 50, 60},
    };
    for (const Case& c : cases) {
        inputMouseMove(c.x, c.y);
        const std::vector<MSG> taken = pump();
        ASSERT_EQ(taken.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(taken[0].hwnd, c.toChild ? child_ : frame_) << c.x << "," << c.y;
        EXPECT_EQ(getXLParam(taken[0].lParam), c.cx);
        EXPECT_EQ(getYLParam(taken[0].lParam), c.cy);
        // The message's pt stays in screen coordinates while lParam is relative to the window.
        EXPECT_EQ(taken[0].pt.x, c.x);
    }
    EXPECT_EQ(windowFromPoint(POINT{150, 150}), child_);
    EXPECT_EQ(childWindowFromPoint(frame_, POINT{150, 150}), child_);
    // A point inside the parent but on no child gives the parent itself; a point outside the
    // parent gives null.
    EXPECT_EQ(childWindowFromPoint(frame_, POINT{10, 10}), frame_);
    EXPECT_EQ(childWindowFromPoint(frame_, POINT{-1, 10}), nullptr);

    // With the capture everything goes to the capturing window, in its
    // client coordinates, even far outside it.
    setCapture(child_);
    // Measured from the child's origin, this is (10 - 100, 20 - 100) = (-90, -80). The coordinates
    // are signed, so they have to be read with the sign-extending helpers.
    inputMouseMove(10, 20);
    inputMouseButton(MouseButton::Right, true);
    std::vector<MSG> taken = pump();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].hwnd, child_);
    EXPECT_EQ(getXLParam(taken[0].lParam), -90);
    EXPECT_EQ(getYLParam(taken[0].lParam), -80);
    EXPECT_EQ(taken[1].message, WM_RBUTTONDOWN);
    EXPECT_EQ(taken[1].wParam, WPARAM(MK_RBUTTON));
    EXPECT_TRUE(releaseCapture());
    EXPECT_EQ(messagesOf(child_, {WM_CAPTURECHANGED}).size(), 1u);
    // The pointer is still at (10, 20), so without the capture the release goes to the frame under
    // it.
    inputMouseButton(MouseButton::Right, false);
    taken = pump();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].hwnd, frame_);
}

TEST_F(MessageTest, APressSendsMouseActivateAndSetCursorFirst)
{
    inputMouseMove(150, 150);
    pump();
    seen().clear();
    inputMouseButton(MouseButton::Left, true);
    // Nothing is sent when the button is queued. The target is worked out and the preliminary
    // messages go out when the press is taken.
    EXPECT_TRUE(seen().empty()) << "input finds its window as it is taken";
    pump();
    EXPECT_EQ(messagesOf(child_, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
              (std::vector<uint32_t>{WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}));
    // The default procedure asks the parent too.
    EXPECT_EQ(messagesOf(frame_, {WM_MOUSEACTIVATE, WM_SETCURSOR}),
              (std::vector<uint32_t>{WM_MOUSEACTIVATE, WM_SETCURSOR}));
    inputMouseButton(MouseButton::Left, false);
    pump();
}

TEST_F(MessageTest, ACaptureTakenByAnEarlierMessageRoutesTheInputQueuedAfterIt)
{
    // All four inputs are queued before any is taken. The last two lie at (500, 400), outside the
    // child, and would go to the frame if targets were fixed at queueing time.
    inputMouseMove(150, 150);
    inputMouseButton(MouseButton::Left, true);
    inputMouseMove(500, 400);
    inputMouseButton(MouseButton::Left, false);
    std::vector<HWND> targets;
    MSG msg;
    while (peekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        // The capture is set before the next message is taken, so it already governs the move that
        // follows the press.
        if (msg.message == WM_LBUTTONDOWN)
            setCapture(msg.hwnd);
        if (isMouseMessage(msg.message))
            targets.push_back(msg.hwnd);
        dispatchMessage(msg);
    }
    EXPECT_EQ(targets, (std::vector<HWND>{child_, child_, child_, child_}));
    releaseCapture();
}

TEST_F(MessageTest, DoubleClicksNeedTheSameButtonWindowTimeAndPlace)
{
    struct Case {
        const char* name;
        uint32_t delay;
        int32_t dx, dy;
        bool secondOnChild;
        bool plainClass;
        uint32_t second;
    };
    // Both limits are inclusive: 500 ms and 4 pixels still make a double click, 501 ms or 5 pixels
    // do not.
    const Case cases[] = {
        {"quick and close", 100, 0, 0, true, false, WM_LBUTTONDBLCLK},
        {"at the time limit", 500, 4, -4, true, false, WM_LBUTTONDBLCLK},
        {"too late", 501, 0, 0, true, false, WM_LBUTTONDOWN},
        {"too far", 10, 5, 0, true, false, WM_LBUTTONDOWN},
        {"another window", 10, 0, 0, false, false, WM_LBUTTONDOWN},
        {"class without double clicks", 10, 0, 0, true, true, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        HWND target = child_;
        // The newest window goes on top, so the "Plain" one covers the child and takes both
        // presses.
        if (c.plainClass)
            target = createWindow("Plain", "", WS_CHILD | WS_VISIBLE, 100, 100, 200, 150, frame_);
        // This forgets the last press, which could otherwise pair with the first one of the next
        // case.
        resetInput();
        // x = 50 is left of the child, so the second press falls on the frame.
        const int32_t x0 = c.secondOnChild ? 150 : 50;
        inputMouseMove(150, 150);
        inputMouseButton(MouseButton::Left, true);
        inputMouseButton(MouseButton::Left, false);
        // The headless world runs on a virtual clock. Advancing it sets the time between the
        // presses without waiting.
        auto* clock = dynamic_cast<VirtualClock*>(&host::clock());
        ASSERT_NE(clock, nullptr);
        clock->advance(c.delay);
        inputMouseMove(x0 + c.dx, 150 + c.dy);
        inputMouseButton(MouseButton::Left, true);
        inputMouseButton(MouseButton::Left, false);
        std::vector<uint32_t> got;
        for (const MSG& m : pump()) {
            // Moves and the paint of a newly created window are not part of the click sequence.
            if (m.message != WM_MOUSEMOVE && m.message != WM_PAINT)
                got.push_back(m.message);
        }
        EXPECT_EQ(got, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP})) << c.name;
        // Left in place, this window would cover the child and take the presses of the checks that
        // follow, which expect a double click.
        if (c.plainClass)
            destroyWindow(target);
    }
    // A third press starts over.
    resetInput();
    inputMouseMove(150, 150);
    // The second press completes a pair and is used up by it, so the third counts as a new first
    // press.
    for (int i = 0; i < 3; ++i) {
        inputMouseButton(MouseButton::Left, true);
        inputMouseButton(MouseButton::Left, false);
    }
    std::vector<uint32_t> got;
    for (const MSG& m : pump()) {
        if (m.message != WM_MOUSEMOVE)
            got.push_back(m.message);
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                          WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(MessageTest, KeysCarryScanCodesAndMakeTheirCharacters)
{
    struct Case {
        std::vector<int> modifiers;
        int key;
        uint32_t downMessage;
        uint8_t scan;
        int character;  // -1: none
        uint32_t charMessage;
    };
    // Ctrl with a letter makes the letter's place in the alphabet: 'A' (0x41) gives 1 and 'Z'
    // gives 26. Alt alone turns the key and its character into their system forms, while Ctrl and
    // Alt together stay an ordinary key-down. Keys that type nothing have -1.
    const Case cases[] = {
        {{}, 'A', WM_KEYDOWN, 0x1E, 'a', WM_CHAR},
        {{VK_SHIFT}, 'A', WM_KEYDOWN, 0x1E, 'A', WM_CHAR},
        {{VK_CONTROL}, 'A', WM_KEYDOWN, 0x1E, 1, WM_CHAR},
        {{VK_CONTROL}, 'Z', WM_KEYDOWN, 0x2C, 26, WM_CHAR},
        {{}, VK_BACK, WM_KEYDOWN, 0x0E, 8, WM_CHAR},
        {{}, VK_TAB, WM_KEYDOWN, 0x0F, 9, WM_CHAR},
        {{}, VK_RETURN, WM_KEYDOWN, 0x1C, 13, WM_CHAR},
        {{}, VK_ESCAPE, WM_KEYDOWN, 0x01, 27, WM_CHAR},
        {{VK_SHIFT}, '1', WM_KEYDOWN, 0x02, '!', WM_CHAR},
        {{}, VK_OEM_7, WM_KEYDOWN, 0x28, '\'', WM_CHAR},
        {{}, VK_F1, WM_KEYDOWN, 0x3B, -1, 0},
        {{}, VK_LEFT, WM_KEYDOWN, 0x4B, -1, 0},
        {{VK_MENU}, 'X', WM_SYSKEYDOWN, 0x2D, 'x', WM_SYSCHAR},
        // The US layout has nothing for Ctrl and Alt together.
        {{VK_CONTROL, VK_MENU}, 'A', WM_KEYDOWN, 0x1E, -1, 0},
        // The keypad types its digits and operators.
        {{}, VK_NUMPAD0 + 7, WM_KEYDOWN, 0x47, '7', WM_CHAR},
        {{}, VK_NUMPAD0, WM_KEYDOWN, 0x52, '0', WM_CHAR},
        {{}, VK_DECIMAL, WM_KEYDOWN, 0x53, '.', WM_CHAR},
        {{}, VK_MULTIPLY, WM_KEYDOWN, 0x37, '*', WM_CHAR},
        {{}, VK_ADD, WM_KEYDOWN, 0x4E, '+', WM_CHAR},
        {{}, VK_SUBTRACT, WM_KEYDOWN, 0x4A, '-', WM_CHAR},
        {{}, VK_DIVIDE, WM_KEYDOWN, 0x35, '/', WM_CHAR},
    };
    for (const Case& c : cases) {
        // Modifiers go down before the key and up after it, since the character depends on the key
        // state at the moment the key-down is taken.
        for (int m : c.modifiers)
            inputKey(m, true);
        inputKey(c.key, true);
        inputKey(c.key, false);
        for (int m : c.modifiers)
            inputKey(m, false);
        const std::vector<MSG> taken = pump();
        // Both pointers refer into the taken list, which stays unchanged for the rest of the case.
        const MSG* down = nullptr;
        const MSG* character = nullptr;
        for (const MSG& m : taken) {
            // Comparing wParam leaves out the modifiers' own key-downs.
            if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == WPARAM(c.key))
                down = &m;
            if (m.message == WM_CHAR || m.message == WM_SYSCHAR)
                character = &m;
        }
        ASSERT_NE(down, nullptr) << c.key;
        EXPECT_EQ(down->message, c.downMessage) << c.key;
        EXPECT_EQ(down->hwnd, frame_) << "keys go to the focus";
        EXPECT_EQ(scanCodeOf(down->lParam), c.scan) << c.key;
        EXPECT_EQ(uint32_t(down->lParam) & KF_REPEAT, 0u);
        if (c.character < 0) {
            EXPECT_EQ(character, nullptr) << c.key;
            continue;
        }
        ASSERT_NE(character, nullptr) << c.key;
        EXPECT_EQ(character->message, c.charMessage) << c.key;
        EXPECT_EQ(character->wParam, WPARAM(c.character)) << c.key;
        EXPECT_EQ(character->lParam, down->lParam) << "the character keeps the key-down's data";
    }
}

// The characters that the queued input makes, in order.
std::string typed(const std::vector<MSG>& taken)
{
    // System characters and the key messages themselves are left out.
    std::string out;
    for (const MSG& m : taken) {
        if (m.message == WM_CHAR)
            out += char(m.wParam);
    }
    return out;
}

// This only queues the two messages; the key state the program sees changes when they are taken.
void press(int key)
{
    inputKey(key, true);
    inputKey(key, false);
}

TEST_F(MessageTest, CapsLockMakesCapitalsOfTheLetterKeysOnly)
{
    struct Case {
        const char* name;
        bool capsLock;
        std::vector<int> modifiers;
        int key;
        uint8_t character;
    };
    // Shift and CapsLock cancel out on a letter, so both together give 'a'. On digits and
    // punctuation only Shift counts: '1' stays '1' under CapsLock and becomes '!' with Shift.
    const Case cases[] = {
        {"a", false, {}, 'A', 'a'},
        {"Shift+a", false, {VK_SHIFT}, 'A', 'A'},
        {"CapsLock+a", true, {}, 'A', 'A'},
        {"CapsLock+Shift+a", true, {VK_SHIFT}, 'A', 'a'},
        {"CapsLock+1", true, {}, '1', '1'},
        {"CapsLock+Shift+1", true, {VK_SHIFT}, '1', '!'},
        {"CapsLock+;", true, {}, VK_OEM_1, ';'},
        {"CapsLock+Ctrl+a", true, {VK_CONTROL}, 'A', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.capsLock)
            press(VK_CAPITAL);
        for (int m : c.modifiers)
            inputKey(m, true);
        press(c.key);
        for (int m : c.modifiers)
            inputKey(m, false);
        // The second press turns it off again.
        if (c.capsLock)
            press(VK_CAPITAL);
        // The closing CapsLock press is already queued when the letter is taken, yet the letter
        // still comes out under CapsLock. Each character is made from the state as of its own
        // message.
        EXPECT_EQ(typed(pump()), std::string(1, char(c.character)));
        EXPECT_FALSE(asyncCapsLock());
        EXPECT_EQ(getKeyState(VK_CAPITAL), 0);
    }
}

TEST_F(MessageTest, CapsLockCountsAsOfEachMessage)
{
    // Presses turn it on at once for the back-ends, for the program as they
    // are taken; a held key's repeats do not.
    inputKey(VK_CAPITAL, true);
    // The third argument marks an automatic repeat. Counted as a press of its own, it would switch
    // CapsLock off again.
    inputKey(VK_CAPITAL, true, true);
    inputKey(VK_CAPITAL, false);
    EXPECT_TRUE(asyncCapsLock());
    // The low bit is the toggle state. The program's view of it lags behind the host's until the
    // queue is pumped.
    EXPECT_EQ(getKeyState(VK_CAPITAL) & 1, 0);
    pump();
    EXPECT_EQ(getKeyState(VK_CAPITAL) & 1, 1);

    // Letters queued before a press keep the case they were typed in.
    press('A');
    press(VK_CAPITAL);
    press('B');
    EXPECT_EQ(typed(pump()), "Ab");
    EXPECT_FALSE(asyncCapsLock());

    // A press that no window takes turns it on all the same.
    inputActivate(false);
    press(VK_CAPITAL);
    EXPECT_TRUE(pump().empty());
    inputActivate(true);
    press('C');
    EXPECT_EQ(typed(pump()), "C");

    // The host's own state, without a key message.
    inputCapsLock(false);
    EXPECT_FALSE(asyncCapsLock());
    EXPECT_EQ(getKeyState(VK_CAPITAL) & 1, 0);
    press('D');
    EXPECT_EQ(typed(pump()), "d");
    inputCapsLock(true);
    press('E');
    EXPECT_EQ(typed(pump()), "E");

    // Typed text comes out as written either way.
    for (bool on : {true, false}) {
        // The text mixes capitals, small letters, a digit and punctuation, so a CapsLock applied
        // to it would show in either direction.
        inputCapsLock(on);
        runTimelineInput(uitest::steps("at 0 text \"Hi, Bob 7!\"").at(0));
        EXPECT_EQ(typed(pump()), "Hi, Bob 7!") << on;
    }
}

TEST_F(MessageTest, AHeldKeyRepeatsAndTheCharacterComesNext)
{
    inputKey('Q', true);
    inputKey('Q', true, true);
    inputKey('Q', false);
    // A character with no key of its own arrives as a key-down, a character and a key-up, with its
    // code in the scan code's place.
    inputCharacter(0xE9);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    // The shift keeps the high word of lParam: the scan code and the flags above it. 0x4000 means
    // the key was down before, and 0x8000 that it is being released, so a repeat of Q carries
    // 0x4010 and its release 0xC010.
    for (const MSG& m : pump())
        got.emplace_back(m.message, uint32_t(m.lParam) >> 16);
    const uint32_t q = 0x10;
    const uint32_t packet = 0xE9;
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{
                       {WM_KEYDOWN, q}, {WM_CHAR, q}, {WM_KEYDOWN, q | 0x4000}, {WM_CHAR, q | 0x4000},
                       {WM_KEYUP, q | 0xC000}, {WM_KEYDOWN, packet}, {WM_CHAR, packet}, {WM_KEYUP, packet | 0xC000}}));
    EXPECT_EQ(getKeyState('Q') & 0x8000, 0);
}

TEST_F(MessageTest, TheKeyStateFollowsTheMessagesTaken)
{
    inputKey(VK_SHIFT, true);
    inputKey('B', true);
    // A key that is down has the top bit set, which makes the state negative. At this point both
    // key-downs are still queued.
    EXPECT_GE(getKeyState(VK_SHIFT), 0) << "not yet taken";
    MSG msg;
    // One message is taken, so Shift counts as down while B does not yet.
    ASSERT_TRUE(peekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LT(getKeyState(VK_SHIFT), 0);
    EXPECT_GE(getKeyState('B'), 0);
    pump();
    EXPECT_LT(getKeyState('B'), 0);
    inputKey('B', false);
    inputKey(VK_SHIFT, false);
    // The releases are discarded without reaching any window, but they still update the key state.
    // Otherwise Shift would seem stuck down.
    removeMessages(WM_KEYFIRST, WM_KEYLAST);
    EXPECT_GE(getKeyState(VK_SHIFT), 0) << "flushed input still counts";
}

TEST_F(MessageTest, ActivationSendsItsMessagesInTheSystemsOrder)
{
    EXPECT_EQ(getActiveWindow(), frame_);
    EXPECT_EQ(getFocus(), frame_);
    const std::vector<uint32_t> interesting = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                               WM_KILLFOCUS};
    // These messages are sent rather than queued, so the log holds them without a pump.
    inputActivate(false);
    // WM_ACTIVATEAPP follows the window's own deactivation here, while on the way back it comes
    // first.
    EXPECT_EQ(messagesOf(frame_, interesting),
              (std::vector<uint32_t>{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
    EXPECT_EQ(getActiveWindow(), nullptr);
    EXPECT_FALSE(isProgramActive());
    // Keys go nowhere while the program is in the background.
    inputKey('A', true);
    inputKey('A', false);
    EXPECT_TRUE(pump().empty());

    seen().clear();
    inputActivate(true);
    EXPECT_EQ(messagesOf(frame_, interesting),
              (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(getFocus(), frame_);

    // Minimising hands the front to another program; activating restores.
    seen().clear();
    inputMinimize();
    // The request travels through the queue as a system command, so the window is minimised only
    // after the pump.
    pump();
    EXPECT_TRUE(isIconic(frame_));
    EXPECT_FALSE(isProgramActive());
    EXPECT_EQ(messagesOf(frame_, {WM_SYSCOMMAND, WM_SIZE, WM_ACTIVATEAPP}),
              (std::vector<uint32_t>{WM_SYSCOMMAND, WM_SIZE, WM_ACTIVATEAPP}));
    inputActivate(true);
    EXPECT_FALSE(isIconic(frame_));
    EXPECT_EQ(getActiveWindow(), frame_);
    // The full client width shows that activation restored the old size, not just the active
    // state.
    EXPECT_EQ(getClientRect(frame_).right, 640);
}

TEST_F(MessageTest, TheCloseRequestAndTheShutdownQuery)
{
    // Both messages go out within the call, and its result is the program's answer to the query.
    EXPECT_TRUE(inputShutdownQuery()) << "the default procedure allows it";
    EXPECT_EQ(messagesOf(frame_, {WM_QUERYENDSESSION, WM_ENDSESSION}),
              (std::vector<uint32_t>{WM_QUERYENDSESSION, WM_ENDSESSION}));
    inputCloseRequest();
    pump();
    // The close request runs through three steps: the system command, WM_CLOSE from its default
    // handling, then the destruction that WM_CLOSE leads to by default.
    EXPECT_EQ(messagesOf(frame_, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(isWindow(frame_)) << "the default close destroys the window";
    EXPECT_FALSE(isWindow(child_)) << "with its children";
    EXPECT_EQ(messagesOf(child_, {WM_DESTROY}).size(), 1u);
}

TEST_F(MessageTest, PaintComesWhenNothingElseWaits)
{
    // The invalidation comes first but the paint is taken last. It waits until no other message is
    // left.
    invalidateRect(child_, nullptr, true);
    postMessage(frame_, WM_USER, 0, 0);
    const std::vector<MSG> taken = pump();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, WM_USER);
    EXPECT_EQ(taken[1].message, WM_PAINT);
    EXPECT_EQ(taken[1].hwnd, child_);
    // The background is erased during the handling of WM_PAINT, because the invalidation asked for
    // it. With false, as further down, the paint comes without an erase.
    EXPECT_EQ(messagesOf(child_, {WM_PAINT, WM_ERASEBKGND}), (std::vector<uint32_t>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_TRUE(getUpdateRegion(child_).isEmpty());

    // updateWindow paints at once; hidden windows never do.
    seen().clear();
    const RECT part{0, 0, 10, 10};
    invalidateRect(child_, &part, false);
    updateWindow(child_);
    EXPECT_EQ(messagesOf(child_, {WM_PAINT, WM_ERASEBKGND}), (std::vector<uint32_t>{WM_PAINT}));
    showWindow(child_, SW_HIDE);
    // The area is marked while the window is hidden, and no paint message results.
    invalidateRect(child_, nullptr, true);
    EXPECT_TRUE(pump().empty());
}

TEST_F(MessageTest, WindowsKeepTheirPlaceOrderAndWords)
{
    EXPECT_EQ(getWindowRect(child_).left, 100);
    EXPECT_EQ(clientToScreen(child_, POINT{1, 2}).x, 101);
    // The frame's origin lies 100 pixels above the child's, so its y in the child's coordinates is
    // -100.
    EXPECT_EQ(mapWindowPoint(frame_, child_, POINT{0, 0}).y, -100);
    HWND second = createWindow("Frame", "", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, 0, 0, 100, 100,
                               frame_);
    EXPECT_EQ(getTopWindow(frame_), second) << "new windows go on top";
    // The border takes 4 pixels on each side and the caption 18 below the top border, which leaves
    // a client area of 92 by 74.
    EXPECT_EQ(getClientRect(second).right, 100 - 8);
    EXPECT_EQ(getClientRect(second).bottom, 100 - 8 - 18);
    // The window sits at the screen's origin, so the points can be read as offsets into it. y = 10
    // falls in the caption, between 4 and 22, and x = 1 in the border.
    EXPECT_EQ(hitTest(second, POINT{50, 10}), HTCAPTION);
    EXPECT_EQ(hitTest(second, POINT{1, 50}), HTBORDER);
    // The zeros are ignored because of the two flags; only the place in the stacking order
    // changes.
    setWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(getTopWindow(frame_), child_);
    EXPECT_EQ(getNextWindow(child_), second);

    // The call returns the previous value, which is 0 for a new window.
    EXPECT_EQ(setWindowWord(child_, 1, 42), 0);
    EXPECT_EQ(getWindowWord(child_, 1), 42);
    EXPECT_EQ(getWindowWord(child_, 2), 0) << "outside the class's words";
    EXPECT_FALSE(unregisterClass("Frame")) << "windows of it exist";
    EXPECT_FALSE(registerClass(WindowClass{0, recordingProc, 0, nullptr, "frame"})) << "names ignore case";

    seen().clear();
    moveWindow(second, 10, 20, 50, 60, true);
    EXPECT_EQ(messagesOf(second, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<uint32_t>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    // The drawing surface follows the new client width: 50 less the two 4-pixel borders is 42.
    EXPECT_EQ(windowSurface(second)->width(), 50 - 8);
    showWindow(second, SW_MINIMIZE);
    EXPECT_TRUE(isIconic(second));
    EXPECT_EQ(getActiveWindow(), frame_) << "a child's state is its own";
    showWindow(second, SW_RESTORE);
    // Restoring brings back the position set by the move above, not the one from creation.
    EXPECT_EQ(getWindowRect(second).left, 10);
}

// The window a program comes back to: the open popup its top-level window
// owns, while it is shown; a request for the foreground activates the
// program again.
TEST_F(MessageTest, TheLastActivePopupOfAnOwnerAndTheForeground)
{
    EXPECT_EQ(getLastActivePopup(child_), frame_) << "no popup: the top-level window itself";
    HWND popup = createWindow("Frame", "popup", WS_POPUP, 10, 10, 50, 50, nullptr);
    // The owner given is a child window, so its top-level window, the frame, becomes the owner
    // instead.
    setWindowOwner(popup, child_);
    EXPECT_EQ(getWindowOwner(popup), frame_) << "owned by the owner's top-level window";
    showWindow(popup, SW_SHOW);
    EXPECT_EQ(getActiveWindow(), popup);
    EXPECT_EQ(getLastActivePopup(frame_), popup);

    inputActivate(false);
    EXPECT_EQ(getActiveWindow(), nullptr);
    // No window is active now, so the answer comes from what was remembered before the program
    // went to the background.
    EXPECT_EQ(getLastActivePopup(frame_), popup) << "the last active, while the program is away";
    EXPECT_TRUE(setForegroundWindow(popup));
    EXPECT_TRUE(isProgramActive());
    EXPECT_EQ(getActiveWindow(), popup);

    // The popup is still shown, but the frame was active more recently and so becomes the answer.
    setActiveWindow(frame_);
    EXPECT_EQ(getLastActivePopup(frame_), frame_);
    setActiveWindow(popup);
    showWindow(popup, SW_HIDE);
    EXPECT_EQ(getLastActivePopup(frame_), frame_) << "a hidden popup does not count";
    // This popup is active and visible but has no owner, so it has no bearing on the frame's
    // answer.
    HWND other = createWindow("Frame", "other", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, nullptr);
    setActiveWindow(other);
    EXPECT_EQ(getLastActivePopup(frame_), frame_) << "a window it does not own";
    destroyWindow(frame_);
    EXPECT_FALSE(isWindow(popup)) << "owned windows go with their owner";
    EXPECT_TRUE(isWindow(other));
}

// A topmost window stays above the others, whichever comes to the front;
// taking the flag back lets them over it.
TEST_F(MessageTest, TopmostWindowsStayAboveTheOthers)
{
    HWND trace = createWindow("Frame", "trace", WS_POPUP, 50, 50, 100, 100, nullptr);
    setWindowOwner(trace, frame_);
    // SWP_NOACTIVATE together with SW_SHOWNA keeps the frame active while this window goes above
    // it.
    setWindowPos(trace, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    showWindow(trace, SW_SHOWNA);
    EXPECT_TRUE(isTopmost(trace));
    EXPECT_EQ(getActiveWindow(), frame_) << "shown without activation";
    EXPECT_EQ(getTopWindow(nullptr), trace);

    HWND other = createWindow("Frame", "other", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, nullptr);
    EXPECT_EQ(getTopWindow(nullptr), trace) << "a new window goes below it";
    EXPECT_EQ(getNextWindow(trace), other);
    // The frame rises over the other ordinary window but stops right below the topmost one.
    bringWindowToTop(frame_);
    EXPECT_EQ(getTopWindow(nullptr), trace);
    EXPECT_EQ(getNextWindow(trace), frame_);
    // (60, 60) is inside both the frame and the topmost window, which starts at (50, 50). The
    // higher of the two takes the point.
    EXPECT_EQ(windowFromPoint(POINT{60, 60}), trace) << "it takes the clicks where it lies";

    // Losing the flag puts the window back among the ordinary ones, where a later bringWindowToTop
    // of another window can pass it.
    setWindowPos(trace, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(isTopmost(trace));
    bringWindowToTop(other);
    EXPECT_EQ(getTopWindow(nullptr), other);

    destroyWindow(frame_);
    EXPECT_FALSE(isWindow(trace)) << "destroyed with its owner";
    EXPECT_TRUE(isWindow(other));
}

// Destroying the last window before any display exists starts none.
TEST_F(MessageTest, TeardownStartsNoDisplay)
{
    // The current display is taken out and kept, so that anything asking for one during the
    // destruction would have to make a new one, which displayIfMade would then show.
    std::unique_ptr<Display> kept = useDisplay(nullptr);
    EXPECT_EQ(displayIfMade(), nullptr);
    destroyWindow(frame_);
    EXPECT_EQ(displayIfMade(), nullptr);
    // The display goes back before the fixture is torn down, so the world ends with the one it
    // had.
    useDisplay(std::move(kept));
}

TEST_F(MessageTest, SystemMenusAndMenuItems)
{
    HMENU menu = getSystemMenu(frame_, false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(getMenuItemCount(menu), 7);
    // Deleting Move shifts the later items up by one: Size is then at position 1 and the separator
    // at 4.
    EXPECT_TRUE(deleteMenu(menu, SC_MOVE, MF_BYCOMMAND));
    EXPECT_EQ(getMenuItemCount(menu), 6);
    // MF_BYCOMMAND is zero, so SC_SIZE is read as a command without the flag being named. The
    // result is the item's earlier state, 0 for enabled.
    EXPECT_EQ(enableMenuItem(menu, SC_SIZE, MF_GRAYED), 0u);
    EXPECT_EQ(getMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED, uint32_t(MF_GRAYED));
    EXPECT_EQ(getMenuItemId(menu, 4), -1) << "the separator";
    // The limit of 3 counts the ampersand too.
    EXPECT_EQ(getMenuString(menu, SC_CLOSE, 3, MF_BYCOMMAND), "&Cl");
    // Asking for a reset returns no handle. The one obtained earlier still answers, now with all 7
    // items.
    EXPECT_EQ(getSystemMenu(frame_, true), nullptr);
    EXPECT_EQ(getMenuItemCount(menu), 7) << "back to the default";
    // No item has command 99, and that is reported as all bits set, since 0 would mean an
    // unchecked item.
    EXPECT_EQ(checkMenuItem(menu, 99, MF_CHECKED), 0xFFFFFFFFu);
}

} // namespace
