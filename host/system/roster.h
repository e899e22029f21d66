#pragma once
// The roster's operations, written once for every program of the suite (the
// launcher, the preschool program, the pre-assessment, the creative program,
// the plug-in and qvusers): the list of players as USERS.DAT holds it, a
// new child added and numbered, a child signed in, a child removed with her
// results and files, the pre-assessment's waiting results used or dropped,
// and the file that holds a child's record or studio file. What each
// program stores with a child (the launcher's name and birthday, the
// pre-assessment's name) and how it says a failure stay its own; the file
// formats and keys are formats/players.h's, the lock and the hold
// host/system/players_lock.h's.
//
// A change is made in one hold of the players' lock, to the files as they
// lie on disk, and is all or nothing: when one of its saves does not count,
// what it saved before is put back and nothing else is done. A players'
// file that is there but cannot be read, or a users folder that cannot be
// searched or listed, stops it before anything is written or used up.
//
// Which file a name means does not depend on how the caller spells it: in
// a users folder, every name (USERS.DAT, GLOBALS.DAT, a child's record)
// stands for the one case variant playerFileIn picks.
#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/system/players_lock.h"
#include "host/system/users_folder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The players' files of one users folder, as a program names them (Windows
// paths; each program keeps its own spelling for a file it makes).
struct PlayersFiles {
    std::string roster;   // USERS.DAT
    std::string globals;  // GLOBALS.DAT
};
// Those of a users folder (a Windows path ending in a separator), by the
// suite's names.
PlayersFiles playersFilesIn(std::string_view usersFolder);
// The folder of a players' file: its path up to the last separator.
std::string playersFolderOf(std::string_view playersFilePath);
// The file a path of the users folder stands for, by the one rule of its
// folder's names (playerFileIn of its folder and name).
std::string playersFileIn(std::string_view path);
// The file a Windows path stands for where a file is opened (the one
// reader, lookAtFile, and the safe save): in a users folder (a folder
// named "users", in any case) playersFileIn, so that no caller's spelling
// picks another case variant; elsewhere the path as given.
std::string fileOpenedAs(std::string_view path);
// Whether a Windows path lies in a users folder (a folder named "users", in
// any case), and whether it names a players' file there (USERS.DAT or
// GLOBALS.DAT, in any case).
bool inUsersFolder(std::string_view path);
bool isPlayersFilePath(std::string_view path);

// The family's players as USERS.DAT holds them now (a look: no lock, and
// nothing is made).
struct Roster {
    PlayersFileState state = PlayersFileState::Missing;
    int error = 0;
    // In ascending number, at most totalUsers of them (formats::rosterEntriesIn).
    std::vector<formats::RosterEntry> players;
    // totalUsers (formats::rosterCount).
    int32_t totalUsers = 0;
    // The currentUser value ("empty" when none).
    std::string currentUser = std::string(formats::kFreeVariableName);

    bool readable() const { return state != PlayersFileState::Unreadable; }
    // The player of that number, or null.
    const formats::RosterEntry* number(int32_t n) const;
    // The first player whose name is exactly that (case counts), or null.
    const formats::RosterEntry* named(std::string_view name) const;
    // The player currentUser names, or null.
    const formats::RosterEntry* current() const;
    // The stored value of key user<N> whatever totalUsers says (a key the
    // walk passes over included); nothing when the key holds none.
    std::optional<std::string> keyValue(int32_t n) const;

    // The file as read.
    std::optional<formats::VariablesFile> file;
};
Roster readRoster(const PlayersFiles& files);

// Whether a listed name still stands for the name the roster holds: equal
// in their first `cut` characters (a list keeps names cut to its width).
bool listedAs(std::string_view stored, std::string_view listed, std::size_t cut);

// The host path of a file of a users folder (a Windows path) as it lies in
// its folder: the folder by the path rules, a link at the file's name not
// followed, so that one the rules refuse (a link out of the drive's folder,
// a loop) is still found there. Nothing when the folder has no host path.
std::optional<std::string> hostPathInFolder(std::string_view path);

// The child a program plays for: her number, and her name as the roster
// held it when the program took her (its first `cut` characters count, as
// the program keeps it).
struct RosterChild {
    int32_t number = 0;
    std::string name;
    std::size_t cut = std::string::npos;
};

