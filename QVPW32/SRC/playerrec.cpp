// PLAYERREC: the player's record in memory and on disk, the player list and
// the problem sets.
#include "playerrec.h"

#include "dispatch.h"
#include "screeninit.h"
#include "syscheck.h"
#include "syspaths.h"
#include "usersdb.h"

#include "lipsutil.h"

#include "host/system/disk_free.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

// Holds the current player's record in gUser and the player list in gGame, and moves both between
// memory and disk. InitGame must allocate them first; until then the accessors return 0 or do
// nothing. ReadPlayerRec lays the file over a default record, and the setters change it in memory
// and call MarkPlayerRec, which notes in gUserIndx that a write is due. UpdatePlayerRec does the
// writing, and a failed write leaves a value in gUserIndx that later marks do not replace. The
// completed bits in the record steer FindGameIndex when a game needs its next problem.
USER_INFO* gUser = nullptr;
GAME_INFO* gGame = nullptr;
int16_t gPlayerSelected = 0;
int16_t gUserIndx = -1;
int16_t prevIndx[kGames] = {-1, -1, -1, -1, -1};
int16_t gPrevActivity = 0;
int16_t gPrevLevel = 0;

namespace {

constexpr int16_t kWriteFailed = -2;
constexpr int16_t kNoWrite = -1;
constexpr int16_t kMaxLevel = 3;
constexpr int8_t kMaxKeyPos = 8;
constexpr int16_t kMaxKeyCount = 3;
constexpr int16_t kMaxKeyCountAnswered = 4;
constexpr int16_t kPuzzleLimit = 9;
constexpr size_t kCompletedBytes = sizeof(USER_INFO::completed[0]);

bool validGame(int16_t activity)
{
    return gUser && activity >= 0 && activity < kGames;
}

template <typename T>
void clampAll(T* values, int count, T low, T high)
{
    for (int i = 0; i < count; ++i)
        values[i] = std::clamp(values[i], low, high);
}

// Fields the screens use as an index or a picture number stay in range
// whatever the file held.
void clampRecord(USER_INFO& u)
{
    // These limits must follow the sizes of whatever the values index, and they apply only to a
    // record just read; the setters store what they are given.
    clampAll<int16_t>(u.level, kGames, 0, kMaxLevel);
    clampAll<int8_t>(u.keyPos, kGames, 0, kMaxKeyPos);
    clampAll<int16_t>(u.keyCount, kGames, 0, kMaxKeyCount);
    clampAll<int16_t>(u.puzzle, 10, 0, kPuzzleLimit);
}

// The signed-in child's record saved only while the roster still holds
// her (logged when not); no player's record (USER0GP.DAT) as any file.
host::ChildSave saveRecord(const char* file, const std::array<uint8_t, formats::kUserInfoSize>& bytes)
{
    const int32_t number = sGetUserNumber();
    if (number > 0)
        return host::saveChildFile(file, {number, sGetUserName(), kUserNameSize - 1}, bytes.data(), bytes.size());
    return host::safeSave(file, bytes.data(), bytes.size()) ? host::ChildSave::Saved : host::ChildSave::NotSaved;
}

} // namespace

// May be called again: existing blocks are kept and only the list is emptied, while the contents
// of gUser stay. If the record cannot be allocated the list is freed too, so the two exist
// together or not at all.
int16_t InitGame()
{
    if (!gGame) {
        gGame = new (std::nothrow) GAME_INFO{};
        if (!gGame)
            return 0;
    }
    if (!gUser) {
        gUser = new (std::nothrow) USER_INFO{};
        if (!gUser) {
            delete gGame;
            gGame = nullptr;
            return 0;
        }
    }
    gGame->version = kGameVersion;
    gGame->count = 0;
    gGame->player = 0;
    for (int16_t i = 0; i < kMaxPlayers; ++i) {
        gGame->p[i].indx = i;
        gGame->p[i].flag = 0;
    }
    return 1;
}

void DisposeGame()
{
    delete gGame;
    // With both pointers null, validGame answers false and InitGame can allocate afresh.
    gGame = nullptr;
    delete gUser;
    gUser = nullptr;
}

