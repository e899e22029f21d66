#pragma once
// What the players' lock (host/system/users_folder_lock.h) and the programs'
// players' files (host/system/players_lock.h, host/system/roster.h) share
// of a users folder: the lock file's name, the one rule that tells which
// case variant a name of the folder stands for, and the lock's test probes.
#include <string>
#include <string_view>

namespace host {

// The lock file of a users folder, which every program that changes the
// folder's players' files locks.
inline constexpr const char* kPlayersLockName = ".players.lock";

// The one rule for a file among its case variants: the file of that name in
// a users folder (a Windows path ending in a separator) is the case variant
// there that was written last, on a tie the first in byte order; with none
// there, the name as given. Every reader, stamper, writer, shower and
// deleter of a players' file or a child's file asks it, and the lock asks
// it for its mark.
std::string playerFileIn(std::string_view usersFolder, std::string_view name);

// Tests: called before each byte-range lock of a users folder is asked of
// its file system (a lock or a test for another's, of the lock file, the
// mark or a save's new file), with the file's descriptor; an errno value
// makes it fail with it (ENOLCK, as a server without a lock service
// answers), 0 lets it be asked. Null: none. Returns the probe before.
using PlayersLockProbe = int (*)(int lockFd);
PlayersLockProbe setPlayersLockProbe(PlayersLockProbe probe);
// Tests: called before each open of a lock file for writing; an errno
// value makes it fail with it (EACCES, as a mount answers whose new files
// keep no owner's write bit). Null: none. Returns the probe before.
using PlayersLockOpenProbe = int (*)();
PlayersLockOpenProbe setPlayersLockOpenProbe(PlayersLockOpenProbe probe);
// Tests: called before the lock makes a new lock file beside the old one
// or at its name (its hidden temporary); an errno value makes that fail
// with it (EACCES, as a share that vetoes dot-files answers). Null: none.
// Returns the probe before.
using PlayersLockMakeProbe = int (*)();
PlayersLockMakeProbe setPlayersLockMakeProbe(PlayersLockMakeProbe probe);
// Tests: called before the lock looks at a players' file it may mark (its
// host path); an errno value makes that look fail with it (EIO, ESTALE, as
// a failing disk or a network folder answers). Null: none. Returns the
// probe before.
using PlayersMarkProbe = int (*)(const std::string& hostPath);
PlayersMarkProbe setPlayersMarkProbe(PlayersMarkProbe probe);

} // namespace host
