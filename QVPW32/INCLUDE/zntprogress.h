#pragma once
// ZNTPROGRESS: what the five skill games count of each problem (per game and
// level, in the player's record), the automatic levelling on a streak of
// right or wrong answers, the key meter each solved problem fills until a key
// (a ticket for the gateway's ride) is earned, the progress bars of the
// grown-ups' overlay, the debug aids, and the starting levels the
// pre-assessment recommends.
//
// A skill game calls, per problem: zntPuzzleStart, zntValidateKeyPos,
// zntSelectDataSet, then picks the problem (FindGameIndex); UpdateAttempts
// at each judged wrong answer; and, once the problem is finished,
// zntEndProblem, which counts it, marks it done and steps the key meter. A
// game that marks the problem later than it counts it (after a
// celebration) calls UpdateNumProb, then MarkGame and zntUpdateKeyPos
// itself.
#include "playerrec.h"

#include "qmxtypes.h"

#include <cstdint>

struct A;

// Streak lengths that move a game's level up or down, per game and level.
extern const int16_t zntAutoUpLevelTable[kGames][kGameLevels];
extern const int16_t zntAutoDownLevelTable[kGames][kGameLevels];

// 1 once zntAutoLevel changed a level; the games clear it before their next
// problem after a solved one.
extern int16_t gZNTAutoLeveled;
// 1 when a key was earned (the gateway, the scenes and the map show the
// ticket and clear it); gTicketLevel is the number of that key.
extern int16_t gJustGotTicket;
extern int16_t gTicketLevel;

// Key meter box: 110 x 70 at (30, 401), at (525, 5) for the matching game.
constexpr int16_t kKeyMeterWidth = 110;
constexpr int16_t kKeyMeterHeight = 70;
constexpr int16_t kKeyMeterFull = 8;
// Cels of the meter animation per key: empty to full.
constexpr int16_t kKeyMeterCels = 9;
// Positions 1 to 8 sound WAVE kKeyMeterSoundBase + (P + 1) / 2.
constexpr int16_t kKeyMeterSoundBase = 25000;
constexpr int16_t kBarsFont = 1012;
// zntEndProblem: no problem to mark.
constexpr int16_t kNoProblem = -1;

// A new problem starts: its attempts are counted afresh.
void zntPuzzleStart();
// One count of the current problem's attempts (at each judged wrong answer,
// and by UpdateNumProb): the first count of a problem always, later ones
// only when correct.
void UpdateAttempts(int16_t activity, int16_t correct);
// One finished problem: the answers and right answers at the current
// level, the streak, the attempts and the automatic levelling.
void UpdateNumProb(int16_t activity, int16_t correct);
// how 1: one more right in a row; -1: one more wrong; 0: no streak.
void zntUpdateInARow(int16_t activity, int16_t how);
// Writes the game's leveled flag (the record is not marked).
void zntSetLeveled(int16_t activity, int16_t val);
int16_t zntGetNumAttempted(int16_t activity, int16_t level);
// +1 or -1 when the streak reached the game's threshold (the level moves
// within 0..3, the streak and the done set are emptied), else 0.
int16_t zntAutoLevel(int16_t activity);
// A level 0 to 3: the streak, gameCount, the done set and the leveled flag
// start over; the per-level counters stay. Other levels: nothing.
// (GetUserLevel: playerrec.h.)
void SetUserLevel(int16_t activity, int16_t level);
// One level up, below the top.
void zntUpdateLevel(int16_t activity);
// The problem set: the current level.
int16_t zntSelectDataSet(int16_t activity);

// At the start of a problem: a full meter earns its key (once) and starts
// over; an earned key below the last makes the next key current.
void zntValidateKeyPos(int16_t activity);
// One step of the meter, drawn and sounded: the new position 1 to 7, or -1
// when the meter is full.
int16_t zntUpdateKeyPos(int16_t activity, const A* anim);
// Draws the meter in the working and the background half; view not 0 shows
// it. A null animation draws nothing.
void zntDrawKeyPos(int16_t activity, const A* anim, int16_t view);
// '+' and '=' step the meter.
void zntCheatKeys(int16_t key, int16_t activity, const A* anim);
// Ctrl+L: a message box with the game's level.
void zntShowDebug(int16_t Act);

// The progress board's bars, per game row and level column, into the
// working half.
void zntDrawBars();
// Places text s in frame f: centred when it fits (0), else just right of
// it (1); the baseline centres the ascent in the frame's height.
int32_t getZNTXY(const char* s, const FRAME* f, int16_t font, int16_t* x, int16_t* y);

// The end of a problem: UpdateNumProb; MarkGame of problem (0 to 127,
// kNoProblem none), in the new level's set when this answer changed the
// level; zntUpdateKeyPos when keyStep is not 0. The meter's result, or 0
// when it was not stepped.
int16_t zntEndProblem(int16_t activity, int16_t correct, int16_t problem, int16_t keyStep, const A* anim);

// The pre-assessment's starting levels: with a record, a new player's
// defaults, zntOn 1, every game's level and zntLevel from gPreLevel, the
// record marked; gPreAssessment cleared. The caller plays the map's
// introduction.
void zntApplyPreAssessment();
