/*
 * Chooses the virtual key by a fixed series of tests, and the first that matches wins: the letter
 * the layout gives, then the places of letters, digits and function keys, worked out by their
 * distance from the first of their run, then the two tables. The layout's symbol has to come
 * before the place, or letters would stay where a US keyboard has them. Nothing is remembered
 * between calls; State::handleKey keeps the virtual key chosen at the key-down and uses it again
 * for repeats and the key-up, so a change of Num Lock or layout in between cannot leave a key
 * held.
 */
#include "host/ui/sdl/sdl_keys.h"

#include <SDL.h>

#include <optional>

#include "host/ui/keyboard.h"

namespace host {

namespace {

// Keys of the PC keyboard beyond the ones host/ui/keyboard.h names.
constexpr int kSnapshot = 0x2C;
constexpr int kLeftWindows = 0x5B;
constexpr int kRightWindows = 0x5C;
constexpr int kApps = 0x5D;
constexpr int kOem102 = 0xE2;

struct KeyRow {
    SDL_Scancode scancode;
    int virtualKey;
};

// Several places may share one virtual key, as both Shift keys do; handleKey therefore sends the
// key-up only when the last of them is let go.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_NONUSBACKSLASH, kOem102},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, kSnapshot},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_APPLICATION, kApps},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_LGUI, kLeftWindows},
    {SDL_SCANCODE_RGUI, kRightWindows},
};

// The keypad's keys 1-9, 0 and the point: with Num Lock on and off.
struct KeypadRow {
    SDL_Scancode scancode;
    int withNumLock;
    int withoutNumLock;
};

constexpr KeypadRow kKeypad[] = {
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},   {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},  {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},  {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR}, {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
};

} // namespace

// With a French layout the key at SDL_SCANCODE_Q has the symbol 'a' (97), which gives 97 - 97 + 65
// = 'A', whatever its place.
int virtualKeyOfSdlKey(int scancode, int keycode, bool numLock)
{
    // Letters as the layout places them.
    if (keycode >= 'a' && keycode <= 'z')
        return keycode - 'a' + 'A';
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        // A letter's place holding a character of its own (the comma of a
        // French keyboard): the key that makes it unshifted.
        if (keycode > ' ' && keycode < 0x7F) {
            // The range tested above is printable ASCII, so the cast loses nothing. A character
            // that needs Shift is passed over, since the virtual key returned cannot carry the
            // Shift with it.
            const std::optional<KeyStroke> key = keyForCharacter(uint8_t(keycode));
            if (key && !key->shift)
                return key->virtualKey;
        }
        // Layouts whose symbols are not ASCII, such as Cyrillic ones, end here: SDL_SCANCODE_C
        // lies two after SDL_SCANCODE_A and gives 'C'.
        return 'A' + (scancode - SDL_SCANCODE_A);
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    // SDL numbers 0 after 9, not before 1, so it needs a test of its own.
    if (scancode == SDL_SCANCODE_0)
        return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    for (const KeyRow& row : kKeys) {
        if (row.scancode == scancode)
            return row.virtualKey;
    }
    for (const KeypadRow& row : kKeypad) {
        if (row.scancode == scancode)
            return numLock ? row.withNumLock : row.withoutNumLock;
    }
    // handleKey drops a 0 without marking the key held, so its key-up is ignored as well.
    return 0;
}

} // namespace host
