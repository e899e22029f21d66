// Type-ahead and the temporary entry of the sign-in screen's list.
#include "signinlist.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns key presses into a selected or temporary entry in a player array that is edited in place.
// typeCharacter, backspace and newPlayer change the typed text and then run search, which takes
// out the old temporary entry and selects the first name beginning with the text or inserts a new
// temporary entry. signinListStart has to come first, as it sets the list pointer the edits go
// through. Slots from count onwards are spares: takeOut parks an entry there and insertTemporary
// reuses its number.
constexpr int kRowsShown = 3;

char foldLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

GAME_ENTRY& entry(SigninList& s, int16_t index)
{
    return s.list->entries[index];
}

bool hasMarker(const SigninList& s)
{
    return s.typedLength > 0 && s.typed[s.typedLength - 1] == kNewPlayerMarker;
}

void dropMarker(SigninList& s)
{
    if (hasMarker(s))
        s.typed[--s.typedLength] = 0;
}

void appendTyped(SigninList& s, char c)
{
    // Room for 12 characters and the marker; the last of the 14 places stays free for the
    // terminator.
    if (s.typedLength < int16_t(sizeof s.typed) - 1) {
        s.typed[s.typedLength++] = c;
        s.typed[s.typedLength] = 0;
    }
}

// How the entry's name stands to the typed text: 0 when it begins with it,
// > 0 when it stops the search (greater at the first difference, or ending
// where the marker stands), < 0 when the search goes on.
int compareTyped(const SigninList& s, const char* name)
{
    // Typed "Bo" gives 0 for "Bobby", -1 for "Al" and 1 for "Carl". With the marker after it, "Bo"
    // gives 1 for "Bobby" too, so the search stops before that name and does not select it. This
    // relies on the list being sorted by name without regard to case.
    for (int i = 0; i < s.typedLength; ++i) {
        const char t = s.typed[i];
        const char n = i < kPlayerNameSize ? name[i] : 0;
        if (t == kNewPlayerMarker)
            return 1;
        // Compared unsigned, so that characters above 127 sort after the letters, not before them.
        const auto ft = uint8_t(foldLetter(t));
        const auto fn = uint8_t(foldLetter(n));
        if (ft != fn)
            return fn > ft ? 1 : -1;
    }
    return 0;
}

// Inserts the typed name as a temporary entry before index.
ListChange insertTemporary(SigninList& s, int16_t index)
{
    GAME_INFO& list = *s.list;
    if (list.count >= kMaxPlayers) {
        dropMarker(s);
        if (s.typedLength > 0)
            s.typed[--s.typedLength] = 0;
        return ListChange::Full;
    }
    // Read before the trim, which removes the marker too (31 is below 32); from here on only the
    // entry's state remembers it. Trailing spaces stay, so "Mary " can grow into "Mary Ann".
    const bool marked = hasMarker(s);
    trimTyped(s, false);
    // Taken before the move below, which overwrites this first spare slot with the last entry.
    const int16_t number = list.entries[list.count].number;
    std::memmove(&list.entries[index + 1], &list.entries[index], size_t(list.count - index) * sizeof(GAME_ENTRY));
    GAME_ENTRY& e = list.entries[index];
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, s.typed, size_t(std::min<int16_t>(s.typedLength, kTypedNameMax)));
    e.state = marked ? kPlayerTypedNew : kPlayerTyped;
    e.number = number;
    ++list.count;
    s.selected = index;
    return ListChange::Done;
}

// Step 3 of typing: the temporary entry taken out, then the typed text
// found in the list or inserted as a new temporary entry.
ListChange search(SigninList& s)
{
    // The old temporary entry must go before the search, or the text would find it: after a
    // backspace from "Bob", "Bo" would match the temporary "Bob".
    if (selectedIsTemporary(s)) {
        // Read first, because takeOut resets the state to saved.
        const bool wasNew = entry(s, s.selected).state == kPlayerTypedNew;
        takeOut(s, s.selected);
        if (wasNew && s.typedLength > 0 && !hasMarker(s))
            appendTyped(s, kNewPlayerMarker);
    }
    ListChange result = ListChange::Done;
    if (s.typedLength > 0) {
        int16_t i = 0;
        for (; i < s.list->count; ++i) {
            const int order = compareTyped(s, entry(s, i).name);
            if (order == 0) {
                s.selected = i;
                break;
            }
            if (order > 0)
                break;
        }
        // With Al, Bob and Carl listed, "Be" stops at Bob and goes in at index 1, which keeps the
        // order. Past the last name it is appended.
        if (i >= s.list->count || compareTyped(s, entry(s, i).name) != 0)
            result = insertTemporary(s, i);
    }
    s.selected = std::clamp<int16_t>(s.selected, 0, int16_t(std::max(s.list->count - 1, 0)));
    keepSelectionShown(s);
    return result;
}

} // namespace

