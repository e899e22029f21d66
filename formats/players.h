#pragma once
// The players database's `currentUser` value as the programs turn it into a
// player number and from there into file names ("user<N>GP.DAT"): one rule
// for every program, so that a key names the same player, and only a
// player, in each of them. Also the player keys "user<N>" of USERS.DAT as
// the programs walk them, and the files that belong to a player.
#include "formats/variables_file.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// "user" in any case followed by 1 to 3 decimal digits gives that number
// ("User007" is 7); anything else is 0, player 0 (no player).
int currentUserNumber(std::string_view value);

// A value that currentUserNumber turns away: not a key, and not one of the
// values that mean no player ("0", "empty"). Programs log these.
bool isRefusedCurrentUser(std::string_view value);

// The numbers a player may hold: those currentUserNumber reads back, so that
// every program finds the same child under the key.
constexpr int32_t kMaxPlayerNumber = 999;
constexpr bool isPlayerNumber(int64_t n)
{
    return n >= 1 && n <= kMaxPlayerNumber;
}

// A new player's number and the newUserID written after it.
struct NewPlayerNumber {
    int32_t number = 0;
    int32_t newUserID = 0;
};

// The one rule for numbering a new player, for every program that adds one.
// A number is free when no key holds it and `inUse` (the number's files or
// results still there) does not say otherwise. The player gets newUserID
// when it lies in 1-999 and is free, else the lowest free number of 1-999.
// newUserID becomes the number + 1, or, past 999, the lowest other free
// number. Nothing when no number is free (a damaged file: 99 players leave
// hundreds free).
std::optional<NewPlayerNumber> newPlayerNumber(int32_t newUserID, const std::function<bool(int32_t)>& keyHeld,
                                               const std::function<bool(int32_t)>& inUse);

// The key of player N in USERS.DAT: "user%d".
std::string playerKey(int32_t n);

// N of a player key as the programs write it, "user%d" with N >= 1 ("user3");
// nothing for any other name ("User3", "user03", "user0", "totalUsers").
std::optional<int32_t> playerKeyNumber(std::string_view name);

