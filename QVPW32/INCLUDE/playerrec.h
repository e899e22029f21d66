#pragma once
// PLAYERREC: the signed-in child's progress and settings record (gUser,
// stored as formats::USER_INFO in users\user<N>GP.DAT below the data path),
// the family's players as a list kept in memory (gGame), the per-game sets
// of problems done, and the accessors through which the screens read and
// change the record.
#include "qmxhooks.h"

#include <cstdint>

constexpr int kGames = formats::kUserGames;
constexpr int kGameLevels = formats::kUserLevels;
constexpr int kMaxPlayers = 99;
constexpr int16_t kGameVersion = 515;
constexpr int kProblemBits = 128;

struct PLAYER_INFO {
    char name[16]; // at most 15 characters
    int16_t flag;
    int16_t indx; // N of the player's key user<N>
};

struct GAME_INFO {
    int16_t version;
    int16_t count;
    int16_t player;
    PLAYER_INFO p[kMaxPlayers + 1];
};

extern GAME_INFO* gGame;
// The selected entry of gGame->p.
extern int16_t gPlayerSelected;
// -1 no write pending, -2 the last write failed (kept for the run), else the
// indx of the marked player.
extern int16_t gUserIndx;
// The problem each game picked last; -1 none.
extern int16_t prevIndx[kGames];
// The game and key number SetUserKey set last (the map reads them).
extern int16_t gPrevActivity;
extern int16_t gPrevLevel;

// 1, or 0 when out of memory.
int16_t InitGame();
void DisposeGame();
// The player list from the players database, sorted by name (byte order, a
// new name before an equal one); gPlayerSelected = 0.
void ReadDatFile();
// 0 read; -1 not read (no record, no file name, no file: the defaults stay).
int16_t ReadPlayerRec();
// 0 written; -1 not (gUserIndx = -2 when the file could not be written: the
// old file stays whole, "save-failed PATH" is logged and the failure said on
// screen once, RD_sayNotSaved).
int16_t WritePlayerRec();
void UpdatePlayerRec();
void InitPlayerRec();
// Each screen module re-reads its level-dependent settings.
void SetupLevel();

void ClearGame(int16_t activity);
int16_t TestGame(int16_t activity, int16_t indx);
void MarkGame(int16_t activity, int16_t indx);
// The next problem, 0 to max - 1: never the last one picked while others
// remain, never one done; a set done whole starts over.
int16_t FindGameIndex(int16_t activity, int16_t max);
int16_t BitTst(const uint8_t* buff, int32_t bitNum);
void BitSet(uint8_t* buff, int32_t bitNum);
// Free bytes on the drive of FullDataPath; 0 when it cannot be asked.
int32_t GetDiskSpace();

// With no record or a game outside 0..4 the getters answer 0 and the
// setters do nothing; every setter marks the record.
int16_t GetUserLevel(int16_t activity); // 0..3
int16_t GetUserGameCount(int16_t activity);
void SetUserGameCount(int16_t activity, int16_t count);
int16_t GetUserKeyPos(int16_t activity); // 0..8
void SetUserKeyPos(int16_t activity, int16_t pos);
int16_t GetUserKeyCount(int16_t activity); // 0..4
void SetUserKeyCount(int16_t activity, int16_t count);
// key 0..3, else 0 / nothing.
int16_t GetUserKey(int16_t activity, int16_t key);
void SetUserKey(int16_t activity, int16_t key);
int16_t GetNumProbPerLevel(int16_t activity, int16_t level);
int16_t GetNumCorrectPerLevel(int16_t activity, int16_t level);
