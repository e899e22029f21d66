// USERSDB: the players database operations both programs share.
#include "usersdb.h"

#include "qmxhooks.h"
#include "wapplic.h"

#include "formats/players.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"

#include <set>
#include <string>

namespace {

// Says "WHAT PATH." once a run for each file, while the program's window
// is there to show it.
void sayOnce(std::set<std::string>& said, const char* what, const std::string& path)
{
    // One file under any of its names (the folder rule may give it two).
    const std::string key = host::paths().toHost(path).value_or(path);
    if (gWnd && !host::endingUnderway() && said.insert(key).second)
        ErrorMsg((what + path + ".").c_str());
}

} // namespace

void RD_sayNotSaved(const std::string& path)
{
    static std::set<std::string> said;
    sayOnce(said, "Unable to save ", path);
}

void RD_sayNotRead(const std::string& path)
{
    static std::set<std::string> said;
    sayOnce(said, "Unable to read ", path);
}

void RD_sayNotDeleted(const std::string& path)
{
    static std::set<std::string> said;
    sayOnce(said, "Unable to delete ", path);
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
