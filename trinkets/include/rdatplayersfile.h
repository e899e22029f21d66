#pragma once
// A players' file of the suite (users\USERS.DAT, users\GLOBALS.DAT) opened
// for one read, change and save in a hold of the players' lock of its
// folder (host/system/players_lock.h), the caller's when it has one: the
// folder is locked before the file is read, so what is written back is
// this program's change to the file as another program last saved it. A
// file left as it was read is not written again; a change counts as saved
// only when written under the lock and read back. Without the lock the
// file is only read. A change not saved is logged and said
// (RDatFile::alertNotSaved) once the process holds no lock any more,
// unless the caller's hold takes it.
#include <cstdint>
#include <optional>
#include <vector>

#include "host/system/players_lock.h"
#include "rdatfile.h"

namespace rdatplayersfile_detail {
// A base of its own so that the lock is taken before RDatFile reads.
struct Hold {
    explicit Hold(const char* path) : hold(std::in_place, path ? path : "", &RDatFile::alertNotSaved) {}
    std::optional<host::PlayersHold> hold;
};
} // namespace rdatplayersfile_detail

class RDatPlayersFile : private rdatplayersfile_detail::Hold, public RDatFile {
public:
    RDatPlayersFile(int32_t slots, const char* path);
    // Saves the change (saveChange) when it was not saved before.
    ~RDatPlayersFile() override;

    bool writable() const { return !readOnly; }
    bool locked() const { return hold->held(); }

    // Writes a changed file back and lets the hold go: what the save came
    // to (NotSaved for a file that could be neither read nor made). Once:
    // the records are given up (later calls give the same).
    host::PlayersSave saveChange();

private:
    std::vector<uint8_t> read_;
    std::optional<host::PlayersSave> saved_;
};
