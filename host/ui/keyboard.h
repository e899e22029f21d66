#pragma once
// The keyboard as the programs see it: virtual-key codes, the scan code each
// key sends (the PC keyboard's set-1 codes, stable whatever the host
// keyboard), key names for scripts and timelines, and the characters keys
// make on a US layout, in code page 1252.
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/system/input_state.h"

namespace host {

// Keys beyond the ones input_state.h names.
enum : int {
    VK_CLEAR = 0x0C,  // keypad 5 with Num Lock off
    VK_CAPITAL = 0x14,
    VK_NUMPAD0 = 0x60,  // to VK_NUMPAD0 + 9
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,       // ; :
    VK_OEM_PLUS = 0xBB,    // = +
    VK_OEM_COMMA = 0xBC,   // , <
    VK_OEM_MINUS = 0xBD,   // - _
    VK_OEM_PERIOD = 0xBE,  // . >
    VK_OEM_2 = 0xBF,       // / ?
    VK_OEM_3 = 0xC0,       // ` ~
    VK_OEM_4 = 0xDB,       // [ {
    VK_OEM_5 = 0xDC,       // \ |
    VK_OEM_6 = 0xDD,       // ] }
    VK_OEM_7 = 0xDE,       // ' "
    // A character typed without a key of its own (pasted or composed): the
    // character travels in the scan-code field of its key messages.
    VK_PACKET = 0xE7,
};

struct ScanCode {
    uint8_t code = 0;
    bool extended = false;
};
// The scan code of a virtual key; code 0 for keys without one.
ScanCode scanCodeOf(int virtualKey);

// A key by name, ignoring case: "A".."Z", "0".."9", "F1".."F12", "Enter"
// ("Return"), "Escape" ("Esc"), "Tab", "Backspace", "Space", "Left",
// "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown", "Insert",
// "Delete", "Pause", "Shift", "Ctrl" ("Control"), "Alt", or a single
// character of the US layout (the key that types it).
std::optional<int> virtualKeyFromName(std::string_view name);

// The key that types a character on a US layout, and whether Shift is held
// for it; nothing for characters without a key.
struct KeyStroke {
    int virtualKey = 0;
    bool shift = false;
};
std::optional<KeyStroke> keyForCharacter(uint8_t character);

// Caps Lock changes the case of the letter keys only: with it on, a letter
// is a capital unless Shift is held.
inline bool capsLockApplies(int virtualKey)
{
    return virtualKey >= 'A' && virtualKey <= 'Z';
}

// The character a key-down makes with the given modifiers and Caps Lock: 8,
// 9, 13 and 27 for Backspace, Tab, Enter and Escape; Ctrl with a letter
// gives 1-26; printable characters of the US layout (the keypad's digits and
// operators included); VK_PACKET gives the character in its scan-code field.
// Nothing for keys that make none, nor with Ctrl and Alt held together (the
// US layout has no such characters).
std::optional<uint8_t> characterOfKey(int virtualKey, uint8_t scanField, bool shift, bool control, bool alt,
                                      bool capsLock);

// Code page 1252 to UTF-8 and back (0 for characters it lacks).
uint32_t codePointOf1252(uint8_t character);
uint8_t characterFromCodePoint(uint32_t codePoint);

} // namespace host