// What a save of a child's file came to.
enum class ChildSave {
    Saved,
    // Not on disk (the lock not had, the roster unreadable, the write
    // failed): said by the program, as any failed save.
    NotSaved,
    // The roster beside the file no longer holds her (removed, or her
    // number another child's; a roster lost tells nothing, and her file is
    // saved): nothing saved, and logged
    // ("variables-file not saved: PATH: user<N> is not on the roster");
    // nothing is said to the child, who can do nothing about it.
    NotOnRoster,
};

// Saves a file of a child (a Windows path in a users folder: her record,
// her studio file, a picture) whole through the safe save, in one hold of
// the players' lock of its folder, only while the roster beside it, read
// in that hold, still holds her: her files, once removed, stay removed.
ChildSave saveChildFile(std::string_view path, const RosterChild& child, const void* data, std::size_t size);
// Whether the roster beside a child's file holds her now (a look, for a
// save that finds her file gone; a roster that cannot be read tells
// nothing: true): when not, logged as saveChildFile logs it, naming
// notSaved (else the path).
bool childOnRoster(std::string_view path, const RosterChild& child, std::string_view notSaved = {});

// How a change of the roster came out.
enum class RosterOutcome {
    // Saved (or, under the lock, the files held it already).
    Done,
    // A players' file is there but could not be read: nothing was changed.
    Unreadable,
    // A save did not count (the lock not had, the write failed or did not
    // read back): nothing was changed.
    NotSaved,
    // A save did not count and what the change saved before it could not
    // be put back: the files hold the change's first part (the roster), as
    // a kill between its saves leaves them.
    NotPutBack,
    // A new child: no number or record is free.
    NoNumber,
    // The number no longer holds the listed child (a stale list): nothing
    // was changed.
    NotListed,
};

struct RosterChange {
    RosterOutcome outcome = RosterOutcome::NotSaved;
    // The child signed in, added or removed.
    int32_t number = 0;
    // A new child was added.
    bool added = false;
    // The child's stored value as saved (signed in, added or given one).
    std::string value;
    // The players' file that could not be read or saved, and why it could
    // not be read.
    std::string file;
    int error = 0;
    // A removal that counts: the child's files that could not be deleted
    // (each logged), and why the first could not.
    std::vector<std::string> notDeleted;
    int notDeletedError = 0;

    bool done() const { return outcome == RosterOutcome::Done; }
};

// What a sign-in writes beside USERS.DAT's currentUser.
enum class HandOver {
    None,
    // The launcher's: GLOBALS.DAT's currentUser, and the hand-over flags
    // (preAssessment, clubHouseFlag, programFlag) used up.
    Globals,
};

// A roster that is missing is made, with the keys of a new one (currentUser
// "0", totalUsers "0", newUserID "1"); one without totalUsers gets them.
// The one way every program makes a roster. Done when the roster holds
// them (also when it did already).
RosterChange makeRoster(const PlayersFiles& files);

// The player of exactly that name signs in (as signIn), or, when the roster
// has none, a new child is added with that stored value (the name, or the
// launcher's name, zero and birthday) and signs in: her number by
// formats::newPlayerNumber, free only when no key holds it and none of its
// files (any case) nor results waiting for it are there; newUserID as that
// rule says, totalUsers one more. A roster that is missing is made;
// GLOBALS.DAT is read for the waiting results in every case.
RosterChange addPlayer(const PlayersFiles& files, std::string_view name, std::string_view value, HandOver handOver);

// Player N signs in (currentUser "user<N>"), while its key still holds the
// listed name (listedAs with `cut`); else NotListed.
RosterChange signIn(const PlayersFiles& files, int32_t number, std::string_view listedName, std::size_t cut,
                    HandOver handOver);

// Player N leaves the roster while its key still holds the listed name
// (else NotListed, nothing done): the roster without it (a current player
// leaves currentUser "0", totalUsers one less), then the results waiting for
// it in GLOBALS.DAT used up, so that none waits for its number; when that
// save fails the roster is put back. Once both count, every case variant
// of its files (formats::playerFileNames) is deleted; one that cannot be
// deleted stays, logged ("variables-file not deleted: PATH: REASON") and
// named in notDeleted for the caller to say (the removal is Done: while a
// file of hers is there her number goes to nobody). Unreadable, with
// nothing done, when either file is there but cannot be read.
RosterChange removePlayer(const PlayersFiles& files, int32_t number, std::string_view listedName, std::size_t cut);

