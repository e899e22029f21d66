#pragma once
// The players' files the creative program shares with the suite's other
// programs (users\USERS.DAT, users\GLOBALS.DAT), each opened for one read,
// change and save under the players' lock of its folder
// (host/system/players_lock.h): what it writes is its own change to the
// file as another program last saved it. A file left as it was read is not
// written again. Without the lock the file is only read, and a change is
// said as a failed save.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/system/players_lock.h"
#include "rdatfile.h"

namespace studio_detail {
struct FolderLock {
    explicit FolderLock(const char* path) : lock(std::in_place, path) {}
    std::optional<host::PlayersLock> lock;
};
} // namespace studio_detail

class PlayersDatabaseFile : private studio_detail::FolderLock, public RDatFile {
public:
    PlayersDatabaseFile(int32_t records, const char* path);
    // Written back, the lock let go, and only then a failure said: the
    // event-log line and an alert (before the program's window, its own).
    ~PlayersDatabaseFile() override;

private:
    formats::VariablesFile contents() const;
    std::vector<uint8_t> read_;
};
