// The launcher's player list and its changes to the players database, over
// the roster's operations.
#include "players.h"

#include "syspaths.h"
#include "usersdb.h"

#include "qmxhooks.h"
#include "qmxtrace.h"

#include "formats/players.h"

#include <algorithm>
#include <cstring>
#include <string>

GAME_INFO* gGameInfo;
int32_t gUserIndex;
std::string gUserFile;
char gUserData[kPlayerValueSize];

namespace {

// The list's width: a name listed is cut to it.
constexpr size_t kListedName = kPlayerNameSize - 1;

host::RosterChange lastChange;
// The name the child signed in in this run had ("" none): her birthday
// goes to her alone, not to a child given her number since.
std::string signedInName;
int readError = 0;
std::string unreadFile;

// The stored value: the name, a zero, the date, a zero; the name is cut so
// that the whole fits the 32-byte value.
std::string playerValue(const char* name, const char* date)
{
    const size_t dateLength = std::min(std::strlen(date), size_t(kPlayerValueSize - 2));
    const size_t nameLength = std::min(std::strlen(name), size_t(kPlayerValueSize) - dateLength - 2);
    return std::string(name, nameLength) + '\0' + std::string(date, dateLength) + '\0';
}

void setUserData(const std::string& value)
{
    std::memset(gUserData, 0, sizeof gUserData);
    std::memcpy(gUserData, value.data(), std::min(value.size(), sizeof gUserData));
}

// A change's outcome; a sign-in that came about makes its player current.
void noteChange(const host::RosterChange& change, bool signsIn)
{
    lastChange = change;
    if (!signsIn)
        return;
    gUserIndex = change.done() ? change.number : 0;
    signedInName = change.done() ? change.value.substr(0, change.value.find('\0')) : std::string();
    if (change.done()) {
        setUserData(change.value);
        gSetupUserFile();
    }
}

// The outcome of a change a roster that cannot be read stopped.
host::RosterChange notRead(const std::string& file, int error)
{
    host::RosterChange change;
    change.outcome = host::RosterOutcome::Unreadable;
    change.file = file;
    change.error = error;
    return change;
}

void noteRead(host::PlayersFileState state, int error, const std::string& file)
{
    if (state != host::PlayersFileState::Unreadable || readError)
        return;
    readError = error;
    unreadFile = file;
}

void insertSorted(GAME_INFO& list, int32_t number, const std::string& name)
{
    char listed[kPlayerNameSize] = {};
    std::memcpy(listed, name.data(), std::min(name.size(), kListedName));
    int j = list.count;
    // Byte order, capitals first; a new name goes before equal ones.
    while (j > 0 && std::strcmp(listed, list.entries[j - 1].name) <= 0) {
        list.entries[j] = list.entries[j - 1];
        --j;
    }
    GAME_ENTRY& entry = list.entries[j];
    std::memcpy(entry.name, listed, sizeof listed);
    entry.state = kPlayerSaved;
    entry.number = int16_t(number);
    ++list.count;
}

} // namespace

void gSetupUserFile()
{
    gUserFile = host::playerFileIn(gUsersFolder(), formats::playerStudioName(gUserIndex));
}

void ReadDatFile()
{
    if (!gGameInfo)
        gGameInfo = new GAME_INFO;
    GAME_INFO& list = *gGameInfo;
    list.version = kGameInfoVersion;
    list.count = 0;
    list.current = 0;
    for (int i = 0; i < kMaxPlayers; ++i) {
        std::memset(list.entries[i].name, 0, kPlayerNameSize);
        list.entries[i].state = kPlayerSaved;
        list.entries[i].number = int16_t(i);
    }
    // A look: a missing file is made by the first change, not by the list.
    const host::Roster roster = host::readRoster(gPlayersFiles());
    noteRead(roster.state, roster.error, gPlayersFiles().roster);
    // Past 99 players none is listed.
    for (size_t i = 0; i < roster.players.size() && list.count < kMaxPlayers; ++i)
        insertSorted(list, roster.players[i].number, roster.players[i].name());
    setUserData(roster.keyValue(formats::currentUserNumber(roster.currentUser)).value_or(std::string()));
}

void DisposeGame()
{
    QMXTrace("DisposeGame");
    delete gGameInfo;
    gGameInfo = nullptr;
}

