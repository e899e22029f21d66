#pragma once
// KEYCODES: the codes the screens' key handlers read from gEventCode:
// characters as typed, and the library's codes for the arrow and F1 keys.
#include <cstdint>

constexpr int16_t kCtrlC = 3;
constexpr int16_t kTab = 9;
constexpr int16_t kCtrlL = 12;
constexpr int16_t kEnter = 13;
constexpr int16_t kCtrlP = 16;
constexpr int16_t kEscape = 27;
constexpr int16_t kSpace = 32;
constexpr int16_t kKeyLeft = 0x25;
constexpr int16_t kKeyUp = 0x26;
constexpr int16_t kKeyRight = 0x27;
constexpr int16_t kKeyDown = 0x28;
constexpr int16_t kKeyF1 = 0x170;
