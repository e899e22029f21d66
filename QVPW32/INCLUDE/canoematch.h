#pragma once
// CANOE: the canoe matching game, skill game 4 of scene 4. Ten canoes hide
// five pairs of pictures; the child opens two at a time, the host names
// what each shows, a pair that matches is taken off the board and a pair
// that does not closes again after two seconds. A finished board steps the
// key meter. This header holds the board, the judging of an opened canoe
// and the help after a memory lapse; the screen builds on them. Everything
// lives in the namespace canoe, so that the names the other games use for
// their own functions (generateProblem, CreateSmartHelp...) stay theirs.
#include <cstdint>

struct ACT;

namespace canoe {

// The game's index in the player's record and in every progress call.
constexpr int16_t kGame = 4;
constexpr int kCanoes = 10;
constexpr int kPairs = 5;
// firstPick when no canoe waits for its partner.
constexpr int16_t kNoPick = 33;
// A pair that waits closes this long after the second opening.
constexpr uint32_t kCloseMs = 2000;

// gCloseDrap per canoe.
enum : int16_t { kOpen = 0, kClosed = 1, kMatched = 2 };

// The image list's entries: the exit sign, the key meter, the host at rest
// and the canoes (canoe i shows entry kEntryCanoe + i).
constexpr int16_t kEntryExit = 0;
constexpr int16_t kEntryMeter = 1;
constexpr int16_t kEntryHost = 2;
constexpr int16_t kEntryCanoe = 3;
constexpr int kImages = 17;
// Loaded after them: the host's moves 26102 to 26106, the canoes' twitches
// 26111 to 26115 (by design), then the board's pictures: the top pictures
// of the first and the second opened canoe, at level 3 their bottoms.
constexpr int16_t kEntryHostMoves = 17;
constexpr int16_t kEntryTwitch = 22;
constexpr int16_t kEntryBoard = 27;

// gObject slots: the host, the top and bottom pieces of the first and of
// the second opened canoe, and the ten canoes.
constexpr int kHostSlot = 2;
constexpr int kFirstTopSlot = 3;
constexpr int kSecondTopSlot = 5;
constexpr int kFirstCanoeSlot = 7;
// A bottom piece lies this far below its top piece.
constexpr int16_t kBottomDrop = 49;

// Speech tables.
constexpr int kShapes = 8;
constexpr int kColours = 8;
constexpr int kAnimals = 4;
constexpr int kCounts = 10;
constexpr int kNumbers = 11;
constexpr int kFoods = 26;
constexpr int kLetters = 26;
constexpr int kTopFoods = 10;
extern const int16_t shapeSndRes[kShapes];
extern const int16_t shapeColSndRes[kShapes][kColours];
extern const int16_t numbSndRes[kNumbers];
extern const int16_t animalSndRes[kAnimals][kCounts];
extern const int16_t letterSndRes[kLetters];
extern const int16_t foodSndRes[kFoods];

// Talk lists: 1 and 2 the host talks at rest, 99 the speech gSoundID,
// negative a pause of that many frames, 0 the end; others speech ids.
constexpr int16_t kSaySoundID = 99;
extern const int16_t introSnd[];
extern const int16_t faceSnd[];
extern int16_t smartHelpList[3];
constexpr int kWelcomeLists = 16;
extern const int16_t* const welcLevelLst[kWelcomeLists];

// Canoe positions (top left of canoe i).
extern const int16_t aoObjPos[kCanoes][2];

// The board, by canoe.
extern int16_t ObjectA[kCanoes];
extern int16_t ObjSndA[kCanoes];
extern int16_t ObjectB[kCanoes];
extern int16_t ObjSndB[kCanoes];
extern int16_t PairObjA[kCanoes][2];
extern int16_t gCloseDrap[kCanoes];
extern int16_t gCardViewed[kCanoes];

// The board's values.
extern int16_t level;
extern int16_t keyPos;
extern int16_t subLevel;
extern int16_t firstPick;
extern int16_t firstCard;
extern int16_t matches;
extern int16_t gWrongFlag;
extern int16_t gWrongCount;
extern int16_t gCardBackIndex;
extern int16_t gResAOforA;
extern int16_t topNumLett;
extern int16_t gUpdateDrap;
extern uint32_t gCloseTime;
extern int16_t gSndObjA;
extern int16_t gSndObjB;
extern int16_t gSndMatch;
// 1 from the opening that found the board's fifth pair until the board is
// counted.
extern int16_t gBoardDone;

// The screen's values.
extern int16_t animSeq;
extern int16_t gSoundID;
extern int16_t gHintCount;
extern int16_t gWelcomeFlag;
extern int16_t keyIncrement;
extern int16_t twitchAO;
extern int16_t twitchSnd;
extern int16_t twoPieceObj;
extern int16_t actionAnn;
extern int16_t soundPlayAnn;
extern uint32_t gElapsedTime;
// 1 once a key was earned on this visit (a board's last meter step, or
// '+' and '=').
extern int16_t gKeyEarned;

// The board's pictures for a level and sub-level: five pairs drawn with
// xRandom and placed on the ten canoes; ObjectA/B, ObjSndA/B, PairObjA,
// gResAOforA and topNumLett. Nothing else changes.
void fillBoard(int16_t level, int16_t subLevel);
// The next board: the progress calls, the level and sub-level, the
// pictures (loaded after the fixed entries), the next canoe design, every
// canoe closed and unseen.
void generateProblem();

// What opening canoe p decided (the pictures aside): the state of the
// board's values after it, with the praise or the help chosen.
struct Opening {
    bool second = false;   // the second of two
    bool match = false;
    int16_t lapses = 0;    // memory lapses this opening counted
    int16_t help = 0;      // the help speech, 0 none
    int16_t praise = 0;    // the praise speech, 0 none
};
// Judges the opening of closed canoe p at time now: firstCard, firstPick,
// matches, gWrongFlag, gWrongCount, the canoes' states, gCardViewed,
// gSndObjA/B, gSndMatch, smartHelpList, gBoardDone, and gUpdateDrap and
// gCloseTime when a pair was opened.
Opening judgeOpening(int16_t p, uint32_t now);
// The help speech after a mismatch of canoes a and b at the current level
// and sub-level; 0 none.
int16_t CreateSmartHelp(int16_t a, int16_t b);

// The screen's build: the pieces hidden, each canoe closed in the board's
// design, the host at rest.
void setupScreen();

} // namespace canoe
