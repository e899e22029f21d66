#pragma once
// The launcher's players: the sorted list the sign-in screen shows, and the
// changes the launcher makes to the players database (users\USERS.DAT) and
// the hand-over flags (users\GLOBALS.DAT) when a child signs in, is added,
// gets a birthday or is removed. The roster's rules are the suite's one
// module's (host/system/roster.h); what is the launcher's own is the list,
// the stored value (the name, a zero, the birthday, a zero) and how a
// failure is said.
#include "host/system/roster.h"

#include <cstdint>
#include <string>

constexpr int16_t kGameInfoVersion = 274;
constexpr int kMaxPlayers = 99;
// A listed name: at most 12 characters and the terminator.
constexpr int kPlayerNameSize = 13;
// The current player's stored value: the name, a zero, the birthday
// "MM/DD/00" (or "00/00/00"), a zero.
constexpr int kPlayerValueSize = 32;
constexpr const char* kNoBirthday = "00/00/00";

// Entry states: a saved player, and the sign-in screen's temporary entries.
enum : int16_t {
    kPlayerSaved = 0,
    kPlayerTyped = -1,
    kPlayerTypedNew = -2,
};

#pragma pack(push, 1)
struct GAME_ENTRY {
    char name[kPlayerNameSize];
    int16_t state;
    // N of the player's key "user%d".
    int16_t number;
};
#pragma pack(pop)
static_assert(sizeof(GAME_ENTRY) == 17);

struct GAME_INFO {
    int16_t version;
    int16_t count;
    int16_t current;
    GAME_ENTRY entries[kMaxPlayers];
};

// The list, from ReadDatFile until DisposeGame; null outside.
extern GAME_INFO* gGameInfo;
// The current player: its number, its record file (data path +
// "users\user<N>.dat") and its stored value.
extern int32_t gUserIndex;
extern std::string gUserFile;
extern char gUserData[kPlayerValueSize];

// Builds the list from USERS.DAT as it lies on disk (host::readRoster):
// the players in ascending byte order of their names (capitals first; a
// name before equal ones), names cut to 12 characters, at most 99. Entry i
// starts with number i and state 0. Nothing is kept open: every change
// reads the files again in its own hold of the players' lock.
void ReadDatFile();
// Frees the list; at the end of the program.
void DisposeGame();
// Mode 0: the player number of GLOBALS.DAT's currentUser (0 for none), a
// look that makes nothing. Mode 1: gUserIndex; GLOBALS.DAT's part of a
// sign-in (currentUser = the player's key, preAssessment, clubHouseFlag and
// programFlag used up) is saved by the sign-in itself, with its roster, all
// or nothing (gSetUser, gSetUserNumber).
int32_t gSetupGlobal(int32_t mode);
// The start-up reads: the folder rule (CheckDataPath), then GLOBALS.DAT's
// current player (gSetupGlobal(0)) and the list (ReadDatFile) in one hold
// of the players' lock, so that a lock held elsewhere costs one wait. The
// current player's number.
int32_t ReadPlayersAtStart();
// Why the last reads (ReadPlayersAtStart, ReadDatFile) could not read a
// players' file that is there (an errno value, logged with it), and the
// file; 0 when they read them.
int gPlayersReadError();
const std::string& gPlayersUnreadFile();
// The player of that name (case counts) signs in (result 1), or a new
// player of that name is added with no birthday and signs in (result 0):
// host::addPlayer with the hand-over of GLOBALS.DAT, saved in one hold, all
// or nothing. gUserIndex, gUserData and gUserFile then name the player;
// when the change did not come about (gPlayersChange says why) gUserIndex
// is 0.
int16_t gSetUser(const char* name);
// The player of key user<number> signs in, while that key holds the listed
// name (its first 12 characters; any name when none is given): host::signIn
// with the hand-over. 1 signed in, else 0 (gPlayersChange says why: a
// stale list is NotListed).
int16_t gSetUserNumber(int32_t number, const char* listedName = nullptr);
// What the last sign-in, addition, removal or birthday came to.
const host::RosterChange& gPlayersChange();
// Removes the player of that name: 1 when it was removed, 0 when the
// roster names no such player, -1 when the removal did not come about
// (nothing changed).
int16_t gKillUser(const char* name);
// Removes the player of key user<number> while that key holds the listed
// name (its first 12 characters; any when none is given): host::removePlayer,
// which takes the results waiting for the child and her files with her,
// all or nothing. 1 when the roster on disk no longer names the listed
// player (also when it was gone already), 0 when the removal did not come
// about (gPlayersChange says why). A file of hers that could not be
// deleted stays and is said ("Unable to delete PATH.").
int16_t gKillUserNumber(int32_t number, const char* listedName = nullptr);
// Stores the date text with the current player's name (name, a zero, the
// date, a zero; the name is cut so that the whole fits 32 bytes). 1 when
// the file holds the date; 0 without a current player, or when the roster
// no longer holds it under the name she signed in with in this run
// (nothing changed, logged, nothing said); -1 when it did not come about
// (said: a failed save as "Unable to save PATH.", a file that cannot be
// read as "Unable to read PATH.").
int16_t gSetBirthday(const char* date);
// gUserFile for gUserIndex: its studio file in the users folder, the case
// variant there (host::playerFileIn).
void gSetupUserFile();
