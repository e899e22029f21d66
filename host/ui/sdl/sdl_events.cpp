// Native input to the programs' input: every SDL event the display thread
// hands over becomes the calls of host/ui/input.h the headless timeline makes
// for the same gesture.
#include <algorithm>
#include <mutex>

#include "host/system/input_state.h"
#include "host/system/screen.h"
#include "host/ui/input.h"
#include "host/ui/sdl/sdl_keys.h"
#include "host/ui/sdl/sdl_state.h"
#include "host/ui/window.h"

namespace host {

namespace {

constexpr MouseButton kButtons[3] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle};

// The index of an SDL button in kButtons, -1 for the others.
int buttonIndex(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

} // namespace

void SdlDisplay::State::takeEvents(bool inputOnly)
{
    SdlLink& link = video->link();
    std::unique_lock<std::mutex> lock(link.lock);
    facts = link.facts;
    if (delivering)
        return;
    delivering = true;
    // What a lost display sent last is not taken.
    while (!link.lost) {
        auto next = link.events.begin();
        if (inputOnly) {
            next = std::find_if(link.events.begin(), link.events.end(),
                                [](const SDL_Event& e) { return e.type >= SDL_KEYDOWN && e.type <= SDL_MOUSEWHEEL; });
        }
        if (next == link.events.end())
            break;
        const SDL_Event e = *next;
        link.events.erase(next);
        lock.unlock();
        handleEvent(e);
        lock.lock();
        facts = link.facts;
    }
    delivering = false;
}

POINT SdlDisplay::State::screenPointAt(int32_t x, int32_t y) const
{
    // Window coordinates are points; the viewport is in pixels, which differ
    // on high-density screens.
    const int32_t windowWidth = facts.windowWidth, windowHeight = facts.windowHeight;
    const int32_t outputWidth = facts.outputWidth, outputHeight = facts.outputHeight;
    if (windowWidth > 0 && windowHeight > 0) {
        x = int32_t(int64_t(x) * outputWidth / windowWidth);
        y = int32_t(int64_t(y) * outputHeight / windowHeight);
    }
    const ScreenFormat f = screenFormat();
    return screenPointOf(fitScreen(outputWidth, outputHeight, f.width, f.height), x, y, f.width, f.height);
}

POINT SdlDisplay::State::windowPointOf(int32_t x, int32_t y) const
{
    const int32_t windowWidth = facts.windowWidth, windowHeight = facts.windowHeight;
    const int32_t outputWidth = facts.outputWidth, outputHeight = facts.outputHeight;
    const ScreenFormat f = screenFormat();
    const Viewport v = fitScreen(outputWidth, outputHeight, f.width, f.height);
    if (v.width <= 0 || v.height <= 0 || f.width <= 0 || f.height <= 0)
        return POINT{x, y};
    // The centre of the screen pixel, so that it maps back to the same one.
    int64_t px = v.x + (int64_t(x) * 2 + 1) * v.width / (int64_t(f.width) * 2);
    int64_t py = v.y + (int64_t(y) * 2 + 1) * v.height / (int64_t(f.height) * 2);
    if (outputWidth > 0 && outputHeight > 0) {
        px = px * windowWidth / outputWidth;
        py = py * windowHeight / outputHeight;
    }
    return POINT{int32_t(px), int32_t(py)};
}

void SdlDisplay::State::handleEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        if (e.motion.windowID != facts.windowId)
            return;
        const POINT p = screenPointAt(e.motion.x, e.motion.y);
        inputMouseMove(p.x, p.y);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = buttonIndex(e.button.button);
        if (e.button.windowID != facts.windowId || index < 0)
            return;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const POINT p = screenPointAt(e.button.x, e.button.y);
        inputMouseMove(p.x, p.y);
        heldButtons[size_t(index)] = down;
        inputMouseButton(kButtons[index], down);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.windowID == 0 || e.key.windowID == facts.windowId)
            handleKey(e.key);
        return;
    case SDL_WINDOWEVENT:
        if (e.window.windowID == facts.windowId)
            handleWindowEvent(e.window);
        return;
    default:
        // SDL_QUIT follows the close button's event, which is handled, or
        // a lost Wayland connection, which the display thread finds; text
        // events are not used: characters come from the key-downs. The
        // display thread itself redraws a window shown, exposed or resized.
        return;
    }
}

void SdlDisplay::State::handleKey(const SDL_KeyboardEvent& key)
{
    const int scancode = key.keysym.scancode;
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
        return;
    uint8_t& held = heldKeys[size_t(scancode)];
    // Whether another key of the same virtual key is held (both Shift keys).
    auto heldElsewhere = [&](uint8_t virtualKey) {
        for (size_t i = 0; i < heldKeys.size(); ++i) {
            if (i != size_t(scancode) && heldKeys[i] == virtualKey)
                return true;
        }
        return false;
    };
    if (key.type == SDL_KEYDOWN) {
        int virtualKey = held;
        if (!virtualKey)
            virtualKey = virtualKeyOfSdlKey(scancode, key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0);
        if (virtualKey <= 0 || virtualKey > 255)
            return;
        const bool repeat = held != 0 || key.repeat != 0 || heldElsewhere(uint8_t(virtualKey));
        held = uint8_t(virtualKey);
        inputKey(virtualKey, true, repeat);
        return;
    }
    const uint8_t virtualKey = held;
    if (!virtualKey)
        return;
    held = 0;
    if (!heldElsewhere(virtualKey))
        inputKey(virtualKey, false);
}

void SdlDisplay::State::releaseHeldInput()
{
    for (uint8_t& held : heldKeys) {
        const uint8_t virtualKey = held;
        held = 0;
        if (virtualKey && asyncKeyDown(virtualKey))
            inputKey(virtualKey, false);
    }
    for (size_t i = 0; i < heldButtons.size(); ++i) {
        if (heldButtons[i]) {
            heldButtons[i] = false;
            inputMouseButton(kButtons[i], false);
        }
    }
}

void SdlDisplay::State::handleWindowEvent(const SDL_WindowEvent& w)
{
    switch (w.event) {
    case SDL_WINDOWEVENT_RESTORED:
        // The user restored it: the program comes back to the front. A
        // restore that follows the program's own needs nothing.
        if (programIsMinimized())
            inputActivate(true);
        return;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Unless the program minimised itself and the window followed.
        if (!programIsMinimized())
            inputMinimize();
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Caps Lock may have been pressed in another window meanwhile.
        inputCapsLock((facts.modState & KMOD_CAPS) != 0);
        if (!isProgramActive() || programIsMinimized())
            inputActivate(true);
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys and buttons let go elsewhere never come back up here.
        releaseHeldInput();
        if (isProgramActive())
            inputActivate(false);
        return;
    case SDL_WINDOWEVENT_CLOSE:
        inputCloseRequest();
        return;
    default:
        // Moves of the native window are not the programs' window moves.
        return;
    }
}

} // namespace host
