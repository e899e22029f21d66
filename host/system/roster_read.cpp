// The roster's reading side: the list of players and the file of a child
// among its case variants. Read only, so the plug-in carries it too.
#include "host/system/roster.h"

#include "host/system/paths.h"

#include <sys/stat.h>

#include <utility>

namespace host {

namespace {

// When an entry of a folder was last written, in nanoseconds; -1 when it
// cannot be asked.
int64_t writtenAt(const std::string& winPath)
{
    const std::optional<std::string> hostPath = paths().toHost(winPath);
    struct stat st {};
    if (!hostPath || ::stat(hostPath->c_str(), &st) != 0)
        return -1;
    // Widened to 64 bits before the multiplication, so two writes within one second still compare
    // by their nanoseconds: 2 s and 5 ns give 2000000005.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

PlayersFiles playersFilesIn(std::string_view usersFolder)
{
    const std::string folder(usersFolder);
    return {folder + formats::kRosterName, folder + formats::kGlobalsName};
}

std::string playersFolderOf(std::string_view playersFilePath)
{
    return formats::playersFileBeside(playersFilePath, "");
}

// The pointer leads into `players`: it lasts only while this Roster lives and its list is
// unchanged. named() and current() hand out the same kind.
const formats::RosterEntry* Roster::number(int32_t n) const
{
    for (const formats::RosterEntry& player : players)
        if (player.number == n)
            return &player;
    return nullptr;
}

const formats::RosterEntry* Roster::named(std::string_view name) const
{
    for (const formats::RosterEntry& player : players)
        if (player.name() == name)
            return &player;
    return nullptr;
}

const formats::RosterEntry* Roster::current() const
{
    return number(formats::currentUserNumber(currentUser));
}

std::optional<std::string> Roster::keyValue(int32_t n) const
{
    const int32_t at = file ? file->scanVariable(formats::playerKey(n)) : -1;
    // A key that is there but holds the free name counts as holding nothing, the same as a key not
    // found or a roster without a file.
    if (at < 0 || formats::recordValue(file->record(at)) == formats::kFreeVariableName)
        return std::nullopt;
    return formats::storedValue(file->record(at));
}

std::string playersFileIn(std::string_view path)
{
    const std::string folder = playersFolderOf(path);
    // The folder keeps its separator, so what follows its length is the bare name.
    return playerFileIn(folder, path.substr(folder.size()));
}

bool inUsersFolder(std::string_view path)
{
    const size_t name = path.find_last_of("\\/");
    // Without a separator there is no folder to judge; with the only one at index 0 the folder has
    // no name, and name - 1 below would wrap.
    if (name == std::string_view::npos || name == 0)
        return false;
    // A colon ends the search too, so "C:users\X" has the folder "users". For
    // "C:\GAME\Users\USERS.DAT", name is 13 and folder 7, so the five characters from 8 are
    // compared.
    const size_t folder = path.find_last_of("\\/:", name - 1);
    const size_t from = folder == std::string_view::npos ? 0 : folder + 1;
    // kPlayersFolder without its separator.
    const std::string_view users(formats::kPlayersFolder);
    return equalsNoCase(path.substr(from, name - from), users.substr(0, users.size() - 1));
}

bool isPlayersFilePath(std::string_view path)
{
    const std::string_view name = path.substr(playersFolderOf(path).size());
    return inUsersFolder(path) && (equalsNoCase(name, formats::kRosterName) || equalsNoCase(name, formats::kGlobalsName));
}

std::string fileOpenedAs(std::string_view path)
{
    return inUsersFolder(path) ? playersFileIn(path) : std::string(path);
}

Roster readRoster(const PlayersFiles& files)
{
    PlayersFileRead read = lookAtPlayersFile(playersFileIn(files.roster), formats::kRosterSlots);
    Roster roster;
    roster.state = read.state;
    roster.error = read.error;
    // State and error are already set, so the caller can tell a missing roster from an unreadable
    // one; the list stays empty and currentUser "empty".
    if (!read.file)
        return roster;
    const formats::VariablesFile& file = *read.file;
    roster.totalUsers = formats::rosterCount(file.valueOf(formats::kTotalUsersKey));
    roster.players = formats::rosterEntriesIn(
        file.capacity(), [&file](int32_t i) -> const formats::RDATA& { return file.record(i); }, roster.totalUsers);
    roster.currentUser = std::string(file.valueOf(formats::kCurrentUserKey));
    // Moved last: `file` refers to what read.file holds, so the count, the players and currentUser
    // must be taken before this.
    roster.file = std::move(read.file);
    return roster;
}

bool listedAs(std::string_view stored, std::string_view listed, std::size_t cut)
{
    // With a cut of 8, "Christopher" matches a listed "Christop", but a listed "Chris" does not: a
    // shorter name is no match by its beginning alone.
    return stored.substr(0, cut) == listed.substr(0, cut);
}

std::optional<std::string> hostPathInFolder(std::string_view path)
{
    const std::string folder = playersFolderOf(path);
    const std::string_view name = path.substr(folder.size());
    if (folder.empty() || name.empty())
        return std::nullopt;
    // Only the folder goes through the path rules; the name is appended as spelled, so the caller
    // passes one already picked among its case variants.
    const std::optional<std::string> hostFolder = paths().toHost(folder);
    if (!hostFolder)
        return std::nullopt;
    return *hostFolder + "/" + std::string(name);
}

std::string playerFileIn(std::string_view usersFolder, std::string_view name)
{
    const std::string folder(usersFolder);
    std::string chosen;
    int64_t newest = 0;
    // In byte order: a later variant wins only when written later.
    for (const std::string& entry : listDirectory(folder)) {
        if (!equalsNoCase(entry, name))
            continue;
        const int64_t written = writtenAt(folder + entry);
        // The first variant is taken even when its time is -1. With USERS.DAT and Users.dat both
        // written at 100, USERS.DAT stays; a users.dat written at 105 then replaces it.
        if (chosen.empty() || written > newest) {
            chosen = entry;
            newest = written;
        }
    }
    // With no variant there, the caller's spelling is the name a new file gets.
    return folder + (chosen.empty() ? std::string(name) : chosen);
}

std::string recordFileIn(std::string_view usersFolder, int32_t n, std::string_view newName)
{
    // The spelling given matters only while the folder holds no variant of the record, since the
    // match ignores case.
    return playerFileIn(usersFolder, newName.empty() ? formats::playerRecordName(n) : std::string(newName));
}

std::string recordFileBeside(std::string_view playersFilePath, int32_t n)
{
    return recordFileIn(playersFolderOf(playersFilePath), n);
}

} // namespace host
