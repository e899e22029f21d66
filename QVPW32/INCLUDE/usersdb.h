#pragma once
// USERSDB: the players database, users\users.dat (the players: totalUsers,
// currentUser, newUserID and one key "user%d" per player, whose value is the
// player's name), and the file of the hand-over flags between the suite's
// programs, users\globals.dat, both below the data path. The operations
// both programs share, over the suite's roster module (host/system/roster.h);
// each program reads and writes the flags with its own gSetupGlobal.
#include "formats/players.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"

#include <cstdint>
#include <string>

constexpr const char* kUsersFile = formats::kRosterPath;
constexpr const char* kGlobalsFile = formats::kGlobalsPath;
constexpr int32_t kUsersSlots = formats::kRosterSlots;
constexpr int32_t kGlobalsSlots = formats::kGlobalsSlots;
constexpr int32_t kUserNameSize = 32;

// Says that players' data could not be saved to path: the message box
// "Unable to save PATH." over the program's window while it has one, once a
// run for each file, and not while the session ends (nobody would answer).
void RD_sayNotSaved(const std::string& path);
// Says that a players' file that is there could not be read: the message
// box "Unable to read PATH." under the same rules.
void RD_sayNotRead(const std::string& path);
// Says that a removed child's file could not be deleted: the message box
// "Unable to delete PATH." under the same rules.
void RD_sayNotDeleted(const std::string& path);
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
// The name of file f below the data path as these programs make it: data
// path + f, lower-cased (a file there is found in any case).
std::string gDBPath(const char* f);
// The players' files below the data path, for the roster's operations
// (host/system/roster.h).
host::PlayersFiles gPlayersFiles();
// The players list as users.dat below the data path holds it
// (host::readRoster); a missing file is made first (host::makeRoster).
host::Roster gReadPlayers();
// The users folder below the data path.
std::string gUsersFolder();
