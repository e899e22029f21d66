#include "zntuserlist.h"

#include "formats/players.h"

#include "host/system/players_lock.h"
#include "host/system/registry.h"
#include "host/system/roster.h"

#include <algorithm>
#include <cstring>
#include <vector>

void ZNTUserList::build(const formats::VariablesFile& users)
{
    if (list_.count() > 0)
        return;
    // The suite's walk of the players: the keys "user<N>" holding a value,
    // in ascending N past the numbers of removed players, at most
    // totalUsers of them; it ends with the last key however many players
    // totalUsers claims.
    const std::vector<formats::RosterEntry> players = formats::rosterEntriesIn(
        users.capacity(), [&users](int32_t i) -> const formats::RDATA& { return users.record(i); },
        formats::rosterCount(users.valueOf(formats::kTotalUsersKey)));
    for (const formats::RosterEntry& player : players) {
        // The launcher stores the name, a zero byte and the birthday in one
        // value: the name is the text up to the zero.
        auto* user = new ZNTUser{};
        const std::string name = player.name();
        std::memcpy(user->name, name.data(), std::min(name.size(), sizeof user->name - 1));
        user->number = player.number;
        list_.append(user);
    }
    browse_.toFirst();
}

ZNTUser* ZNTUserList::entryAt(int32_t index)
{
    browse_.toFirst();
    browse_.advance(index);
    return browse_.item();
}

OMListIterator<ZNTUser> ZNTUserList::findByName(std::string_view name)
{
    OMListIterator<ZNTUser> it(list_);
    while (it.item() && std::string_view(it.item()->name) != name)
        it.next();
    return it;
}

void zntReadInstallPath(std::string& out)
{
    out.clear();
    host::HKEY key = nullptr;
    if (host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, "SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath", 0,
                           host::KEY_ALL_ACCESS, &key) != host::ERROR_SUCCESS)
        return;
    // The whole value, however long: the path is not cut at 260 bytes.
    uint32_t type = 0;
    uint32_t size = 0;
    if (host::regQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size) == host::ERROR_SUCCESS && size > 0) {
        std::vector<uint8_t> value(size);
        if (host::regQueryValueEx(key, nullptr, nullptr, &type, value.data(), &size) == host::ERROR_SUCCESS) {
            const auto end = value.begin() + std::min<size_t>(size, value.size());
            out.assign(value.begin(), std::find(value.begin(), end, uint8_t(0)));
        }
    }
    host::regCloseKey(key);
}

std::string zntUsersPath()
{
    std::string path;
    zntReadInstallPath(path);
    // No separator is added or removed: "C:\x\" gives "C:\x\/Users/", which
    // the path rules read as C:\x\Users\.
    return path + "/Users/";
}

void zntReadUserList(ZNTUserList& users, const std::string& usersPath)
{
    // The players file is only read: a missing one means no players, and
    // nothing is made in its place; one that cannot be read is logged.
    const host::PlayersFileRead file =
        host::lookAtPlayersFile(host::playersFileIn(host::playersFilesIn(usersPath).roster), formats::kRosterSlots);
    if (file.file)
        users.build(*file.file);
}

std::string zntProgressFileName(const std::string& usersPath, int32_t number)
{
    // The preschool program's record of that player (user<N>GP.DAT), the
    // case variant there that every program reads and writes.
    return host::recordFileIn(usersPath, number);
}
