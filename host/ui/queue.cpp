/*
 * Holds the program's waiting messages and key state in one shared Queue and hands messages out
 * one at a time. Each retrieval runs beginPass, which lets the display and the pass hook add
 * messages, then take, which searches posted messages, input, the quit flag and windows needing
 * paint, in that order. Input gets its window only when take reaches it, and key state moves on as
 * input is removed. A caller should therefore use translateMessage on a key-down before retrieving
 * again, while the modifiers still match it.
 */
#include "host/ui/queue.h"

#include <algorithm>
#include <array>
#include <deque>

#include "host/system/clock.h"
#include "host/system/input_state.h"
#include "host/ui/display.h"
#include "host/ui/input.h"
#include "host/ui/keyboard.h"
#include "host/ui/loop_nesting.h"
#include "host/ui/window_tree.h"

namespace host {

namespace {

struct Queue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    // Quitting is a flag and not a queued message, so it waits behind matching posted messages and
    // input, and a second request just replaces the exit code.
    bool quitPosted = false;
    int quitCode = 0;
    // Bit 7: down; bit 0: toggled.
    std::array<uint8_t, 256> keyState{};
    uint64_t passes = 0;
    std::function<void()> passHook;
};

Queue& queue()
{
    // Leaked on purpose, like the window state it refers to.
    static Queue& q = *new Queue();
    return q;
}

// True when target is filter or lies below it in the parent chain. A null target belongs to no
// window, so a message for the program itself fails any window filter.
bool belongsTo(HWND target, HWND filter)
{
    for (HWND w = target; w; w = getParent(w)) {
        if (w == filter)
            return true;
    }
    return false;
}

bool matches(const MSG& m, HWND hwnd, uint32_t first, uint32_t last)
{
    if (hwnd && !belongsTo(m.hwnd, hwnd))
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

// The toggle flips only when the key goes from up to down, so auto-repeat does not flip it again.
// From 0x00, a press gives 0x81, a release 0x01, the next press 0x80 and its release 0x00.
void setKey(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    uint8_t& state = queue().keyState[std::size_t(virtualKey)];
    if (down && !(state & 0x80))
        state ^= 0x01;
    state = uint8_t(down ? (state | 0x80) : (state & ~0x80));
}

// The system's key state follows the input messages as they are taken.
void noteInputTaken(const MSG& m)
{
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        setKey(int(m.wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        setKey(int(m.wParam), false);
        break;
    default:
        if (isMouseMessage(m.message) || isNonClientMouseMessage(m.message)) {
            // The word parameter of these messages is a hit-test code, not button flags: HTCAPTION
            // is 2 and would be read as MK_RBUTTON.
            if (isNonClientMouseMessage(m.message))
                break;
            // Each client mouse message carries the full button and modifier state, so keys
            // missing from it are set to up as well.
            setKey(VK_LBUTTON, (m.wParam & MK_LBUTTON) != 0);
            setKey(VK_RBUTTON, (m.wParam & MK_RBUTTON) != 0);
            setKey(VK_MBUTTON, (m.wParam & MK_MBUTTON) != 0);
            setKey(VK_SHIFT, (m.wParam & MK_SHIFT) != 0);
            setKey(VK_CONTROL, (m.wParam & MK_CONTROL) != 0);
        }
        break;
    }
}

// Finds the first message that passes the filter and copies it to msg, taking it out when remove
// has PM_REMOVE. Messages that fail the filter stay in place and in order.
bool take(MSG& msg, HWND hwnd, uint32_t first, uint32_t last, uint32_t remove)
{
    Queue& q = queue();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!matches(*it, hwnd, first, last))
            continue;
        msg = *it;
        if (remove & PM_REMOVE)
            q.posted.erase(it);
        return true;
    }
    for (size_t i = 0; i < q.input.size();) {
        // A null window marks input whose target is not yet settled. It is settled this late so
        // that the target reflects what earlier messages did to the windows.
        if (!q.input[i].hwnd) {
            // Finding the window may send messages that change the queue.
            MSG raw = q.input[i];
            // Taken out first, so that code run by resolveInput does not meet this message in the
            // queue.
            q.input.erase(q.input.begin() + std::ptrdiff_t(i));
            if (!resolveInput(raw)) {
                // Caps Lock turns on or off even when no window takes the key.
                if (isKeyMessage(raw.message) && raw.wParam == WPARAM(VK_CAPITAL))
                    noteInputTaken(raw);
                // The index stays, since the erased slot now holds the next message.
                continue;
            }
            // The queue may have shrunk meanwhile: with i at 2 and one message left, the insert
            // goes to position 1. The message goes back with its window set, so a look without
            // removal, or a filter that skips it, does not resolve it again.
            i = std::min(i, q.input.size());
            q.input.insert(q.input.begin() + std::ptrdiff_t(i), raw);
        }
        if (!matches(q.input[i], hwnd, first, last)) {
            ++i;
            continue;
        }
        msg = q.input[i];
        if (remove & PM_REMOVE) {
            q.input.erase(q.input.begin() + std::ptrdiff_t(i));
            // Only removal counts; looking at a key-down with PM_NOREMOVE leaves the key state as
            // it was.
            noteInputTaken(msg);
        }
        return true;
    }
    // WM_QUIT comes whatever the range asked for, as the system's does.
    if (q.quitPosted) {
        msg = MSG();
        msg.message = WM_QUIT;
        msg.wParam = WPARAM(q.quitCode);
        msg.time = clock().milliseconds();
        if (remove & PM_REMOVE)
            q.quitPosted = false;
        return true;
    }
    if (first == 0 && last == 0 ? true : (WM_PAINT >= first && WM_PAINT <= last)) {
        // No message is stored for painting, so PM_REMOVE has no effect here and the same window
        // is answered again for as long as windowNeedingPaint returns it.
        Window* w = windowNeedingPaint();
        if (w && (!hwnd || belongsTo(w, hwnd))) {
            msg = MSG();
            msg.hwnd = w;
            msg.message = WM_PAINT;
            msg.time = clock().milliseconds();
            return true;
        }
    }
    return false;
}

void beginPass()
{
    ++queue().passes;
    // The end asked for before the display's work: a display lost in the
    // same instant cannot cut it short. One asked for during that work (the
    // time limit, a lost display) is taken in the same pass.
    runRequestedEnding();
    display().beginPass();
    // Runs ahead of take, so a message the hook posts can be returned by this same retrieval.
    if (queue().passHook)
        queue().passHook();
    runRequestedEnding();
}

} // namespace