// The numbers of the player keys that records name, ascending, each once:
// the players are walked through these (a key no record names holds no
// player), so a walk ends with the last of them whatever count the file
// claims. recordAt(i) gives record i as a const RDATA&.
template <class RecordAt>
std::vector<int32_t> playerKeyNumbersIn(int32_t capacity, RecordAt recordAt)
{
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < capacity; ++i) {
        if (const std::optional<int32_t> n = playerKeyNumber(recordName(recordAt(i))))
            numbers.push_back(*n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// A player of a roster: a key "user<N>" with N in 1-999 (isPlayerNumber)
// whose value is not "empty"; the value's 32 bytes as stored (the launcher
// keeps the name, a zero and the birthday in them).
struct RosterEntry {
    int32_t number = 0;
    std::string value;
    // The text of the value up to its first zero.
    std::string name() const { return value.substr(0, value.find('\0')); }
};

// A player key's stored value: the record's 32 value bytes without the
// zeros that end them.
inline std::string storedValue(const RDATA& record)
{
    std::string value(record.data, sizeof record.data);
    value.erase(value.find_last_not_of('\0') + 1);
    return value;
}

// totalUsers as every program reads it: a decimal number as the C library
// reads one (0 when it is not one), held to 32 bits.
int32_t rosterCount(std::string_view totalUsers);

// The players of a roster's records, the walk every program makes: the
// player keys the records name (playerKeyNumbersIn) in ascending order,
// each read by its first record, passing over numbers outside 1-999 and
// values "empty", at most `limit` players (the file's totalUsers).
template <class RecordAt>
std::vector<RosterEntry> rosterEntriesIn(int32_t capacity, RecordAt recordAt, int64_t limit)
{
    std::vector<RosterEntry> players;
    for (const int32_t n : playerKeyNumbersIn(capacity, recordAt)) {
        if (int64_t(players.size()) >= limit)
            break;
        if (!isPlayerNumber(n))
            continue;
        const int32_t at = scanVariableIn(capacity, playerKey(n), recordAt);
        const RDATA& record = recordAt(at);
        if (recordValue(record) != kFreeVariableName)
            players.push_back({n, storedValue(record)});
    }
    return players;
}

// The scan the programs make of a roster's players: the first at or after
// number `position` (moved past it); null past the last, the position left.
inline const RosterEntry* nextRosterEntry(const std::vector<RosterEntry>& players, int32_t& position)
{
    for (const RosterEntry& player : players) {
        if (player.number < position)
            continue;
        position = player.number + 1;
        return &player;
    }
    return nullptr;
}

// The players' files of an install, in the users folder below it: the
// roster USERS.DAT and the hand-over file GLOBALS.DAT, with the records
// every program opens them with (host/system/players_lock.h holds how they
// are read, changed and saved). Names as the programs write them; the path
// rules find a file in any case.
inline constexpr const char* kPlayersFolder = "users\\";
inline constexpr const char* kRosterName = "USERS.DAT";
inline constexpr const char* kGlobalsName = "GLOBALS.DAT";
// The two below an install folder, as the programs name them there.
inline constexpr const char* kRosterPath = "users\\USERS.DAT";
inline constexpr const char* kGlobalsPath = "users\\GLOBALS.DAT";
// The record and the studio file of no player, which a program keeps when
// the roster holds none.
inline constexpr const char* kNoPlayerRecordName = "USER0GP.DAT";
inline constexpr const char* kNoPlayerStudioName = "USER0.DAT";
inline constexpr int32_t kRosterSlots = 109;
inline constexpr int32_t kGlobalsSlots = 100;

// USERS.DAT's keys beside the players' "user<N>".
inline constexpr const char* kTotalUsersKey = "totalUsers";
inline constexpr const char* kCurrentUserKey = "currentUser";
inline constexpr const char* kNewUserIdKey = "newUserID";

// GLOBALS.DAT's keys: the hand-over between the programs. "preAssessment"
// not "empty": pre-assessment results wait; beside them the key of the
// child they were made for ("user<N>"), and the stamp of that child's
// record as it stood when they were kept (playerRecordStamp), so that they
// replace only that record. Readers that do not know a key pass over it.
inline constexpr const char* kPreAssessmentKey = "preAssessment";
inline constexpr const char* kClubHouseFlagKey = "clubHouseFlag";
inline constexpr const char* kProgramFlagKey = "programFlag";
inline constexpr const char* kResultsChildKey = "preAssessmentUser";
inline constexpr const char* kResultsRecordKey = "preAssessmentRecord";
// The level the results recommend for pre-assessment activity n: "act<n>".
std::string resultsLevelKey(int32_t activity);

// Whether results wait in a GLOBALS.DAT for player n: preAssessment not
// "empty" and kept for its key.
bool resultsWaitFor(const VariablesFile& globals, int32_t n);

// The file of that name in the folder of a players' file (its path with
// the file name replaced).
std::string playersFileBeside(std::string_view playersFilePath, std::string_view name);
// Player N's progress record: "user<N>GP.DAT", the name readers look for.
// The preschool program makes a new one as "user<N>GP.dat"; one rule picks
// the child's record among the case variants a folder holds
// (host/system/roster.h).
std::string playerRecordName(int32_t n);
std::string preschoolRecordName(int32_t n);
// Player N's studio file, the creative program's: "user<N>.dat".
std::string playerStudioName(int32_t n);
// The record of player N in the folder of a players' file (its path with
// the file name replaced): where results kept in a GLOBALS.DAT find the
// record they were made for, for the program that keeps them and the one
// that uses them alike.
std::string playerRecordBeside(std::string_view playersFilePath, int32_t n);

// The stamp of a child's progress record (formats/user_info.h), a Windows
// path opened by the caller's rules: "none" when the file does not open,
// else 16 lower-case hexadecimal digits of the 64-bit FNV-1a hash of the
// record as a program reads it (its first 338 bytes, a short file padded
// with zeros). A record written again unchanged keeps its stamp.
inline constexpr std::string_view kNoRecordStamp = "none";
// Whether a stamp is one playerRecordStamp gives ("none" or the 16 digits);
// anything else is a damaged one.
bool isRecordStamp(std::string_view stamp);
std::string playerRecordStamp(VariablesFileOpener open, std::string_view path);
// The same of a record file's bytes; nothing: no file.
std::string playerRecordStamp(const std::optional<ByteView>& file);

// The files of player N in the users folder, as the launcher deletes them
// with the player: user<N>.dat, user<N>GP.DAT, user<N>GK.DAT, user<N>G1.DAT,
// user<N>G2.DAT, user<N>P1.DAT to user<N>P28.DAT, user<N>G1B0.DAT to
// user<N>G1B3.DAT.
std::vector<std::string> playerFileNames(int n);

} // namespace formats
