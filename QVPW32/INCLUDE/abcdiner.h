#pragma once
// DINER: the letters game, skill game 2 of scene 1. A guest orders three
// foods, each asked by its first letter; the child opens the cupboard door
// that shows the food and serves it. This header holds the texts the game
// reads (problem lines, case tables, refused letters, food names), the
// problems, the speech ids and the help. Everything lives in the namespace
// diner, so that the names the other games use for their own functions
// (generateProblem, loadImages, CreateSmartHelp...) stay theirs.
#include <cstdint>

namespace diner {

// The game's index in the player's record and in every progress call.
constexpr int16_t kGame = 2;
constexpr int kMaxProblems = 200;
constexpr int kProblemChars = 7;
constexpr int kPatterns = 20;
constexpr int kTypes = 3;
constexpr int kBandEntries = 60;
constexpr int kLetters = 27;
constexpr int kFoodNames = 2 * kLetters;
constexpr int kNameSize = 32;
constexpr int kCaseSize = 64;
constexpr int kBadLetters = 5;
constexpr int kBadFoods = 2 + kBadLetters;
constexpr int kDoors = 6;
constexpr int kLines = 3;

// The texts, as read (TEXT 4018, 4092, 4410, 4414, 4300, 4090).
extern int16_t iNumProblems;
extern char probList[kMaxProblems][kProblemChars + 1];
extern char Uppercase[kCaseSize];
extern char Lowercase[kCaseSize];
extern int16_t iMax_Char;
extern char BadFoodList[kBadLetters + 1];
extern char foodName[kFoodNames][kNameSize];

// The readers, each within the size given (a TEXT resource has no
// terminating zero); of each line only the part before its first comma.
// The count: decimal, 0 for none.
int16_t readCount(const char* data, uint32_t size);
// The usable problem lines among the first count (cut to the lines
// present and to 200): seven characters, the asked letter 'a' to 'z', the
// doors '@' to 'Z'; another line is dropped and logged
// "letters-line-dropped N". iNumProblems = the lines kept.
void readProblems(const char* data, uint32_t size, int16_t count);
// The case tables' first lines; the shorter length is iMax_Char.
void readCaseTables(const char* upper, uint32_t upperSize, const char* lower, uint32_t lowerSize);
// The refused letters: the first line, at most five characters.
void readBadFoods(const char* data, uint32_t size);
// The 54 names; missing ones are empty.
void readFoodNames(const char* data, uint32_t size);
// The six resources through the resource cache.
void loadTexts();

// Letter codes 1 to 27 (a/A 2 ... z/Z 27); food code 2c + variant.
inline int16_t letterOf(int16_t food)
{
    return int16_t(food >> 1);
}
bool isAEIOU(int16_t code);
// The food's name; "" for a code outside 2 to 55.
const char* nameOf(int16_t food);
// The name as the order card writes it: with caps the characters of the
// upper-case table become the lower-case table's; a wrong food's A to Z
// first become a to z.
void convertName(const char* name, bool caps, bool wrong, char* out, int outSize);
// The food's place 1 to 7 in the refused list, 0 when not refused.
int16_t isBadFood(int16_t food);
// The refusal sound of place p.
int16_t sndBadFood(int16_t p);

// The problem state.
extern int16_t level;
extern uint8_t probAvail[kPatterns];
extern int16_t gCurrPattern;
extern uint8_t probType[kTypes];
extern int16_t probNum;
extern uint8_t probInfo[15];
extern int16_t foodOrdered[6];
extern int16_t foodColor[kLines];
extern int16_t foodCount;
extern int16_t foodTarget;
extern int16_t foodChosen;
extern int16_t doorChosen;
extern int16_t doorSeqPos[kDoors];
extern int16_t wrongCount;
extern int16_t gWrongCount;
extern int16_t gWrongFlag;
extern int16_t patronIndx;
extern int16_t caps;
extern int16_t cabinetOpen;
extern int16_t gNumAttempts;
extern int16_t gIntroFlag;
extern int16_t gScrabFlag;
extern int16_t scrabCount;

// The game's state number; -1 waits for silence.
extern int16_t animSeq;

constexpr int16_t kPlain = 223;
constexpr int16_t kHighlighted = 10;
constexpr int16_t kFailed = 2;

void ShuffleAvails();
void swapProb(int i, int j);
// The next pattern not yet completed (up to 20 looks), its type, its line
// in probInfo, the variants, the shuffled doors and the vowel places.
void selectProblem(int16_t same);
// A new order: the progress calls, the pattern, a new guest, the resets.
void generateProblem();
// Whether the served food is the line's: at levels 2 and 3 either food of
// the asked letter is (it becomes the line's food).
bool rightFood(int16_t food);
// The line being asked (0 to 2) and its food.
int16_t currentLine();
int16_t askedFood();

// Speech ids (c letter code, F food code).
int16_t letterSpeech(int16_t c, int16_t lvl);
int16_t leadIn(int16_t lvl);
inline int16_t nameInView(int16_t food) { return int16_t(12098 + food); }
inline int16_t nameOfLine(int16_t food) { return int16_t(11998 + food); }
inline int16_t cookFood(int16_t food) { return int16_t(17496 + food); }
inline int16_t cookLetter(int16_t c) { return int16_t(12598 + c); }
inline int16_t recitedFood(int16_t food) { return int16_t(17110 + food); }

constexpr int16_t kWaiter = 5;
constexpr int16_t kCook = 2;
// The letter of the asked food takes "an".
bool GetHelpIndx(int16_t speaker);
// helpList: {speaker, up to four ids, 0}; speaker 0 for none.
extern int16_t helpList[6];
void CreateIdleHelp();
void CreateSmartHelp();

// The cook's scripts.
extern const int16_t* const introList[5];
extern const int16_t* const takeorderList[3];
extern int16_t instructList[4];
extern int16_t pickupList[16];
extern const int16_t ovComments[16];
// The level's instruction for the asked food.
void setupInstruction();
// The recital: the remark, each line's food (nothing for a failed one),
// the closing remark.
void setupRecital();

} // namespace diner
