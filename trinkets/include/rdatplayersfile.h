#pragma once
// A players' file of the suite (users\USERS.DAT, users\GLOBALS.DAT) opened
// for one read, change and save under the players' lock of its folder
// (host/system/players_lock.h): the folder is locked before the file is
// read, so what is written back is this program's change to the file as
// another program last saved it. A file left as it was read is not written
// again. Without the lock the file is only read, and a change counts as a
// failed save.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/system/players_lock.h"
#include "rdatfile.h"

namespace rdatplayersfile_detail {
// A base of its own so that the lock is taken before RDatFile reads.
struct FolderLock {
    explicit FolderLock(const char* path) : lock(std::in_place, path) {}
    std::optional<host::PlayersLock> lock;
};
} // namespace rdatplayersfile_detail

class RDatPlayersFile : private rdatplayersfile_detail::FolderLock, public RDatFile {
public:
    RDatPlayersFile(int32_t slots, const char* path);

    bool writable() const { return !readOnly; }
    bool locked() const { return lock->held(); }

protected:
    // Writes a changed file back and lets the lock go; false when the change
    // could not be saved. Each derived destructor calls it first and then
    // says a failure its own way, so no alert is shown while the lock holds
    // the other programs.
    bool saveChange();

private:
    std::vector<uint8_t> read_;
};