// Sets a player's stored value (the launcher's birthday) while its key
// still holds the listed name.
RosterChange setPlayerValue(const PlayersFiles& files, int32_t number, std::string_view listedName,
                            std::size_t cut, std::string_view value);

// What the sign-in of a child made of the pre-assessment's waiting results.
enum class ResultsTaken {
    // None wait, or they are for another child (left for that child).
    None,
    // For this child and the record they were made for: used (the flag
    // emptied); the levels are in `globals`.
    Used,
    // For this child, whose record changed since: dropped, to be said.
    Stale,
    // For this child, with no stamp or a damaged one: dropped, to be said.
    Unstamped,
    // For a child no longer current, or none: dropped unsaid.
    Dropped,
    // The flag could not be emptied (lock, write), or the record they go
    // into not saved: nothing used.
    NotSaved,
    // The record they go into not saved, and the flag, emptied first, could
    // not be put back: the results are lost unused (GLOBALS.DAT in `file`).
    NotPutBack,
    // A players' file is there but could not be read: nothing used.
    Unreadable,
};

// The record the results go into, given their levels (GLOBALS.DAT as read):
// changed and saved by the caller; true when its save counts.
using UseResults = std::function<bool(const formats::VariablesFile& globals)>;

struct WaitingResults {
    ResultsTaken taken = ResultsTaken::None;
    // Why they were dropped (for the log).
    std::string why;
    // GLOBALS.DAT as read in the hold: the levels of used results.
    std::optional<formats::VariablesFile> globals;
    // The file that could not be read or saved, and why it could not be read.
    std::string file;
    int error = 0;
};
// In one hold: the results waiting in GLOBALS.DAT looked at for the child
// signing in (the roster's current child) and used up (docs/data.md's
// table). A look without the lock first: with none waiting, no wait.
// The flag is emptied first; results to use then go into the child's
// record (useResults, in the hold, once the flag's save counted): when the
// record's save does not count the flag is put back and nothing is used
// (NotSaved, the record's file in `file`), or, when the put-back does not
// count either, NotPutBack. A record that is there but cannot be read uses
// nothing (Unreadable).
WaitingResults takeResults(const PlayersFiles& files, int32_t child, const UseResults& useResults);

// The pre-assessment's results in the GLOBALS.DAT of that path kept for
// player `child` ("user<N>"): preAssessment "1", their child, and the stamp
// of the child's record beside them (the case variant playerFileIn picks),
// in one save. Unreadable, with nothing written, when the record is there
// but cannot be read.
RosterChange keepResults(std::string_view globalsPath, std::string_view child);

// The hand-over flags of a GLOBALS.DAT as the preschool program's start
// takes them: the file read in one hold (made when missing) and
// clubHouseFlag used up ("empty"). `globals` is the file as read. A failed
// save is said by `say` once no hold is left (host/system/players_lock.h).
struct HandOverFlags {
    PlayersFileState state = PlayersFileState::Missing;
    int error = 0;
    std::optional<formats::VariablesFile> globals;
    // The use of clubHouseFlag counts (saved, or nothing to use up).
    bool saved = false;
};
HandOverFlags takeClubHouseFlag(std::string_view globalsPath, SayNotSaved say);
// The creative program's switch to product k (0-3): clubHouseFlag "1" and
// programFlag k + 1, in one save; a failure is the outcome, said by the
// caller.
RosterChange setProductSwitch(std::string_view globalsPath, int32_t product);

// The one rule for a child's file among its case variants: playerFileIn
// (host/system/users_folder.h).
// Player N's progress record in a users folder: playerFileIn of
// "user<N>GP.DAT", or of newName's spelling (the preschool program's
// "user<N>GP.dat") when given.
std::string recordFileIn(std::string_view usersFolder, int32_t n, std::string_view newName = {});
// The record beside a players' file (in its folder).
std::string recordFileBeside(std::string_view playersFilePath, int32_t n);

} // namespace host