void ReadDatFile()
{
    if (!InitGame())
        return;
    gGame->count = 0;
    const host::Roster roster = gReadPlayers();
    // Players beyond kMaxPlayers are left out of the list in memory.
    for (size_t i = 0; i < roster.players.size() && gGame->count < kMaxPlayers; ++i) {
        PLAYER_INFO entry{};
        std::snprintf(entry.name, sizeof entry.name, "%s", roster.players[i].name().c_str());
        entry.indx = int16_t(roster.players[i].number);
        int16_t at = gGame->count;
        // Insertion sort by byte value, so capitals come before small letters. With Ann and Bob
        // listed, Al moves both down and goes first. An equal name goes ahead of the one already
        // there.
        while (at > 0 && std::strcmp(gGame->p[at - 1].name, entry.name) >= 0) {
            gGame->p[at] = gGame->p[at - 1];
            --at;
        }
        gGame->p[at] = entry;
        ++gGame->count;
    }
    gPlayerSelected = 0;
}

int16_t ReadPlayerRec()
{
    const char* file = GetUserFile();
    if (!gUser || !file || !file[0])
        return -1;
    // The defaults must be in place before the copy below, since a missing or short file leaves
    // some or all of them standing.
    InitPlayerRec();
    const host::FileRead read = host::lookAtFile(file, sizeof(USER_INFO));
    if (read.state == host::PlayersFileState::Unreadable) {
        // Not taken for a new child's: said, and nothing is written over
        // it in this run.
        RD_sayNotRead(file);
        setUserFile("");
    } else if (read.state == host::PlayersFileState::Read) {
        // The file's bytes over the defaults: a short file keeps the
        // defaults where it ends.
        const size_t got = read.bytes.size();
        std::memcpy(gUser, read.bytes.data(), got);
        if (got < sizeof(USER_INFO))
            host::logEvent("player-record-short", std::string(file) + " " + std::to_string(got));
        // The sound setting in use wins over the one in the file; the record and print settings do
        // come from the file if it reaches that far.
        gUser->sound = gSoundFlag;
        clampRecord(*gUser);
    }
    // InitPlayerRec has already run this once, but with the defaults; it runs again now that the
    // loaded record is in place.
    SetupLevel();
    return read.state == host::PlayersFileState::Read ? 0 : -1;
}

// Returns 0 only when the record was saved. A child missing from the roster also gives -1, but
// without setting kWriteFailed.
int16_t WritePlayerRec()
{
    const char* file = GetUserFile();
    if (!gUser || !file || !file[0])
        return -1;
    const host::ChildSave saved = saveRecord(file, formats::userInfoBytes(*gUser));
    // Removed meanwhile: nothing comes back, and nothing is said to her.
    if (saved == host::ChildSave::NotOnRoster)
        return -1;
    if (saved != host::ChildSave::Saved) {
        // The old record stays whole; the play goes on.
        host::logEvent("save-failed", file);
        RD_sayNotSaved(file);
        gUserIndx = kWriteFailed;
        return -1;
    }
    return 0;
}

void UpdatePlayerRec()
{
    WritePlayerRec();
    // Clears the pending mark unless a write has failed; that state has to outlast this call.
    if (gUserIndx != kWriteFailed)
        gUserIndx = kNoWrite;
}

// Writes nothing itself; it only notes whose record has changed, so a setter costs no disk access.
void MarkPlayerRec()
{
    if (gGame && gUserIndx != kWriteFailed)
        gUserIndx = gGame->p[std::clamp<int16_t>(gPlayerSelected, 0, kMaxPlayers)].indx;
}

void InitPlayerRec()
{
    if (gUser) {
        USER_INFO& u = *gUser;
        u = USER_INFO{};
        u.sound = gSoundFlag;
        u.record = gRecordAllowed;
        u.print = gPrintAllowed;
        for (int g = 0; g < kGames; ++g) {
            // Two fields start at something other than zero: newAct at 1 and zntLevel at -1 for
            // each game.
            u.newAct[g] = 1;
            u.zntLevel[g] = -1;
        }
    }
    SetupLevel();
}

void SetupLevel()
{
    InitMapDriver();
    InitScene();
    InitGateWay();
    InitABCDiner();
    InitPatternParade();
    InitShipShape();
    InitCountingClub();
    InitCanoeMatch();
    InitBodies();
    InitCostume();
    InitWhereQV();
    InitZanyZoom();
    InitPaint();
}

void ClearGame(int16_t activity)
{
    if (validGame(activity))
        std::memset(gUser->completed[activity], 0, kCompletedBytes);
}

int16_t TestGame(int16_t activity, int16_t indx)
{
    // An index outside the bit field reads as not completed, which keeps BitTst within the array.
    if (!validGame(activity) || indx < 0 || indx >= kProblemBits)
        return 0;
    return BitTst(gUser->completed[activity], indx);
}

void MarkGame(int16_t activity, int16_t indx)
{
    if (!validGame(activity) || indx < 0 || indx >= kProblemBits)
        return;
    if (!BitTst(gUser->completed[activity], indx))
        BitSet(gUser->completed[activity], indx);
    // The record is marked as changed even when the bit was already set.
    MarkPlayerRec();
}

