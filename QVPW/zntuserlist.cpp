#include "zntuserlist.h"

#include "formats/players.h"

#include "host/system/paths.h"
#include "host/system/registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A stored number as the C library reads a decimal text ("empty" is 0).
int32_t decimalValue(std::string_view text)
{
    const std::string copy(text);
    const long value = std::strtol(copy.c_str(), nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

void ZNTUserList::build(const formats::VariablesFile& users)
{
    if (list_.count() > 0)
        return;
    const int32_t players = decimalValue(users.valueOf("totalUsers"));

    // Each player is the next key "user<N>" holding a value, N counting up
    // from 1 past the numbers of removed players. Only numbers that some
    // record names can hold a value, so the walk goes through those in
    // ascending order; it ends with the last of them however many players
    // totalUsers claims. (Numbers are never given twice, so newUserID - 1
    // bounds them too and adds nothing to this bound.)
    const std::vector<int32_t> numbers = formats::playerKeyNumbersIn(
        users.capacity(), [&users](int32_t i) -> const formats::RDATA& { return users.record(i); });

    int32_t found = 0;
    for (int32_t n : numbers) {
        if (found >= players)
            break;
        const std::string_view value = users.valueOf(formats::playerKey(n));
        if (value == formats::kFreeVariableName)
            continue;
        // The launcher stores the name, a zero byte and the birthday in one
        // value: the name is the text up to the zero.
        auto* user = new ZNTUser{};
        const size_t length = std::min(value.size(), sizeof user->name - 1);
        std::memcpy(user->name, value.data(), length);
        user->number = n;
        list_.append(user);
        ++found;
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
    // nothing is made in its place.
    std::optional<formats::VariablesFile> file = formats::openVariablesFile(
        host::openFile, usersPath + "USERS.DAT", kUsersFileSlots, 0, formats::VariablesOpen::ReadOnly);
    if (file)
        users.build(*file);
}

std::string zntProgressFileName(const std::string& usersPath, int32_t number)
{
    std::string name = usersPath + "user" + std::to_string(number) + ".dat";
    // The preschool program's record of that player: user<N>GP.DAT.
    if (name.size() > 4 && name[name.size() - 4] == '.')
        name.replace(name.size() - 4, 4, "GP.DAT");
    return name;
}
