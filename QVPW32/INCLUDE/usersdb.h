#pragma once
// USERSDB: the players database, users\users.dat (the players: totalUsers,
// currentUser, newUserID and one key "user%d" per player, whose value is the
// player's name), and the file of the hand-over flags between the suite's
// programs, users\globals.dat, both below the data path. The operations
// both programs share; each program reads and writes the flags with its own
// gSetupGlobal.
#include "rdfile.h"

#include "formats/players.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"

#include <cstdint>
#include <optional>
#include <string>

constexpr const char* kUsersFile = formats::kRosterPath;
constexpr const char* kGlobalsFile = formats::kGlobalsPath;
constexpr int32_t kUsersSlots = formats::kRosterSlots;
constexpr int32_t kGlobalsSlots = formats::kGlobalsSlots;
constexpr int32_t kUserNameSize = 32;

// The current player's name as gGetDBCount read it.
extern char gUserName[kUserNameSize];

// Opens users.dat (writing back the file open before) and keeps it open;
// the number of players. A new file is made as the roster module makes one
// (host::makeRoster: currentUser "0", totalUsers "0", newUserID "1");
// otherwise gUserName = the value of the key currentUser names.
int32_t gGetDBCount();
// The name of the next player at or after number userIndex of the open
// users.dat, with userIndex moved past that player's number. Only the
// player keys the file holds are walked, in ascending order, so the walk
// ends however many players totalUsers claims: past the last player the
// result is "empty" and userIndex stays. A key outside 1-999
// (formats::isPlayerNumber) is passed over.
const char* gGetUserName(int32_t* userIndex);
// Writes the open file back without releasing it; what the save came to
// (RD_writeBack).
host::PlayersSave gUpdateDB();
// Writes the open file back and releases it; what the save came to.
host::PlayersSave gCloseDB();
// One change of the players' files below the data path: one hold of the
// players' lock (host/system/players_lock.h) for its reads and saves, the
// failed saves said by RD_sayNotSaved once it is let go, unless the caller
// takes them (host::PlayersHold::takeFailures) to say the change's failure
// its own way. For one read, change and save; never across a screen or a
// message box.
host::PlayersHold gHoldPlayers();
// The player number of a currentUser value (formats::currentUserNumber:
// "user3" is 3; "0" and "empty" are 0). A value that names no player is
// logged ("current-user-refused \"VALUE\"") and gives 0.
int32_t gCurrentUserNumber(const char* value);
// The name of file f below the data path as the open file has it: data
// path + f, lower-cased.
std::string gDBPath(const char* f);
// The players' files below the data path, for the roster's operations
// (host/system/roster.h).
host::PlayersFiles gPlayersFiles();
// The players list as users.dat below the data path holds it
// (host::readRoster); a missing file is made first (host::makeRoster).
host::Roster gReadPlayers();
// The users folder below the data path.
std::string gUsersFolder();
// The file f below the data path as it lies on disk now, read only (nothing
// when it cannot be read): a look that needs no hold.
std::optional<formats::VariablesFile> gReadDBFile(int32_t slots, const char* f);
