// SDL keys as virtual keys, and the scan codes the programs see for them.
#include <SDL.h>

#include <gtest/gtest.h>

#include "host/ui/keyboard.h"
#include "host/ui/sdl/sdl_keys.h"

namespace {

TEST(SdlKeysTest, KeysBecomeTheVirtualKeysOfThePcKeyboard)
{
    struct Row {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        bool numLock;
        int virtualKey;
        uint8_t scan;  // set-1, 0: none expected from host/ui/keyboard.h
    };
    const Row rows[] = {
        {SDL_SCANCODE_A, SDLK_a, false, 'A', 0x1E},
        {SDL_SCANCODE_Z, SDLK_z, false, 'Z', 0x2C},
        // Layouts move the letters, and the keys take the letter printed on them.
        {SDL_SCANCODE_Y, SDLK_z, false, 'Z', 0x2C},
        {SDL_SCANCODE_SEMICOLON, SDLK_m, false, 'M', 0x32},
        // A letter's place with another character: the key that makes it.
        {SDL_SCANCODE_M, SDLK_COMMA, false, host::VK_OEM_COMMA, 0x33},
        {SDL_SCANCODE_M, SDLK_QUESTION, false, 'M', 0x32},
        {SDL_SCANCODE_1, SDLK_AMPERSAND, false, '1', 0x02},
        {SDL_SCANCODE_0, SDLK_0, false, '0', 0x0B},
        {SDL_SCANCODE_F1, SDLK_F1, false, host::VK_F1, 0x3B},
        {SDL_SCANCODE_F12, SDLK_F12, false, host::VK_F12, 0x58},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, host::VK_BACK, 0x0E},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, false, host::VK_RETURN, 0x1C},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, host::VK_RETURN, 0x1C},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, host::VK_ESCAPE, 0x01},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, false, host::VK_LEFT, 0x4B},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, false, host::VK_PAUSE, 0x45},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, host::VK_CONTROL, 0x1D},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, host::VK_SHIFT, 0x2A},
        {SDL_SCANCODE_RALT, SDLK_RALT, false, host::VK_MENU, 0x38},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false, host::VK_OEM_3, 0x29},
        // The keypad's digits are cursor keys without Num Lock.
        {SDL_SCANCODE_KP_7, SDLK_KP_7, false, host::VK_HOME, 0x47},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, host::VK_DELETE, 0x53},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, true, host::VK_NUMPAD0 + 7, 0x47},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, true, host::VK_NUMPAD0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, host::VK_DECIMAL, 0x53},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, false, host::VK_MULTIPLY, 0x37},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, host::VK_DIVIDE, 0x35},
        {SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(SDL_GetScancodeName(row.scancode));
        const int virtualKey = host::virtualKeyOfSdlKey(row.scancode, row.keycode, row.numLock);
        EXPECT_EQ(virtualKey, row.virtualKey);
        if (row.scan) {
            EXPECT_EQ(host::scanCodeOf(virtualKey).code, row.scan);
        }
    }
}

TEST(SdlKeysTest, EveryKeyOfTheMainBlockHasAScanCode)
{
    // The keys a program can tell apart by scan code: letters, digits,
    // punctuation, the editing and function keys.
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_UP; ++s) {
        if (s == SDL_SCANCODE_PRINTSCREEN)
            continue;
        SCOPED_TRACE(SDL_GetScancodeName(SDL_Scancode(s)));
        const int virtualKey = host::virtualKeyOfSdlKey(s, SDLK_UNKNOWN, false);
        ASSERT_NE(virtualKey, 0);
        EXPECT_NE(host::scanCodeOf(virtualKey).code, 0);
    }
    // The keypad, with Num Lock on and off.
    for (int s = SDL_SCANCODE_KP_DIVIDE; s <= SDL_SCANCODE_KP_PERIOD; ++s) {
        SCOPED_TRACE(SDL_GetScancodeName(SDL_Scancode(s)));
        for (bool numLock : {false, true}) {
            const int virtualKey = host::virtualKeyOfSdlKey(s, SDLK_UNKNOWN, numLock);
            ASSERT_NE(virtualKey, 0);
            EXPECT_NE(host::scanCodeOf(virtualKey).code, 0) << numLock;
        }
    }
}

} // namespace
