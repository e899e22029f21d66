// USERSDB: the players database operations both programs share.
#include "usersdb.h"

#include "qmxhooks.h"

#include "formats/players.h"
#include "host/system/eventlog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

char gUserName[kUserNameSize];

namespace {

// The number of players, as totalUsers gives it.
int32_t totalUsers;
// The value gGetUserName returns.
char userText[formats::kVariableTextSize];

} // namespace

int32_t gGetDBCount()
{
    gCloseDB();
    host::makeRoster(gPlayersFiles());
    RD_RDatFile(kUsersSlots, kUsersFile);
    totalUsers = RD_getNumber(formats::kTotalUsersKey);
    char value[formats::kVariableTextSize];
    RD_getVariable(formats::kCurrentUserKey, value, 0);
    RD_getVariable(value, gUserName, 0);
    return totalUsers;
}

const char* gGetUserName(int32_t* userIndex)
{
    const std::vector<formats::RosterEntry> players = RD_players();
    if (const formats::RosterEntry* player = formats::nextRosterEntry(players, *userIndex)) {
        std::snprintf(userText, sizeof userText, "%s", player->name().c_str());
        return userText;
    }
    std::memcpy(userText, "empty", 6);
    return userText;
}

host::PlayersSave gUpdateDB()
{
    return RD_writeBack();
}

host::PlayersSave gCloseDB()
{
    return RD_zRDatFile();
}

host::PlayersHold gHoldPlayers()
{
    return host::PlayersHold(gDBPath(kUsersFile), RD_sayNotSaved);
}

int32_t gCurrentUserNumber(const char* value)
{
    if (formats::isRefusedCurrentUser(value))
        host::logEvent("current-user-refused", std::string("\"") + value + "\"");
    return formats::currentUserNumber(value);
}

std::string gDBPath(const char* f)
{
    std::string path = std::string(GetDataPath()) + f;
    for (char& c : path)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return path;
}

host::PlayersFiles gPlayersFiles()
{
    return {gDBPath(kUsersFile), gDBPath(kGlobalsFile)};
}

host::Roster gReadPlayers()
{
    host::Roster roster = host::readRoster(gPlayersFiles());
    if (roster.state != host::PlayersFileState::Missing)
        return roster;
    host::makeRoster(gPlayersFiles());
    return host::readRoster(gPlayersFiles());
}

std::string gUsersFolder()
{
    return std::string(GetDataPath()) + formats::kPlayersFolder;
}

std::optional<formats::VariablesFile> gReadDBFile(int32_t slots, const char* f)
{
    return host::readPlayersFile(gDBPath(f), slots);
}
