#pragma once
// The plug-in's player list: one entry per player of the players file
// (USERS.DAT), in ascending order of the number N of the player's key
// "user<N>", and where the plug-in finds that file and each player's
// progress record.
#include "formats/variables_file.h"
#include "omlist.h"

#include <cstdint>
#include <string>
#include <string_view>

struct ZNTUser {
    char name[20];   // at most 19 characters kept
    int32_t number;  // N of the key "user<N>"
};

class ZNTUserList {
public:
    ZNTUserList() : browse_(list_) {}
    // The library unloads: the entries are dropped.
    ~ZNTUserList() { list_.clear(true); }
    ZNTUserList(const ZNTUserList&) = delete;
    ZNTUserList& operator=(const ZNTUserList&) = delete;

    // Builds the list from the players file; nothing happens when the list
    // already holds entries.
    void build(const formats::VariablesFile& users);

    int32_t count() const { return list_.count(); }
    // The entry at this position (browsing cursor), null past the end.
    ZNTUser* entryAt(int32_t index);
    // The first entry of this name (case counts), null when none.
    OMListIterator<ZNTUser> findByName(std::string_view name);
    OMList<ZNTUser>& list() { return list_; }

private:
    OMList<ZNTUser> list_;
    OMListIterator<ZNTUser> browse_;
};

// The install folder: the default value of
// HKEY_LOCAL_MACHINE\SOFTWARE\Quillmoor\Artlumen\InstalledPath, or empty.
void zntReadInstallPath(std::string& out);
// The users folder path: the install folder followed by "/Users/".
std::string zntUsersPath();
// The players file under the users folder path, read as it is (never made).
void zntReadUserList(ZNTUserList& users, const std::string& usersPath);
// The progress record file of the player with this number: its case
// variant in the users folder that every program reads and writes.
std::string zntProgressFileName(const std::string& usersPath, int32_t number);
