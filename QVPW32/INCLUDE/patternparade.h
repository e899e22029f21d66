#pragma once
// PARADE: the pattern game, skill game 3 of scene 3. A parade of animal
// marchers stands on the street with empty places at its end; the child
// completes the pattern with critters from the bleachers, the host Huz
// judges the parade salute by salute, a right parade marches off and steps
// the key meter, wrong marchers are carried back to their seats. This
// header holds the problems, the seats and the judging, the talk lists and
// the picture ids; the screen builds on them. Everything lives in the
// namespace parade, so that the names other screens use for their own
// functions (generateProblem, setupScreen...) stay theirs.
#include <cstdint>

struct A;

namespace parade {

// The game's index in the player's record and in every progress call.
constexpr int16_t kGame = 3;
constexpr int kLevels = 4;
constexpr int kRecords = 100;
constexpr int kFields = 13;
constexpr int kPlaces = 6;
constexpr int kSeats = 6;
constexpr int kFamilies = 8;
// A pattern entry: the critter id in the low byte (tens the kind 1 otter,
// 2 fox, 3 bear, 4 pig; units the variant 1 to 5), the answer bits of the
// first, second and third empty place in bits 15, 14 and 13; kNone no
// place or seat.
constexpr uint16_t kNone = 0xFFFF;
extern const uint16_t paradeMask[3];
// Attributes (field 0): 1 to 5 one variant; 16 to 128 the other level-0
// families; 256 + n never chosen; 512 and 1024 levels 1 and 2; kFree
// level 3, every parade right.
constexpr uint16_t kFree = 0x8000;
extern const uint16_t paradePattern[kRecords][kFields];
extern const int16_t count[kLevels];
extern const int16_t maxpp[kLevels];

inline int16_t critterId(uint16_t entry)
{
    return int16_t(entry & 0xFF);
}
inline int16_t kindOf(uint16_t entry)
{
    return int16_t(critterId(entry) / 10);
}
inline int16_t variantOf(uint16_t entry)
{
    return int16_t(critterId(entry) % 10);
}
// The critter's first picture; its poses follow at fixed offsets.
int16_t critterBase(uint16_t entry, int16_t level);
constexpr int16_t kStanding = 0;
constexpr int16_t kSeated = 90;
constexpr int16_t kChosen = 100;
constexpr int16_t kIntroduced = 110;
constexpr int16_t kWaving = 140;
constexpr int16_t kSaluting = 200;
constexpr int16_t kMarching = 210;
// The carried-away picture's offset by kind and level.
int16_t carriedOffset(int16_t kind, int16_t level);

// Seat states (bleacherSeqPos).
constexpr int16_t kSeatGone = -1;
constexpr int16_t kSeatDropping = -2;
constexpr int16_t kSeatEmpty = 0;
constexpr int16_t kSeatSeated = 1;
constexpr int16_t kSeatChosen = 2;

// Seat movements (bleacherAnim).
constexpr int16_t kStill = 0;
constexpr int16_t kIdleMove = 2;
constexpr int16_t kWaveMove = 3;

// The current problem and its seats and places.
extern int16_t level;
extern int16_t gCurrPattern;
extern uint16_t paradeAttribute;
extern int16_t attributeID;
extern int16_t paradeCount;
extern int16_t paradeStart;
extern int16_t paradeSelected;
extern uint16_t paradeIndex[kPlaces];
// The seat each marcher of a gap came from (-1 for none): a marcher sent
// back returns there.
extern int16_t paradeSeat[kPlaces];
// The record field (1 to 12) whose pictures each place and seat shows.
extern int16_t paradeField[kPlaces];
extern int16_t seatField[kSeats];
extern int16_t paradeAnim[kPlaces];
extern int16_t bleacherCount;
extern uint16_t bleacherIndex[kSeats];
extern int16_t bleacherSeqPos[kSeats];
extern int16_t bleacherAnim[kSeats];
extern int16_t bleacherMarker;
extern int16_t paradeAvail[kFamilies];
extern int16_t paradePos;

// The game's flow.
extern int16_t animSeq;
extern int16_t gWrongCount;
extern int16_t gWrongFlag;
extern int16_t gNumAttempts;
extern int16_t keyIncrement;
extern int16_t levelIncrement;
extern int16_t marchForward;
extern int16_t marchCount;
extern int16_t gIntroCount;
extern int16_t gIntroFlag;
extern int16_t gHintCount;
extern int16_t gHintFlag;
extern int16_t gHintIndx;
extern int16_t gWelcomeFlag;

// The level-0 families' order, built when the game starts.
void setupFamilyOrder();
// The next problem: the progress calls, the record, its pictures, the
// seats shuffled, the talk chosen and the per-problem counters reset.
void generateProblem();
// The problem of record gCurrPattern of level: its pictures, places and
// seats (shuffled), the talk chosen and the per-problem counters reset.
void setupProblem();
// The image list's entries from 18 on: per entry of the record its
// standing, seated and chosen pictures (empty entries for no critter).
void loadPattern(const uint16_t* record);
// The image-list entry of a record field's picture (field 1 to 12); pose
// kStanding, kSeated or kChosen.
int16_t patternEntry(int field, int16_t pose);

int16_t gapCount();
// A seated, chosen critter joins the parade at place, or the first free
// gap when that place is taken; nothing when every gap is filled. The
// place it took, or -1. With every gap filled the judging starts.
int16_t addToParade(int16_t seat, int16_t place);
// The marcher that left the empty seat comes back; the place it left,
// or -1.
int16_t removeFromParade(int16_t seat);
// The seat becomes the chosen one, the previous choice sits down.
void selectBleacher(int16_t seat);
// The next seat after the marker that holds a critter; -1 when none.
int16_t nextSeatWithCritter();
// The first free gap, or -1.
int16_t firstFreeGap();
// One step of the judging: the place paradePos, counted in gWrongFlag
// when it is a gap without its answer bit. False after the last place.
bool judgeNext();
// The judged parade is right.
bool paradeRight();
// A wrong marcher at place leaves the parade; its seat takes it back:
// dropping back when it is right for another gap, else gone for the rest
// of the problem. The seat, or -1.
int16_t restoreBleacher(int16_t place);
// The places whose marcher is wrong, from the last gap down; their count.
int countWrongPlaces(int16_t* places);
// A wrong parade counted: gWrongCount and the attempts.
void wrongParade();
// A right parade counted: zntEndProblem (the mark and the meter's step on
// a first try only), the game count and the family rule; keyIncrement,
// marchForward and levelIncrement from the meter.
void rightParade(const A* meter);

// The talk lists: 1 to 3 the host's rest, talking and second talking
// pose, 100 the attribute speech, negative a pause of frames, other values
// speech ids; 0 ends.
constexpr int16_t kAttributeSpeech = 100;
extern const int16_t* const welcomeList[4];
extern const int16_t* const introList[22];
extern const int16_t* const hintList[23];
extern int16_t responseList[3];
extern int16_t smartHelpSnd[4];
constexpr int16_t kNoCritterHint = 22;
// The salute sound of critter id v (flag 1: the performing salute).
int16_t saluteSound(int16_t v, int16_t flag);
// The judging's salute flag: 1 when the attribute makes marchers perform.
int16_t saluteFlag();
// The praise or the wrong parade's speech for the response list.
int16_t judgedSpeech(bool right);
// After a wrong parade: the smart help's speech (0 none) into
// smartHelpSnd.
void CreateSmartHelp();
// The march music.
int16_t marchMusic();

} // namespace parade
