/*
 * Maps between virtual keys, set-1 scan codes, key names and code page 1252 characters for a US
 * keyboard. One constant table of keys serves the scan-code, name and character lookups, each a
 * linear scan in which the first match wins, so row order is part of the data. A name that matches
 * no table entry falls back on the character lookup, and the character a key makes is worked out
 * from the modifiers before the table is read. Nothing here is changed at run time, so calls may
 * come in any order.
 */
#include "host/ui/keyboard.h"

#include "host/system/paths.h"

namespace host {

namespace {

struct KeyInfo {
    int virtualKey;
    uint8_t scan;
    // Tells apart keys that share a scan code: 0x47 is Home with it and Numpad7 without. The pair
    // still does not identify a row, since Numpad5 and Clear are both 0x4C without it.
    bool extended;
    const char* name;
    // A row with 0 here must have 0 for the shifted character too: characterOfKey tests only this
    // field before choosing between them.
    char plain;    // character without Shift (0: none)
    char shifted;  // character with Shift
};

// The US layout, set-1 scan codes.
constexpr KeyInfo kKeys[] = {
    {VK_ESCAPE, 0x01, false, "Escape", 0, 0},
    {'1', 0x02, false, "1", '1', '!'},
    {'2', 0x03, false, "2", '2', '@'},
    {'3', 0x04, false, "3", '3', '#'},
    {'4', 0x05, false, "4", '4', '$'},
    {'5', 0x06, false, "5", '5', '%'},
    {'6', 0x07, false, "6", '6', '^'},
    {'7', 0x08, false, "7", '7', '&'},
    {'8', 0x09, false, "8", '8', '*'},
    {'9', 0x0A, false, "9", '9', '('},
    {'0', 0x0B, false, "0", '0', ')'},
    {VK_OEM_MINUS, 0x0C, false, "-", '-', '_'},
    {VK_OEM_PLUS, 0x0D, false, "=", '=', '+'},
    {VK_BACK, 0x0E, false, "Backspace", 0, 0},
    {VK_TAB, 0x0F, false, "Tab", 0, 0},
    {'Q', 0x10, false, "Q", 'q', 'Q'},
    {'W', 0x11, false, "W", 'w', 'W'},
    {'E', 0x12, false, "E", 'e', 'E'},
    {'R', 0x13, false, "R", 'r', 'R'},
    {'T', 0x14, false, "T", 't', 'T'},
    {'Y', 0x15, false, "Y", 'y', 'Y'},
    {'U', 0x16, false, "U", 'u', 'U'},
    {'I', 0x17, false, "I", 'i', 'I'},
    {'O', 0x18, false, "O", 'o', 'O'},
    {'P', 0x19, false, "P", 'p', 'P'},
    {VK_OEM_4, 0x1A, false, "[", '[', '{'},
    {VK_OEM_6, 0x1B, false, "]", ']', '}'},
    {VK_RETURN, 0x1C, false, "Enter", 0, 0},
    {VK_CONTROL, 0x1D, false, "Ctrl", 0, 0},
    {'A', 0x1E, false, "A", 'a', 'A'},
    {'S', 0x1F, false, "S", 's', 'S'},
    {'D', 0x20, false, "D", 'd', 'D'},
    {'F', 0x21, false, "F", 'f', 'F'},
    {'G', 0x22, false, "G", 'g', 'G'},
    {'H', 0x23, false, "H", 'h', 'H'},
    {'J', 0x24, false, "J", 'j', 'J'},
    {'K', 0x25, false, "K", 'k', 'K'},
    {'L', 0x26, false, "L", 'l', 'L'},
    {VK_OEM_1, 0x27, false, ";", ';', ':'},
    {VK_OEM_7, 0x28, false, "'", '\'', '"'},
    {VK_OEM_3, 0x29, false, "`", '`', '~'},
    {VK_SHIFT, 0x2A, false, "Shift", 0, 0},
    {VK_OEM_5, 0x2B, false, "\\", '\\', '|'},
    {'Z', 0x2C, false, "Z", 'z', 'Z'},
    {'X', 0x2D, false, "X", 'x', 'X'},
    {'C', 0x2E, false, "C", 'c', 'C'},
    {'V', 0x2F, false, "V", 'v', 'V'},
    {'B', 0x30, false, "B", 'b', 'B'},
    {'N', 0x31, false, "N", 'n', 'N'},
    {'M', 0x32, false, "M", 'm', 'M'},
    {VK_OEM_COMMA, 0x33, false, ",", ',', '<'},
    {VK_OEM_PERIOD, 0x34, false, ".", '.', '>'},
    {VK_OEM_2, 0x35, false, "/", '/', '?'},
    {VK_MENU, 0x38, false, "Alt", 0, 0},
    {VK_SPACE, 0x39, false, "Space", ' ', ' '},
    {VK_CAPITAL, 0x3A, false, "CapsLock", 0, 0},
    {VK_F1, 0x3B, false, "F1", 0, 0},
    {VK_F1 + 1, 0x3C, false, "F2", 0, 0},
    {VK_F1 + 2, 0x3D, false, "F3", 0, 0},
    {VK_F1 + 3, 0x3E, false, "F4", 0, 0},
    {VK_F1 + 4, 0x3F, false, "F5", 0, 0},
    {VK_F1 + 5, 0x40, false, "F6", 0, 0},
    {VK_F1 + 6, 0x41, false, "F7", 0, 0},
    {VK_F1 + 7, 0x42, false, "F8", 0, 0},
    {VK_F1 + 8, 0x43, false, "F9", 0, 0},
    {VK_F1 + 9, 0x44, false, "F10", 0, 0},
    {VK_PAUSE, 0x45, false, "Pause", 0, 0},
    {VK_SCROLL, 0x46, false, "ScrollLock", 0, 0},
    {VK_HOME, 0x47, true, "Home", 0, 0},
    {VK_UP, 0x48, true, "Up", 0, 0},
    {VK_PRIOR, 0x49, true, "PageUp", 0, 0},
    {VK_LEFT, 0x4B, true, "Left", 0, 0},
    {VK_RIGHT, 0x4D, true, "Right", 0, 0},
    {VK_END, 0x4F, true, "End", 0, 0},
    {VK_DOWN, 0x50, true, "Down", 0, 0},
    {VK_NEXT, 0x51, true, "PageDown", 0, 0},
    {VK_INSERT, 0x52, true, "Insert", 0, 0},
    {VK_DELETE, 0x53, true, "Delete", 0, 0},
    {VK_F1 + 10, 0x57, false, "F11", 0, 0},
    {VK_F1 + 11, 0x58, false, "F12", 0, 0},
    {VK_NUMLOCK, 0x45, true, "NumLock", 0, 0},
    // The keypad, after the main keys so that a character's key is the
    // main one. Its digits and point are the keys Num Lock turns on.
    {VK_NUMPAD0 + 7, 0x47, false, "Numpad7", '7', '7'},
    {VK_NUMPAD0 + 8, 0x48, false, "Numpad8", '8', '8'},
    {VK_NUMPAD0 + 9, 0x49, false, "Numpad9", '9', '9'},
    {VK_SUBTRACT, 0x4A, false, "Subtract", '-', '-'},
    {VK_NUMPAD0 + 4, 0x4B, false, "Numpad4", '4', '4'},
    {VK_NUMPAD0 + 5, 0x4C, false, "Numpad5", '5', '5'},
    {VK_NUMPAD0 + 6, 0x4D, false, "Numpad6", '6', '6'},
    {VK_ADD, 0x4E, false, "Add", '+', '+'},
    {VK_NUMPAD0 + 1, 0x4F, false, "Numpad1", '1', '1'},
    {VK_NUMPAD0 + 2, 0x50, false, "Numpad2", '2', '2'},
    {VK_NUMPAD0 + 3, 0x51, false, "Numpad3", '3', '3'},
    {VK_NUMPAD0, 0x52, false, "Numpad0", '0', '0'},
    {VK_DECIMAL, 0x53, false, "Decimal", '.', '.'},
    {VK_MULTIPLY, 0x37, false, "Multiply", '*', '*'},
    {VK_DIVIDE, 0x35, true, "Divide", '/', '/'},
    {VK_CLEAR, 0x4C, false, "Clear", 0, 0},
};

// A second name for a key that already has a row in kKeys; it carries only the virtual key, as the
// rest is looked up from that.
struct Alias {
    const char* name;
    int virtualKey;
};

constexpr Alias kAliases[] = {
    {"Return", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Control", VK_CONTROL}, {"PgUp", VK_PRIOR},
    {"PgDn", VK_NEXT},     {"Del", VK_DELETE}, {"Ins", VK_INSERT},
};

// The result points into the constant table, so it stays valid and must not be freed; null means
// the key has no row.
const KeyInfo* findKey(int virtualKey)
{
    for (const KeyInfo& k : kKeys) {
        if (k.virtualKey == virtualKey)
            return &k;
    }
    return nullptr;
}

// Code page 1252's 0x80-0x9F; 0 where it has no character.
constexpr uint16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

ScanCode scanCodeOf(int virtualKey)
{
    // A packet's scan-code field carries its character, so there is no fixed code to report.
    if (virtualKey == VK_PACKET)
        return ScanCode{};
    const KeyInfo* k = findKey(virtualKey);
    return k ? ScanCode{k->scan, k->extended} : ScanCode{};
}

std::optional<int> virtualKeyFromName(std::string_view name)
{
    for (const Alias& a : kAliases) {
        if (equalsNoCase(a.name, name))
            return a.virtualKey;
    }
    // Names go before characters, so "5" is found here as the main key's name.
    for (const KeyInfo& k : kKeys) {
        if (equalsNoCase(k.name, name))
            return k.virtualKey;
    }
    // Any other single character: the key that types it.
    if (name.size() == 1) {
        // Only the key is kept, not the Shift state: "!" gives the same key as "1". The cast keeps
        // bytes above 0x7F from turning negative where char is signed.
        if (const std::optional<KeyStroke> stroke = keyForCharacter(uint8_t(name[0])))
            return stroke->virtualKey;
    }
    return std::nullopt;
}

std::optional<KeyStroke> keyForCharacter(uint8_t character)
{
    // These have to be handled apart, because the rows of these four keys hold 0 as their
    // character.
    switch (character) {
    case 8: return KeyStroke{VK_BACK, false};
    case 9: return KeyStroke{VK_TAB, false};
    case 13: return KeyStroke{VK_RETURN, false};
    case 27: return KeyStroke{VK_ESCAPE, false};
    default: break;
    }
    // Both characters of a row are tried before the next row, so '*' gives Shift with 8 and not
    // the keypad's Multiply. The Shift state returned assumes Caps Lock is off.
    for (const KeyInfo& k : kKeys) {
        // The test for 0 keeps character 0 from matching the first key that makes no character.
        if (k.plain && uint8_t(k.plain) == character)
            return KeyStroke{k.virtualKey, false};
        if (k.shifted && uint8_t(k.shifted) == character)
            return KeyStroke{k.virtualKey, true};
    }
    return std::nullopt;
}

std::optional<uint8_t> characterOfKey(int virtualKey, uint8_t scanField, bool shift, bool control, bool alt,
                                      bool capsLock)
{
    // Comes before the modifier checks, so a packet's character passes unchanged whatever is held.
    if (virtualKey == VK_PACKET)
        return scanField;
    if (control && alt)
        return std::nullopt;
    // Every path in this branch returns, so Shift and Caps Lock have no effect with Ctrl. For
    // Ctrl+C, 'C' - 'A' + 1 is 3.
    if (control) {
        if (virtualKey >= 'A' && virtualKey <= 'Z')
            return uint8_t(virtualKey - 'A' + 1);
        switch (virtualKey) {
        case VK_RETURN: return uint8_t(10);
        case VK_BACK: return uint8_t(127);
        // The bracket and backslash codes are the low five bits of the ASCII character: '[' is
        // 0x5B, which leaves 0x1B, or 27.
        case VK_OEM_4: return uint8_t(27);
        case VK_OEM_5: return uint8_t(28);
        case VK_OEM_6: return uint8_t(29);
        case VK_ESCAPE: return uint8_t(27);
        case VK_SPACE: return uint8_t(' ');
        default: return std::nullopt;
        }
    }
    // Shift and Caps Lock do not alter these; Shift+Tab is still 9.
    switch (virtualKey) {
    case VK_BACK: return uint8_t(8);
    case VK_TAB: return uint8_t(9);
    case VK_RETURN: return uint8_t(13);
    case VK_ESCAPE: return uint8_t(27);
    default: break;
    }
    const KeyInfo* k = findKey(virtualKey);
    if (!k || !k->plain)
        return std::nullopt;
    // For letters the two cancel out: Shift with Caps Lock on gives 'a'. For other keys Shift
    // alone decides, so '1' stays '1' under Caps Lock.
    const bool upper = capsLockApplies(virtualKey) ? shift != capsLock : shift;
    return uint8_t(upper ? k->shifted : k->plain);
}

uint32_t codePointOf1252(uint8_t character)
{
    // Only 0x80-0x9F differ from Unicode: 0x80 becomes 0x20AC, while 0xE9 stays 0xE9.
    if (character >= 0x80 && character < 0xA0)
        return kHigh1252[character - 0x80];
    return character;
}

uint8_t characterFromCodePoint(uint32_t codePoint)
{
    // Code points 0x80-0x9F are left out: they are control characters in Unicode, match nothing in
    // the table and end as 0.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return uint8_t(codePoint);
    // The position gives the byte back: 0x0178 is the last entry, 31, so it becomes 0x9F.
    for (int i = 0; i < 32; ++i) {
        if (kHigh1252[i] && kHigh1252[i] == codePoint)
            return uint8_t(0x80 + i);
    }
    // Code point 0 also gives 0, so a caller that must tell it from a character the code page
    // lacks has to check beforehand.
    return 0;
}

} // namespace host
