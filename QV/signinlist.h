#pragma once
// The sign-in screen's list work, apart from its drawing: the typed name
// with its new-player marker, type-ahead over the launcher's player list,
// the temporary entry a typed name makes, and the moves of the selection.
#include "players.h"

#include <cstdint>
#include <string>

// A typed name: at most 12 characters; one more place for the marker and
// one for the terminator.
constexpr int kTypedNameMax = 12;
// Appended by the new-player button: smaller than every letter.
constexpr char kNewPlayerMarker = 31;

struct SigninList {
    GAME_INFO* list = nullptr;
    char typed[kTypedNameMax + 2] = {};
    int16_t typedLength = 0;
    int16_t selected = 0;
    int16_t top = 0;
};

// What a change to the list asks of the screen.
enum class ListChange {
    Done,
    Refused,
    // The list holds 99 entries: dialog 3003 (the typed character was
    // dropped again).
    Full,
};

// The selection on the player numbered current (the first entry when none
// is), nothing typed, the top row showing the selection as the screen does.
void signinListStart(SigninList& s, GAME_INFO* list, int32_t current);
// Characters typed, the marker not counted.
int16_t typedCount(const SigninList& s);
bool selectedIsTemporary(const SigninList& s);
// Types a letter "A" to "Z" (either case) or a space.
ListChange typeCharacter(SigninList& s, char c);
ListChange backspace(SigninList& s);
// The new-player button: a temporary entry for the typed letters, even
// where they begin a saved name.
ListChange newPlayer(SigninList& s);
// Up (-1) or down (+1): refused while a temporary entry is selected.
ListChange moveSelection(SigninList& s, int direction);
// Takes the entry out of the list (its slot goes to the end, keeping its
// number for the next new entry).
void takeOut(SigninList& s, int16_t index);
// The top row after a change of the selection: the selection stays among
// the three rows shown and the rows are filled when the list allows.
void keepSelectionShown(SigninList& s);
// The typed name without trailing characters below 32 or spaces.
void trimTyped(SigninList& s, bool spaces);
// Equal but for the case of the letters "A" to "Z".
bool sameNameIgnoringCase(const char* a, const char* b);
// Whether a typed name loses its last character c: a control character,
// and with `spaces` a blank (a finished name has no trailing blanks).
bool trimmedAtEnd(char c, bool spaces);
// The saved entry of the list a finished typed name stands for: its listed
// name equal but for case; -1 when none.
int16_t savedEntryNamed(const GAME_INFO& list, const char* typed);
// The name a list entry shows, as a text.
std::string listedName(const GAME_ENTRY& entry);
