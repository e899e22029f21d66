// The launcher's player list and its changes to the players database.
#include "players.h"

#include "usersdb.h"

#include "qmxhooks.h"
#include "qmxtrace.h"

#include "formats/players.h"
#include "host/system/paths.h"

#include <algorithm>
#include <cstring>
#include <string>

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
    RD_getVariable("currentUser", key, 0);
    std::memset(gUserData, 0, sizeof gUserData);
    RD_getVariable(key, gUserData, kPlayerValueSize);
    return count;
}

// Calls visit(N, name) for each player of the open USERS.DAT, at most
// totalUsers of them, until it returns true; that player's N, or 0.
template <class Visit>
int32_t scanPlayers(Visit visit)
{
    const int32_t total = RD_getNumber("totalUsers");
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

// newUserID, or the next number no player holds when it is not above 0 or
// names a player: a damaged file must not give a new child another child's
// key.
int32_t newPlayerNumber()
{
    int32_t n = std::max(RD_getNumber("newUserID"), 1);
    char value[formats::kVariableTextSize];
    for (;; ++n) {
        RD_getVariable(formats::playerKey(n).c_str(), value, 0);
        if (isEmpty(value) || n == INT32_MAX)
            return n;
    }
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
    gOpenDB(kGlobalsSlots, kGlobalsFile);
    int32_t result = gUserIndex;
    if (mode == 0) {
        char value[formats::kVariableTextSize];
        RD_getVariable("currentUser", value, 0);
        result = gCurrentUserNumber(value);
    } else {
        RD_setVariable("currentUser", formats::playerKey(gUserIndex).c_str(), 0);
        for (const char* flag : {"preAssessment", "clubHouseFlag", "programFlag"})
            RD_setVariable(flag, "empty", 0);
    }
    RD_zRDatFile();
    return result;
}

int16_t gSetUser(const char* name)
{
    const int32_t found = findPlayer(name);
    if (found) {
        gUserIndex = found;
        const std::string key = formats::playerKey(found);
        RD_getVariable(key.c_str(), gUserData, kPlayerValueSize);
        gSetupUserFile();
        RD_setVariable("currentUser", key.c_str(), 0);
        return 1;
    }
    const int32_t total = RD_getNumber("totalUsers");
    gUserIndex = newPlayerNumber();
    gSetupUserFile();
    const std::string key = formats::playerKey(gUserIndex);
    const int32_t length = playerValue(gUserData, name, kNoBirthday);
    RD_setVariable(key.c_str(), gUserData, length);
    RD_setVariable("currentUser", key.c_str(), 0);
    RD_setNumber("newUserID", gUserIndex == INT32_MAX ? gUserIndex : gUserIndex + 1);
    RD_setNumber("totalUsers", total == INT32_MAX ? total : total + 1);
    return 0;
}

int16_t gKillUser(const char* name)
{
    const int32_t found = findPlayer(name);
    if (!found)
        return 0;
    const int32_t total = RD_getNumber("totalUsers");
    RD_removeVariable(formats::playerKey(found).c_str());
    RD_setNumber("totalUsers", total == INT32_MIN ? total : total - 1);
    gUserIndex = found;
    gSetupUserFile();
    const std::string folder = std::string(GetDataPath()) + kUsersFolder;
    // A file that is not there is passed over.
    for (const std::string& file : formats::playerFileNames(found))
        host::removeFile(folder + file);
    return 1;
}

void gSetBirthday(const char* date)
{
    openUsers();
    if (gUserIndex < 1)
        return;
    char name[kPlayerValueSize + 1] = {};
    std::memcpy(name, gUserData, kPlayerValueSize);
    char value[kPlayerValueSize];
    const int32_t length = playerValue(value, name, date);
    RD_setVariable(formats::playerKey(gUserIndex).c_str(), value, length);
    gUpdateDB();
}
