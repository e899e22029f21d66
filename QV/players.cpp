// The launcher's player list and its changes to the players database.
#include "players.h"

#include "syspaths.h"
#include "usersdb.h"

#include "qmxhooks.h"
#include "qmxtrace.h"

#include "formats/players.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

GAME_INFO* gGameInfo;
int32_t gUserIndex;
std::string gUserFile;
char gUserData[kPlayerValueSize];

namespace {

constexpr const char* kUsersFolder = "users\\";

bool isEmpty(const char* value)
{
    return formats::kFreeVariableName == value;
}

// Opens USERS.DAT and reads the current player's value.
int32_t openUsers()
{
    const int32_t count = gGetDBCount();
    char key[formats::kVariableTextSize];
    RD_getVariable(formats::kCurrentUserKey, key, 0);
    std::memset(gUserData, 0, sizeof gUserData);
    RD_getVariable(key, gUserData, kPlayerValueSize);
    return count;
}

// Calls visit(N, name) for each player of the open USERS.DAT, at most
// totalUsers of them, until it returns true; that player's N, or 0.
template <class Visit>
int32_t scanPlayers(Visit visit)
{
    const int32_t total = RD_getNumber(formats::kTotalUsersKey);
    int32_t index = 1;
    for (int32_t p = 0; p < total; ++p) {
        const char* name = gGetUserName(&index);
        if (isEmpty(name))
            break;
        if (visit(index - 1, name))
            return index - 1;
    }
    return 0;
}

int32_t findPlayer(const char* name)
{
    return scanPlayers([name](int32_t, const char* player) { return std::strcmp(player, name) == 0; });
}

// The stored value: the name, a zero, the date, a zero; the name is cut so
// that the whole fits the 32-byte value. Its length.
int32_t playerValue(char (&value)[kPlayerValueSize], const char* name, const char* date)
{
    const size_t dateLength = std::min(std::strlen(date), size_t(kPlayerValueSize - 2));
    const size_t nameLength = std::min(std::strlen(name), size_t(kPlayerValueSize) - dateLength - 2);
    std::memset(value, 0, sizeof value);
    std::memcpy(value, name, nameLength);
    std::memcpy(value + nameLength + 1, date, dateLength);
    return int32_t(nameLength + dateLength + 2);
}

// Whether any file of player n lies in the users folder.
bool playerFilesPresent(int32_t n)
{
    const std::string folder = std::string(GetDataPath()) + kUsersFolder;
    for (const std::string& file : formats::playerFileNames(n))
        if (host::fileExists(folder + file))
            return true;
    return false;
}

// What gSetUser changed, so that a sign-in that could not be saved is taken
// back: the new key (0: none), the counters' values before and the values
// it set (only a value still as it set it is taken back).
struct SetUserUndo {
    int32_t newKey = 0;
    char currentUser[formats::kVariableTextSize] = {};
    char newUserID[formats::kVariableTextSize] = {};
    std::string setCurrentUser;
    std::string setNewUserID;
};
SetUserUndo undo;

void noteUndo(int32_t newKey)
{
    undo = SetUserUndo();
    undo.newKey = newKey;
    RD_getVariable(formats::kCurrentUserKey, undo.currentUser, 0);
    RD_getVariable(formats::kNewUserIdKey, undo.newUserID, 0);
}

std::string valueOf(const char* name)
{
    char value[formats::kVariableTextSize];
    RD_getVariable(name, value, 0);
    return value;
}

// The player of key user<number> of the open USERS.DAT becomes the current
// one; 0 when the file holds no such player.
int16_t setCurrent(int32_t number)
{
    if (!formats::isPlayerNumber(number))
        return 0;
    const std::string key = formats::playerKey(number);
    char value[kPlayerValueSize];
    RD_getVariable(key.c_str(), value, 0);
    if (isEmpty(value))
        return 0;
    noteUndo(0);
    gUserIndex = number;
    RD_getVariable(key.c_str(), gUserData, kPlayerValueSize);
    gSetupUserFile();
    RD_setVariable(formats::kCurrentUserKey, key.c_str(), 0);
    undo.setCurrentUser = key;
    return 1;
}

void insertSorted(GAME_INFO& list, int32_t number, const char* name)
{
    char listed[kPlayerNameSize] = {};
    std::memcpy(listed, name, std::min(std::strlen(name), size_t(kPlayerNameSize - 1)));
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

// GLOBALS.DAT's part of a sign-in: currentUser the current player's key,
// and the hand-over flags used up.
host::PlayersSave writeSignInFlags()
{
    RD_RDatFile(kGlobalsSlots, kGlobalsFile);
    RD_setVariable(formats::kCurrentUserKey, formats::playerKey(gUserIndex).c_str(), 0);
    for (const char* flag : {formats::kPreAssessmentKey, formats::kClubHouseFlagKey, formats::kProgramFlagKey})
        RD_setVariable(flag, "empty", 0);
    return gCloseDB();
}

// Results waiting in GLOBALS.DAT for player n are used up (in the caller's
// hold); false when they still wait.
bool dropResultsOf(int32_t n)
{
    const std::optional<formats::VariablesFile> globals = gReadDBFile(kGlobalsSlots, kGlobalsFile);
    if (!globals || !formats::resultsWaitFor(*globals, n))
        return true;
    RD_RDatFile(kGlobalsSlots, kGlobalsFile);
    RD_setVariable(formats::kPreAssessmentKey, "empty", 0);
    return gCloseDB() != host::PlayersSave::NotSaved;
}

} // namespace

void gSetupUserFile()
{
    gUserFile = std::string(GetDataPath()) + kUsersFolder + formats::playerKey(gUserIndex) + ".dat";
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
    openUsers();
    scanPlayers([&list](int32_t number, const char* name) {
        // Past 99 players none is listed.
        if (list.count >= kMaxPlayers)
            return true;
        insertSorted(list, number, name);
        return false;
    });
    // Each change reads the file again: none is kept open across a screen.
    gCloseDB();
}

void DisposeGame()
{
    QMXTrace("DisposeGame");
    delete gGameInfo;
    gGameInfo = nullptr;
    gCloseDB();
}

int32_t gSetupGlobal(int32_t mode)
{
    if (mode == 0) {
        RD_RDatFile(kGlobalsSlots, kGlobalsFile);
        char value[formats::kVariableTextSize];
        RD_getVariable(formats::kCurrentUserKey, value, 0);
        gCloseDB();
        return gCurrentUserNumber(value);
    }
    writeSignInFlags();
    return gUserIndex;
}

int32_t ReadPlayersAtStart()
{
    // Decided before the hold: the reads lock one folder.
    CheckDataPath(kGlobalsFile);
    const host::PlayersHold hold = gHoldPlayers();
    const int32_t current = gSetupGlobal(0);
    ReadDatFile();
    return current;
}

int16_t gSetUserNumber(int32_t number)
{
    openUsers();
    return setCurrent(number);
}

int16_t gSetUser(const char* name)
{
    // Read again: another program may have added or signed in a child.
    openUsers();
    if (const int32_t found = findPlayer(name))
        return setCurrent(found);
    gUserIndex = 0;
    const std::vector<int32_t> held = RD_playerNumbers();
    const std::optional<formats::NewPlayerNumber> chosen = formats::newPlayerNumber(
        RD_getNumber(formats::kNewUserIdKey),
        [&held](int32_t n) { return std::binary_search(held.begin(), held.end(), n); }, playerFilesPresent);
    if (!chosen) {
        host::logEvent("variables-file", std::string("full: ") + GetDataPath() + kUsersFile + " newUserID");
        return 0;
    }
    const std::string key = formats::playerKey(chosen->number);
    char value[kPlayerValueSize];
    const int32_t length = playerValue(value, name, kNoBirthday);
    noteUndo(chosen->number);
    RD_setVariable(key.c_str(), value, length);
    // No free record (a damaged file): the child is not added.
    if (RD_findVariable(key.c_str()) < 0)
        return 0;
    const int32_t total = RD_getNumber(formats::kTotalUsersKey);
    gUserIndex = chosen->number;
    std::memcpy(gUserData, value, sizeof value);
    gSetupUserFile();
    RD_setVariable(formats::kCurrentUserKey, key.c_str(), 0);
    RD_setNumber(formats::kNewUserIdKey, chosen->newUserID);
    RD_setNumber(formats::kTotalUsersKey, total == INT32_MAX ? total : total + 1);
    undo.setCurrentUser = key;
    undo.setNewUserID = valueOf(formats::kNewUserIdKey);
    return 0;
}

const char* gSaveSignIn()
{
    const char* failed = kUsersFile;
    // A sign-in counts only when its saves do: a change the files already
    // held counts only under the lock.
    if (gUserIndex > 0 && gCloseDB() != host::PlayersSave::NotSaved) {
        if (writeSignInFlags() != host::PlayersSave::NotSaved)
            return nullptr;
        failed = kGlobalsFile;
    }
    gUndoSetUser();
    return failed;
}

void gUndoSetUser()
{
    // Read again: a write-back that failed left the file as it was, and
    // another program may have changed it since. Only what gSetUser set
    // and still stands is taken back.
    openUsers();
    if (undo.newKey) {
        const std::string key = formats::playerKey(undo.newKey);
        char value[kPlayerValueSize];
        RD_getVariable(key.c_str(), value, kPlayerValueSize);
        if (RD_findVariable(key.c_str()) >= 0 && std::memcmp(value, gUserData, kPlayerValueSize) == 0) {
            RD_removeVariable(key.c_str());
            const int32_t total = RD_getNumber(formats::kTotalUsersKey);
            RD_setNumber(formats::kTotalUsersKey, total == INT32_MIN ? total : total - 1);
        }
    }
    if (!undo.setCurrentUser.empty() && valueOf(formats::kCurrentUserKey) == undo.setCurrentUser &&
        !isEmpty(undo.currentUser))
        RD_setVariable(formats::kCurrentUserKey, undo.currentUser, 0);
    if (!undo.setNewUserID.empty() && valueOf(formats::kNewUserIdKey) == undo.setNewUserID && !isEmpty(undo.newUserID))
        RD_setVariable(formats::kNewUserIdKey, undo.newUserID, 0);
    gCloseDB();
    undo = SetUserUndo();
    gUserIndex = 0;
}

int16_t gKillUser(const char* name)
{
    // The search and the removal in one hold: one wait at most.
    const host::PlayersHold hold = gHoldPlayers();
    openUsers();
    const int32_t found = findPlayer(name);
    gCloseDB();
    if (!found)
        return 0;
    return gKillUserNumber(found) ? 1 : -1;
}

int16_t gKillUserNumber(int32_t found, const char* listedName)
{
    if (!formats::isPlayerNumber(found))
        return 0;
    const std::string key = formats::playerKey(found);
    openUsers();
    char value[kPlayerValueSize + 1] = {};
    RD_getVariable(key.c_str(), value, 0);
    gCloseDB();
    // Gone already, or the number now holds another child: nothing to do.
    if (isEmpty(value) || (listedName && std::strncmp(value, listedName, kPlayerNameSize - 1) != 0))
        return 1;
    // Results waiting for the child go first: none is left for its number
    // when another child gets it.
    if (!dropResultsOf(found))
        return 0;
    openUsers();
    const int32_t total = RD_getNumber(formats::kTotalUsersKey);
    RD_removeVariable(key.c_str());
    RD_setNumber(formats::kTotalUsersKey, total == INT32_MIN ? total : total - 1);
    // A removed child signed in would get an empty record back.
    if (valueOf(formats::kCurrentUserKey) == key)
        RD_setVariable(formats::kCurrentUserKey, "0", 0);
    // The files go only once the roster on disk no longer names the child,
    // while the file is still held: its number cannot go to a new child
    // before they are gone.
    const bool removed = gCloseDB() == host::PlayersSave::Saved;
    if (removed) {
        gUserIndex = found;
        gSetupUserFile();
        const std::string folder = std::string(GetDataPath()) + kUsersFolder;
        // A file that is not there is passed over.
        for (const std::string& name : formats::playerFileNames(found))
            host::removeFile(folder + name);
    }
    return removed ? 1 : 0;
}

int16_t gSetBirthday(const char* date)
{
    openUsers();
    // Only a player still on the roster: a removed one is not brought back.
    const std::string key = formats::playerKey(gUserIndex);
    if (gUserIndex < 1 || RD_findVariable(key.c_str()) < 0) {
        gCloseDB();
        return 0;
    }
    char name[kPlayerValueSize + 1] = {};
    RD_getVariable(key.c_str(), name, kPlayerValueSize);
    char value[kPlayerValueSize];
    const int32_t length = playerValue(value, name, date);
    RD_setVariable(key.c_str(), value, length);
    return gCloseDB() != host::PlayersSave::NotSaved ? 1 : -1;
}