// Picks a random problem and steps forward past the previous one and the completed ones, wrapping
// at max. With max 4, previous 2, problem 3 completed and a draw of 2, it steps to 3 and then
// takes 0.
int16_t FindGameIndex(int16_t activity, int16_t max)
{
    int16_t c = xRandom(max);
    if (!validGame(activity) || max <= 0)
        return c;
    int32_t tries = 0;
    while (c == prevIndx[activity] || TestGame(activity, c)) {
        // The previous problem is skipped only once. If the others are all completed, the search
        // comes round to it again and may take it.
        prevIndx[activity] = -1;
        c = int16_t((c + 1) % max);
        // More than a full round without a find means every problem is completed. The game's bits
        // are then cleared and the current candidate is used, so the loop cannot run forever.
        if (++tries >= max + 2) {
            ClearGame(activity);
            break;
        }
    }
    prevIndx[activity] = c;
    return c;
}

int16_t BitTst(const uint8_t* buff, int32_t bitNum)
{
    // Bit 0 is the lowest bit of the first byte; bit 11 is bit 3 of byte 1. There is no range
    // check here, so callers must make one, as TestGame and MarkGame do.
    return (buff[bitNum >> 3] >> (bitNum & 7)) & 1;
}

void BitSet(uint8_t* buff, int32_t bitNum)
{
    buff[bitNum >> 3] = uint8_t(buff[bitNum >> 3] | 1u << (bitNum & 7));
}

int32_t GetDiskSpace()
{
    host::DiskFree free;
    if (!FullDataPath[0] || !host::getDiskFreeSpace(FullDataPath[0], &free))
        return 0;
    // The product needs 64 bits: 1,000,000 clusters of 8 sectors of 512 bytes make 4,096,000,000,
    // too much for the return type, so the result is capped at its maximum. A return of 0 can mean
    // a full disk or a failed query.
    const uint64_t bytes = uint64_t(free.freeClusters) * free.sectorsPerCluster * free.bytesPerSector;
    return int32_t(std::min<uint64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

int16_t GetUserLevel(int16_t activity)
{
    return validGame(activity) ? std::clamp<int16_t>(gUser->level[activity], 0, kMaxLevel) : 0;
}

int16_t GetUserGameCount(int16_t activity)
{
    return validGame(activity) ? gUser->gameCount[activity] : 0;
}

void SetUserGameCount(int16_t activity, int16_t count)
{
    if (!validGame(activity))
        return;
    gUser->gameCount[activity] = count;
    MarkPlayerRec();
}

int16_t GetUserKeyPos(int16_t activity)
{
    return validGame(activity) ? gUser->keyPos[activity] : 0;
}

void SetUserKeyPos(int16_t activity, int16_t pos)
{
    if (!validGame(activity))
        return;
    gUser->keyPos[activity] = int8_t(pos);
    MarkPlayerRec();
}

int16_t GetUserKeyCount(int16_t activity)
{
    // A count of 4 can be reported during play, but clampRecord lowers a stored 4 to 3 when the
    // record is next read.
    return validGame(activity) ? std::clamp<int16_t>(gUser->keyCount[activity], 0, kMaxKeyCountAnswered) : 0;
}

void SetUserKeyCount(int16_t activity, int16_t count)
{
    if (!validGame(activity))
        return;
    gUser->keyCount[activity] = count;
    MarkPlayerRec();
}

int16_t GetUserKey(int16_t activity, int16_t key)
{
    if (!validGame(activity) || key < 0 || key >= kGameLevels)
        return 0;
    return gUser->keyAvail[activity][key];
}

void SetUserKey(int16_t activity, int16_t key)
{
    if (!validGame(activity) || key < 0 || key >= kGameLevels)
        return;
    gUser->keyAvail[activity][key] = 1;
    // Remembers the last key given, by game and level, besides setting it in the record.
    gPrevActivity = activity;
    gPrevLevel = key;
    MarkPlayerRec();
}

// An invalid game or level gives 0, which the caller cannot tell from a level with no problems
// counted yet.
int16_t GetNumProbPerLevel(int16_t activity, int16_t level)
{
    if (!validGame(activity) || level < 0 || level >= kGameLevels)
        return 0;
    return gUser->numProb[activity][level];
}

int16_t GetNumCorrectPerLevel(int16_t activity, int16_t level)
{
    if (!validGame(activity) || level < 0 || level >= kGameLevels)
        return 0;
    return gUser->numCorrect[activity][level];
}
