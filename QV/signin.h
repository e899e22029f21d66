#pragma once
// The sign-in screen, the launcher's first screen (LogoDriver, qmxhooks.h):
// the family's players three rows at a time, an on-screen alphabet with a
// space key, and the keys backspace, new player, go and quit.
#include "signinlist.h"

#include <cstdint>

constexpr int16_t kSigninBackground = 30200;
constexpr const char* kSigninResources = "qvsignin";
constexpr int16_t kSigninFont = 1018;

// Hot spots: 1 to 26 the letters, then these.
enum : int16_t {
    kHotSpace = 27,
    kHotBackspace = 28,
    kHotNewPlayer = 29,
    kHotGo = 30,
    kHotQuit = 31,
};

// Sounds: the greeting, the command keys, the letters (6800 + 2 x index).
enum : int16_t {
    kSoundHello = 23001,
    kSoundFindYourName = 23002,
    kSoundTypeYourName = 23003,
    kSoundBackspace = 2101,
    kSoundNewPlayer = 2102,
    kSoundGo = 2103,
    kSoundQuit = 2104,
    kSoundFirstLetter = 6800,
    kSoundSpace = 6852,
};

// Dialogs: remove a name, the list is full.
enum : int16_t {
    kDlgRemoveName = 3002,
    kDlgListFull = 3003,
};

// Said when a sign-in could not be saved, and when the players file has no
// number or record left for a new child (a damaged file).
constexpr const char* kNotSavedText = "The player list could not be saved.";
constexpr const char* kNoNewPlayerText = "No new player can be added: the player list is damaged.";
constexpr const char* kNotRemovedText = "That player could not be removed.";
// Said when a players' file is there but cannot be read (once a run: at the
// start, or at the first change it stops), and when a sign-in finds the
// list stale: the player's number no longer holds the name listed (the list
// is read again).
constexpr const char* kNotReadText = "The player list could not be read.";
constexpr const char* kNotListedText = "That player is no longer on the list.";

// Colours of the list: names, the typed letters, the selection bar.
constexpr int16_t kNameColour = 232;
constexpr int16_t kTypedColour = 251;
constexpr int16_t kBarColour = 255;
constexpr int16_t kLetterColour = 255;

// Two clicks on the selected row within this many milliseconds are go.
constexpr uint32_t kDoubleClickMs = 399;
// The keys step every 11th frame at 60 frames a second.
constexpr int16_t kSigninFramesPerSecond = 60;
constexpr int16_t kKeyStepFrames = 11;

void launcherSigninDriver();
// The screen's list state, for tests.
const SigninList& signinList();