bool postMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !isWindow(hwnd))
        return false;
    // Only queued here; the window procedure is not called until the message is retrieved and
    // dispatched.
    queue().posted.push_back(stampedMessage(hwnd, message, wParam, lParam));
    return true;
}

void postQuitMessage(int exitCode)
{
    queue().quitPosted = true;
    queue().quitCode = exitCode;
}

bool peekMessage(MSG& msg, HWND hwnd, uint32_t first, uint32_t last, uint32_t remove)
{
    const RetrievalScope retrieval;
    beginPass();
    if (take(msg, hwnd, first, last, remove))
        return true;
    // Runs after the search has failed, so a poll that finds a message returns without waiting.
    display().waitForInput(false);
    return false;
}

bool getMessage(MSG& msg, HWND hwnd, uint32_t first, uint32_t last)
{
    const RetrievalScope retrieval;
    beginPass();
    // A wake-up does not promise a message that passes the filter, so each one starts a new pass
    // and searches again.
    while (!take(msg, hwnd, first, last, PM_REMOVE)) {
        display().waitForInput(true);
        beginPass();
    }
    return msg.message != WM_QUIT;
}

bool translateMessage(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    // Key state as of the last input taken, so Shift released in input still waiting counts as
    // held for this key.
    const bool shift = getKeyState(VK_SHIFT) < 0;
    const bool control = getKeyState(VK_CONTROL) < 0;
    const bool alt = msg.message == WM_SYSKEYDOWN || (uint32_t(msg.lParam) & KF_ALTDOWN);
    // Caps Lock as of this message, like the modifiers: presses queued
    // after it do not count yet.
    const bool capsLock = (getKeyState(VK_CAPITAL) & 1) != 0;
    const std::optional<uint8_t> character =
        characterOfKey(int(msg.wParam), scanCodeOf(msg.lParam), shift, control, alt, capsLock);
    if (!character)
        return false;
    // Copying the key-down keeps its window, time and pointer position along with the long
    // parameter. Going to the front puts the character ahead of messages posted earlier.
    MSG out = msg;
    out.message = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    out.wParam = *character;
    postMessageFirst(out);
    return true;
}

LRESULT dispatchMessage(const MSG& msg)
{
    // The window may have been destroyed after the message was retrieved, so the handle is checked
    // again.
    if (!msg.hwnd || !isWindow(msg.hwnd))
        return 0;
    return sendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

int16_t getKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    const uint8_t state = queue().keyState[std::size_t(virtualKey)];
    // Moves the down bit from bit 7 to the sign bit: 0x81 becomes 0x8001, which is negative with
    // the toggle set.
    return int16_t(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

void setKeyToggled(int virtualKey, bool toggled)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    uint8_t& state = queue().keyState[std::size_t(virtualKey)];
    state = uint8_t(toggled ? (state | 0x01) : (state & ~0x01));
}

void removeMessages(uint32_t first, uint32_t last)
{
    Queue& q = queue();
    auto inRange = [&](const MSG& m) { return m.message >= first && m.message <= last; };
    q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), inRange), q.posted.end());
    // Dropped input still updates the key state, in order; otherwise a discarded key-up would
    // leave its key held down. This has to come before the erase.
    for (const MSG& m : q.input) {
        if (inRange(m))
            noteInputTaken(m);
    }
    q.input.erase(std::remove_if(q.input.begin(), q.input.end(), inRange), q.input.end());
}

uint64_t loopPasses()
{
    return queue().passes;
}

void setPassHook(std::function<void()> hook)
{
    queue().passHook = std::move(hook);
}

// The pass count and the pass hook are kept.
void clearQueue()
{
    Queue& q = queue();
    q.posted.clear();
    q.input.clear();
    q.quitPosted = false;
    q.quitCode = 0;
    q.keyState.fill(0);
}

MSG stampedMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = clock().milliseconds();
    const MousePosition pos = asyncMousePosition();
    m.pt = POINT{pos.x, pos.y};
    return m;
}

void queueInput(const MSG& msg)
{
    queue().input.push_back(msg);
}

// Lets the input layer apply a message's keys without that message passing through take.
void noteInputKeys(const MSG& msg)
{
    noteInputTaken(msg);
}

void postMessageFirst(const MSG& msg)
{
    queue().posted.push_front(msg);
}

bool isPostedWaiting(uint32_t message, WPARAM wParam)
{
    const std::deque<MSG>& posted = queue().posted;
    return std::any_of(posted.begin(), posted.end(),
                       [&](const MSG& m) { return m.message == message && m.wParam == wParam; });
}

// Leaves key state alone. Input with no window settled yet has a null handle, so it stays and can
// still go to another window.
void dropMessagesFor(HWND hwnd)
{
    Queue& q = queue();
    auto gone = [&](const MSG& m) { return m.hwnd == hwnd; };
    q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), gone), q.posted.end());
    q.input.erase(std::remove_if(q.input.begin(), q.input.end(), gone), q.input.end());
}

} // namespace host
