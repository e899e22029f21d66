#pragma once
// One writer at a time for the players' files of an install (USERS.DAT,
// GLOBALS.DAT): an advisory lock on the users folder that holds them, taken
// for one read, change and safe save of a file and let go at once, never
// across a screen or a dialog. Every program of the suite that changes
// those files takes it, so that each change is made to the file as the
// last writer left it. Locking the folder itself adds no file to it.
//
// The lock is the process's own: a second PlayersLock on the same folder
// while one is held (the roster and the results in one step) shares it.
#include <chrono>
#include <string_view>

namespace host {

class PlayersLock {
public:
    // Locks the folder that holds the file of this Windows path
    // (host/system/paths.h), waiting for another program's lock at most
    // playersLockWait(). A folder that is not there needs no lock (the
    // file cannot be written either), and one whose file system keeps no
    // locks goes without.
    explicit PlayersLock(std::string_view fileWinPath);
    ~PlayersLock();
    PlayersLock(const PlayersLock&) = delete;
    PlayersLock& operator=(const PlayersLock&) = delete;

    // False when another program held it for the whole wait, or the folder
    // could not be opened: the caller then changes nothing and says it as a
    // failed save of the file.
    bool held() const { return held_; }

private:
    bool held_ = false;
    int slot_ = -1;
};

// How long a lock waits for another program's (5 seconds; tests shorten
// it). Returns the wait before.
std::chrono::milliseconds setPlayersLockWait(std::chrono::milliseconds wait);

} // namespace host
