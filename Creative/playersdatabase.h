#pragma once
// The players' files the creative program shares with the suite's other
// programs (users\USERS.DAT, users\GLOBALS.DAT), each opened for one read,
// change and save under the players' lock of its folder (rdatplayersfile.h).
#include <cstdint>

#include "rdatplayersfile.h"

class PlayersDatabaseFile : public RDatPlayersFile {
public:
    PlayersDatabaseFile(int32_t slots, const char* path) : RDatPlayersFile(slots, path) {}
    // Written back, the lock let go, and only then a failure said: the
    // event-log line and an alert (before the program's window, its own).
    ~PlayersDatabaseFile() override;
};
