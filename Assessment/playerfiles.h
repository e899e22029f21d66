#pragma once
// The players' files the pre-assessment shares with the suite's other
// programs: the roster of the family's players (below), and the results
// file GLOBALS.DAT (100 records) under users\ of the install folder, or of
// the current folder when the install folder's file cannot take the
// results. One results file is open at a time, from begin to end (one
// step, no screen between). Every read, change and save of either file
// is made in a hold of the players' lock of its folder
// (host/system/players_lock.h): the file is read again and only this
// program's change is written, through host/'s safe save, counting only
// when it reads back; a lock not had is said as a failed save.
#include <cstdint>
#include <optional>
#include <string>

#include "host/system/roster.h"

// Opens the results file and empties "act1" to "act9"; nothing when the
// roster is there but cannot be read (said): results without a child go
// nowhere, and none waiting for a child is touched. "preAssessment"
// is written "empty": the levels wait for no child until the
// confirmation's first button says whose they are. An install-folder file
// that does not take a key, or can only be read, gives way to
// users\GLOBALS.DAT of the current folder (the install path is read again
// on its next request); one that is there but cannot be read is said first
// (the alert "Unable to read FILE"). The file stays open and is remembered
// for the finish.
void beginResults();
// "act%d" of the activity := the level as decimal text; nothing without
// begin.
void recordResult(int32_t activity, int32_t level);
// Closes the results file, which writes it back, and reads the file again:
// a recording that is not there whole (a file with no free record for a
// key, a write-back that failed) is said on screen once a run, as a
// variables file that cannot be saved is, and is not kept. Nothing without
// begin.
void endResults();
// Whether the last recording of this run is in its file as recorded; false
// before any.
bool resultsKept();
// The recording is over: "preAssessment" := "empty" in the file begin used
// in this run; without a recording in this run, in the install folder's
// file when it holds "act1", else in the current folder's. Nothing when
// the roster cannot be read.
void finishAssessment();
// The confirmation's first button: the recording of this run, when its
// file holds it whole and the roster on disk still names its child
// (roster::holdsChoice, checked under the same lock), is marked as waiting
// for the product program by the roster module (host::keepResults: the
// mark, the child's key, roster::child, and the stamp of the child's
// record in the results file's folder), in one save that counts only when
// written and read back (host/system/players_lock.h). False when there is
// none to keep, the roster names another child, the child's record cannot
// be read (said) or the mark is not saved (a failed save is logged, and
// left to the caller to say); the recording then stays undecided, for
// finishResultsNotKept.
bool keepResults();
// The last keepResults found the recording's child no longer on the roster
// (removed while she played: logged, nothing kept, nothing to tell her).
bool resultsChildGone();
// The product program that was to take the kept results did not start:
// they are finished again, so that they wait for no other child. True when
// there were such results.
bool withdrawKeptResults();
// Every other way out: a recording of this run that was neither kept nor
// finished is finished, so that it never waits for another child.
void finishResultsNotKept();
// The confirmation's first button: keepResults, else finishResultsNotKept,
// their failed saves left to the caller to say once (the end of the
// recording said its own already). False when the results were not kept.
bool keepOrFinishResults();

// Closes any open file (it is written back) and forgets the remembered one
// and the roster's choice of this run (tests).
void resetPlayerFiles();

// The family's players as the pre-assessment sees them: the roster
// USERS.DAT in "Users\" of the current folder, read at open and after each
// change. Every change is the roster module's (host/system/roster.h), made
// to the file as it lies on disk under the players' lock, so that a child
// another program added or signed in meanwhile stays. Nothing is written
// at close. Players are named and numbered by the suite's one rule, and
// removed with the files the launcher removes with them. A roster that is
// there but cannot be read lists nobody and takes no change; it is said
// (the alert "Unable to read USERS\USERS.DAT", once a run) and logged.

namespace roster {

// The program's users folder, below the current folder.
inline constexpr const char* kFolder = "Users\\";

// The players' files of that folder, as the roster module names them.
host::PlayersFiles files();

struct Player {
    std::string name;
    int32_t number = 0;
};

// Reads the roster (made when missing) and "totalUsers" into the player
// count, which it returns.
int32_t open();
// Forgets the roster read; writes nothing.
void close();
bool isOpen();
int32_t playerCount();

// The scan: the next player from the scan position on, passing over keys
// that hold no player. It ends after the highest player key of the roster
// (or 999), whatever count the file claims.
void setScanPosition(int32_t position);
std::optional<Player> nextPlayer();

enum class Added { selected, added, refused };
struct AddResult {
    Added what = Added::refused;
    int32_t number = 0;
};
// A player of exactly that name becomes the current player; else a new
// player is numbered, stored and made current, in the roster as read again
// under the lock; it is written and read again, so that the choice is on
// disk before any results exist. Refused (nothing changed) when no roster
// is open, it has no free record or number, or the write does not hold
// (said on screen as a failed save of the roster, once; another program
// holding the lock past the wait counts so, after one wait); the roster
// then reads as the file holds it.
AddResult addOrSelect(const std::string& name);
// Makes player N current when the roster on disk holds it, written as
// above.
bool selectNumber(int32_t number);
// Notes the child the roster on disk names as current when the program
// starts (none: "0", a key that holds no player).
void noteStartingChild();
// The key of the child the results of this run are for: the one last
// chosen in this run, else the starting child; "" when none.
std::string child();
// Whether results may be handed on for that child: no choice of this run
// was refused, there is a child, and the roster on disk names it as its
// current player and holds it, under the name it had in this run.
bool holdsChoice();
// Whether the roster on disk still holds this run's child (her number and
// name; true with none); when not, logged as a save of notSaved for her
// not made.
bool childListed(const std::string& notSaved);
// Forgets the choices of this run (tests).
void forgetChoice();
// Removes the first player of exactly that name, with its results and
// files. False when none is found or the removal was not saved.
bool removePlayer(const std::string& name);
// Removes player N, in one hold of the lock (host::removePlayer): it leaves
// the roster (a current player leaves currentUser "0"), then the results
// waiting for it in the GLOBALS.DAT beside the roster are used up, so that
// none waits for its number when another child gets it (when that save
// fails the roster is put back), and its files are deleted once both are
// saved; a file that cannot be deleted stays and is said ("Unable to
// delete FILE"). True when the roster on disk does not name it (also when
// it was gone already); false, with nothing deleted, when a save did not
// hold (said as a failed save).
bool removeNumber(int32_t number);

} // namespace roster