int32_t gSetupGlobal(int32_t mode)
{
    if (mode == 0) {
        // A look, as the list's.
        const std::string path = host::playersFileIn(gDBPath(kGlobalsFile));
        const host::PlayersFileRead globals = host::lookAtPlayersFile(path, kGlobalsSlots);
        noteRead(globals.state, globals.error, path);
        const std::string value(globals.file ? globals.file->valueOf(formats::kCurrentUserKey)
                                             : formats::kFreeVariableName);
        return gCurrentUserNumber(value.c_str());
    }
    // The sign-in's hand-over wrote GLOBALS.DAT with its roster, all or
    // nothing (host::signIn).
    return gUserIndex;
}

int32_t ReadPlayersAtStart()
{
    // Decided before the hold: the reads lock one folder.
    CheckDataPath(kGlobalsFile);
    readError = 0;
    unreadFile.clear();
    const host::PlayersHold hold = gHoldPlayers();
    const int32_t current = gSetupGlobal(0);
    ReadDatFile();
    return current;
}

int gPlayersReadError()
{
    return readError;
}

const std::string& gPlayersUnreadFile()
{
    return unreadFile;
}

const host::RosterChange& gPlayersChange()
{
    return lastChange;
}

int16_t gSetUser(const char* name)
{
    noteChange(host::addPlayer(gPlayersFiles(), name, playerValue(name, kNoBirthday), host::HandOver::Globals), true);
    return lastChange.done() && !lastChange.added ? 1 : 0;
}

int16_t gSetUserNumber(int32_t number, const char* listedName)
{
    noteChange(host::signIn(gPlayersFiles(), number, listedName ? listedName : "", listedName ? kListedName : 0,
                            host::HandOver::Globals),
               true);
    return lastChange.done() ? 1 : 0;
}

int16_t gKillUser(const char* name)
{
    const host::Roster roster = host::readRoster(gPlayersFiles());
    const formats::RosterEntry* found = roster.named(name);
    if (!roster.readable()) {
        lastChange = notRead(gPlayersFiles().roster, roster.error);
        return -1;
    }
    if (!found) {
        lastChange = host::RosterChange();
        lastChange.outcome = host::RosterOutcome::NotListed;
        return 0;
    }
    return gKillUserNumber(found->number, name) ? 1 : -1;
}

int16_t gKillUserNumber(int32_t number, const char* listedName)
{
    noteChange(host::removePlayer(gPlayersFiles(), number, listedName ? listedName : "",
                                  listedName ? kListedName : 0),
               false);
    // Gone already, or the number now holds another child: nothing to do.
    if (lastChange.outcome == host::RosterOutcome::NotListed)
        return 1;
    if (!lastChange.done())
        return 0;
    // Off the list, but a file of hers stayed (logged): said, and while it
    // is there her number goes to nobody.
    if (!lastChange.notDeleted.empty())
        RD_sayNotDeleted(lastChange.notDeleted.front());
    gUserIndex = number;
    gSetupUserFile();
    return 1;
}

int16_t gSetBirthday(const char* date)
{
    // Only a player still on the roster: a removed one is not brought back.
    if (gUserIndex < 1)
        return 0;
    // The name she signed in with in this run, else (the current player
    // of the flags) the name the roster holds for the number now; not on
    // the roster under it (removed meanwhile): nothing stored, logged.
    const host::Roster roster = host::readRoster(gPlayersFiles());
    const formats::RosterEntry* player = roster.number(gUserIndex);
    if (!roster.readable()) {
        lastChange = notRead(gPlayersFiles().roster, roster.error);
    } else {
        const std::string name = !signedInName.empty() ? signedInName : player ? player->name() : std::string();
        noteChange(host::setPlayerValue(gPlayersFiles(), gUserIndex, name, kPlayerValueSize,
                                        playerValue(name.c_str(), date)),
                   false);
    }
    switch (lastChange.outcome) {
    case host::RosterOutcome::Done:
        setUserData(lastChange.value);
        return 1;
    case host::RosterOutcome::NotListed:
        return 0;
    case host::RosterOutcome::Unreadable:
        RD_sayNotRead(lastChange.file);
        return -1;
    default:
        RD_sayNotSaved(lastChange.file);
        return -1;
    }
}
