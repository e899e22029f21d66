#pragma once
// The launcher's players: the sorted list the sign-in screen shows, and the
// changes the launcher makes to the players database (users\USERS.DAT) and
// the hand-over flags (users\GLOBALS.DAT) when a child signs in, is added,
// gets a birthday or is removed. The files are those of the shared users
// database (usersdb.h); the list and these operations are the launcher's.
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

// Builds the list from USERS.DAT: the players in ascending byte order of
// their names (capitals first; a name before equal ones), names cut to 12
// characters, at most 99. Entry i starts with number i and state 0. The
// file is closed again: every change below reads it again under the
// players' lock (host/system/players_lock.h), so that what another program
// saved meanwhile stays.
void ReadDatFile();
// Frees the list and closes any open file; at the end of the program.
void DisposeGame();
// Mode 0: the player number of GLOBALS.DAT's currentUser (0 for none).
// Mode 1: currentUser = the current player's key and preAssessment,
// clubHouseFlag and programFlag used up ("empty"); the result is gUserIndex.
// The file is written back and closed either way.
int32_t gSetupGlobal(int32_t mode);
// The start-up reads: the folder rule (CheckDataPath), then GLOBALS.DAT's
// current player (gSetupGlobal(0)) and the list (ReadDatFile) in one hold
// of the players' lock, so that a lock held elsewhere costs one wait. The
// current player's number.
int32_t ReadPlayersAtStart();
// USERS.DAT is opened (read again) and the player of that name (case
// counts) becomes the current one (result 1, as gSetUserNumber), or a new
// player of that name is added and becomes the current one (result 0): its number by
// formats::newPlayerNumber, no birthday, newUserID as that rule says and
// totalUsers one more. When no number or no record is free the player is
// not added and gUserIndex is 0 (result 0). The file stays open, the lock
// held: the caller writes it back (gUpdateDB) and closes it at once.
int16_t gSetUser(const char* name);
// USERS.DAT is opened (read again) and the player of key user<number>
// becomes the current one: gUserIndex, gUserData, gUserFile, currentUser.
// 0 (nothing changed) when no such player. Open as after gSetUser.
int16_t gSetUserNumber(int32_t number);
// Saves the sign-in gSetUser or gSetUserNumber made (the file left open):
// USERS.DAT, then GLOBALS.DAT (gSetupGlobal(1)). A save counts by what the
// players' files' owner says of it (host/system/players_lock.h): written
// and read back, or, under the lock, already held by the file; under a
// lock held elsewhere no sign-in counts, the current player's included.
// When either does not count the sign-in is taken back (gUndoSetUser) and
// no player is current. Null when saved, else the file (kUsersFile,
// kGlobalsFile) that did not hold. The caller takes the sign-in and its
// save in one hold (gHoldPlayers) and says the failure once, its own way.
const char* gSaveSignIn();
// Takes the last gSetUser back in USERS.DAT (read again from disk): the key
// it added (and totalUsers one less), and currentUser and newUserID as they
// were when they still hold what it set; written back and closed; no
// current player.
void gUndoSetUser();
// Removes the player of that name from USERS.DAT (read again, written and
// closed; gKillUserNumber): 1 when it was removed, 0 when the roster names
// no such player, -1 when the removal was not saved (nothing changed).
int16_t gKillUser(const char* name);
// Removes the player of key user<number> (when listedName is given, only
// while the key still holds that listed name) from USERS.DAT, read again
// and written back in the caller's hold; a removed current player leaves
// currentUser "0". Results waiting in GLOBALS.DAT for it
// (formats::resultsWaitFor) are used up first, so that none waits for its
// number when another child gets it. Its files in the users folder
// (formats::playerFileNames) are deleted only once the roster is saved
// without the key. 1 when the roster on disk no longer names it (also when
// it was gone already), 0 when a save did not hold: nothing is deleted.
int16_t gKillUserNumber(int32_t number, const char* listedName = nullptr);
// Stores the date text with the current player's name (name, a zero, the
// date, a zero; the name is cut so that the whole fits 32 bytes), opening
// USERS.DAT first and writing it back and closing it after. 1 when the
// file holds the date; 0 without a current player, or when the roster no
// longer holds it (nothing changed); -1 when the save did not hold (said
// by the hold).
int16_t gSetBirthday(const char* date);
// gUserFile for gUserIndex.
void gSetupUserFile();