void signinListStart(SigninList& s, GAME_INFO* list, int32_t current)
{
    s = SigninList();
    s.list = list;
    for (int16_t i = 0; i < list->count; ++i)
        if (list->entries[i].number == current)
            s.selected = i;
    // The selection sits in the middle row, or in the bottom row when it is the last entry: of 5
    // entries, selection 2 gives top 1 and selection 4 gives top 2.
    s.top = int16_t(s.selected - (s.selected == list->count - 1 ? 2 : 1));
    s.top = std::max<int16_t>(s.top, 0);
}

int16_t typedCount(const SigninList& s)
{
    return int16_t(s.typedLength - (hasMarker(s) ? 1 : 0));
}

bool selectedIsTemporary(const SigninList& s)
{
    return s.list && s.selected >= 0 && s.selected < s.list->count && s.list->entries[s.selected].state != kPlayerSaved;
}

ListChange typeCharacter(SigninList& s, char c)
{
    if (typedCount(s) >= kTypedNameMax || (c == ' ' && typedCount(s) == 0))
        return ListChange::Refused;
    if (c != ' ' && !isLetter(c))
        return ListChange::Refused;
    dropMarker(s);
    if (isLetter(c)) {
        // A capital starts each word: "mary ann" becomes "Mary Ann".
        const bool capital = s.typedLength == 0 || s.typed[s.typedLength - 1] == ' ';
        const char lower = foldLetter(c);
        c = capital ? char(lower - 'a' + 'A') : lower;
    }
    appendTyped(s, c);
    return search(s);
}

ListChange backspace(SigninList& s)
{
    dropMarker(s);
    if (s.typedLength > 0)
        s.typed[--s.typedLength] = 0;
    return search(s);
}

ListChange newPlayer(SigninList& s)
{
    if (selectedIsTemporary(s))
        return ListChange::Refused;
    // Checked before the marker is added, so a full list leaves the typed text as it was.
    if (s.list->count >= kMaxPlayers)
        return ListChange::Full;
    appendTyped(s, kNewPlayerMarker);
    return search(s);
}

ListChange moveSelection(SigninList& s, int direction)
{
    if (selectedIsTemporary(s))
        return ListChange::Refused;
    // The typed text is cleared even when the step would leave the list and the selection stays
    // put.
    s.typedLength = 0;
    s.typed[0] = 0;
    const int16_t to = int16_t(s.selected + direction);
    if (to >= 0 && to < s.list->count)
        s.selected = to;
    keepSelectionShown(s);
    return ListChange::Done;
}

void takeOut(SigninList& s, int16_t index)
{
    GAME_INFO& list = *s.list;
    if (index < 0 || index >= list.count)
        return;
    // Copied before the move overwrites it. Taking index 1 out of 5 shifts entries 2 to 4 down and
    // parks the removed one at index 4, just past the new count.
    const GAME_ENTRY removed = list.entries[index];
    std::memmove(&list.entries[index], &list.entries[index + 1], size_t(list.count - index - 1) * sizeof(GAME_ENTRY));
    --list.count;
    list.entries[list.count] = removed;
    list.entries[list.count].state = kPlayerSaved;
    // Follows the selected entry down one place, or steps back when the last entry was the one
    // removed; an emptied list gives 0.
    if (s.selected > index || s.selected >= list.count)
        s.selected = int16_t(std::max(s.selected - 1, 0));
}

void keepSelectionShown(SigninList& s)
{
    if (s.selected < s.top)
        s.top = int16_t(std::max(s.selected - 1, 0));
    else if (s.selected >= s.top + kRowsShown)
        s.top = int16_t(s.selected - 1);
    // Of 5 entries, selection 4 asks for top 3, which is cut to 2 so that no row is left blank.
    s.top = std::min<int16_t>(s.top, int16_t(std::max(s.list->count - kRowsShown, 0)));
    s.top = std::max<int16_t>(s.top, 0);
}

void trimTyped(SigninList& s, bool spaces)
{
    while (s.typedLength > 0 && trimmedAtEnd(s.typed[s.typedLength - 1], spaces))
        s.typed[--s.typedLength] = 0;
}

bool trimmedAtEnd(char c, bool spaces)
{
    return uint8_t(c) < 32 || (spaces && c == ' ');
}

int16_t savedEntryNamed(const GAME_INFO& list, const char* typed)
{
    for (int16_t i = 0; i < list.count; ++i) {
        // One byte longer than the stored name, which may fill its field without a terminator.
        char name[kPlayerNameSize + 1] = {};
        std::memcpy(name, list.entries[i].name, kPlayerNameSize);
        // Temporary entries are skipped, or a typed name would find its own.
        if (list.entries[i].state == kPlayerSaved && sameNameIgnoringCase(name, typed))
            return i;
    }
    return -1;
}

std::string listedName(const GAME_ENTRY& entry)
{
    return std::string(entry.name, strnlen(entry.name, kPlayerNameSize));
}

bool sameNameIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // When one name ends first, its zero differs from the other's letter, so neither is read
        // past its end.
        if (foldLetter(*a) != foldLetter(*b))
            return false;
        if (*a == 0)
            return true;
    }
}
