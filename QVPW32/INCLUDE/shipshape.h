#pragma once
// SHIP: the shape-sorting game, skill game 0 of scene 2. The host Wyn stands
// between two cubbies of three slots; the child sorts six objects into them
// by what they share. This header holds the problems and their judging,
// the host's poses and his talk scripts; the board and the screen build on
// them. Everything lives in the namespace ship, so that the names the other
// games use for their own functions (generateProblem, prepareHost,
// loadResponse...) stay theirs.
#include "qmxtypes.h"

#include <cstdint>

struct ACT;
struct A;

namespace ship {

// The game's index in the player's record and in every progress call.
constexpr int16_t kGame = 0;
constexpr int kLevels = 4;
constexpr int kRows = 68;
constexpr int kRowValues = 8;
constexpr int kLevel0Patterns = 19;
constexpr int kIcons = 33;
constexpr int kObjects = 47;
constexpr int kSubCategories = 14;
// Rows of categoryIcon and categoryHelp: the patterns of levels 2 and 3.
constexpr int kCategoryRows = 30;
constexpr int kLevel3CategoryRow = 17;
constexpr int kStackSize = 8;
constexpr int kFirstObject = 2;
constexpr int kObjectsPerProblem = 6;

// The image list's fixed entries.
constexpr int16_t kEntryKeyStrip = 1;
constexpr int16_t kEntryBody = 14;
constexpr int16_t kEntryBody22 = 22;
constexpr int16_t kEntryBody26 = 26;
constexpr int16_t kFixedEntries = 28;
// The sixteen problem pictures: two per objectStack entry from entry 28;
// the six objects' pictures are entries 32 to 43.
constexpr int kPictures = 2 * kStackSize;
constexpr int16_t kFirstObjectPicture = kFixedEntries + 2 * kFirstObject;
constexpr int16_t kObjectPictureBase = 16111;
constexpr int16_t kIconPictureBase = 16500;
// The icon of a cubby whose objects share a sub-category.
constexpr int16_t kSharedIcon = 7;

// An object code: number in bits 0-7, sub-category in bits 8-11, category
// flags 4, 3, 2, 1 in bits 12 to 15.
extern const uint16_t mask[4];
inline int16_t objectNumber(int16_t code)
{
    return int16_t(code & 0xFF);
}
inline int16_t subCategory(int16_t code)
{
    return int16_t((code >> 8) & 0x0F);
}
// Flag n, 1 to 4.
inline bool hasFlag(int16_t code, int n)
{
    return (uint16_t(code) & mask[n - 1]) != 0;
}

// The problem table: per row First, Second and the six objects; level L
// has maxpp[L] rows from row count[L].
extern const int16_t shapesData[kRows][kRowValues];
extern const int16_t count[kLevels];
extern const int16_t maxpp[kLevels];
// The level-0 order's nine moves: (a, b) takes position b + xRandom(a).
extern const int16_t choice[9][2];
// Per pattern of levels 2 and 3 (categoryRow): the icons of flags 1 to 4,
// and the help said when the six are placed and no cubby found a category.
extern const int16_t categoryIcon[kCategoryRows][4];
extern const int16_t categoryHelp[kCategoryRows];
// Per icon: where it sits over the left banner, and the category's name.
extern const int16_t iconPos[kIcons][2];
extern const int16_t sndCategory[kIcons];
// The shape words of icons 13 to 16 (and one more).
extern const int16_t sndShape[5];
// Per object number: its sound effect (0 none) and its spoken name.
extern const int16_t sndObject[kObjects];
extern const int16_t sndObjectName[kObjects];
// Per sub-category - 1: its word.
extern const int16_t sndGeneric[kSubCategories];
// Sub-category sub's word; 0 for none or one the table does not have.
inline int16_t genericWord(int16_t sub)
{
    return sub >= 1 && sub <= kSubCategories ? sndGeneric[sub - 1] : 0;
}

// An object code's sound: its sub-category's word, else the object's own
// sound; its name: the word, else the object's spoken name. 0 for none.
inline int16_t objectSound(int16_t code)
{
    const int16_t n = objectNumber(code);
    return subCategory(code) ? genericWord(subCategory(code)) : n < kObjects ? sndObject[n] : 0;
}
inline int16_t objectName(int16_t code)
{
    const int16_t n = objectNumber(code);
    return subCategory(code) ? genericWord(subCategory(code)) : n < kObjects ? sndObjectName[n] : 0;
}

// The current problem.
extern int16_t level;
extern int16_t gCurrPattern;
// Entries 0 and 1 label the cubbies; 2 to 7 are the six objects.
extern int16_t objectStack[kStackSize];
extern int16_t objectCount;
// The level-0 order: the 19 patterns, taken from the front.
extern uint8_t gameSetup[kLevel0Patterns];
extern int16_t gSndCategory1;
extern int16_t gSndCategory2;
extern int16_t gSndIcon1;
extern int16_t gSndIcon2;
extern int16_t gSndSelected;
extern int16_t gBannerIcon;
extern int16_t gNumAttempts;
extern int16_t gWrongCount;

// The game's values the problems and the talk set or read.
extern int16_t animSeq;
extern int16_t hostAnimFlag;
extern int16_t gWelcomeFlag;
extern int16_t gRewardIndx;
extern int16_t gIntroFlag;
extern int16_t gDirectionFlag;
extern int16_t gHelpFlag;
extern int16_t gHelpCount;
extern int16_t keyIncrement;
extern int16_t levelIncrement;
// The spoken help's deadline (timerGetMilliSecondCount); 0 not set.
extern uint32_t gSmHelpTime;

// The per-child reset (SetupLevel): the welcome is heard again, the
// half-key rewards start at a random one.
void InitShipShape();
// The level-0 order, built when the game starts.
void setupGameOrder();
// Chooses and sets up the next problem: the progress calls, the pattern,
// objectStack, the cubbies' sounds, the mixing, the pictures, the
// per-problem resets and the scripts that name the problem.
void generateProblem();
// The sixteen animation ids for codes (entries 28 to 43 of the image
// list); 0 for an empty entry.
void problemPictures(const int16_t* codes, int16_t* ids);
// Unloads every image-list entry after the fixed ones (the host's loaded
// animations with them) and loads the problem's sixteen pictures.
void loadObject(const int16_t* codes);
// The row of categoryIcon and categoryHelp for the current problem.
int16_t categoryRow();

// Levels 0 and 1: true when the object in hand belongs in the cubby of
// slot (0 to 2 left, 3 to 5 right). A wrong cubby counts gWrongCount.
bool judgeObject(int16_t slot);
// The object in hand goes to the end of the presentation order, its two
// pictures with it.
void rejectObject();
// A wrong attempt: counted for the record, and the spoken help made.
void wrongAttempt();
// The problem solved: counted, marked done (updateDataBase) and the key
// strip stepped (updateKeyPos) in one; the key strip's new position 1 to
// 7, or -1 when a key was earned.
int16_t endProblem();
// Fills smartHelpSnd after a wrong attempt.
void CreateSmartHelp();
// Called once when a key is earned; nothing to do.
void updateLevel();

// The category three objects of a cubby share (top slot first): result 0
// none, 1 to 4 a category flag, 5 a shared sub-category; the cubby's icon,
// its name, and the first sub-category's word (0 none).
struct CubbyCategory {
    int16_t result = 0;
    int16_t icon = 0;
    int16_t sound = 0;
    int16_t word = 0;
};
CubbyCategory cubbyCategory(const int16_t* codes, int16_t row);
// The rule applied to a full cubby (side 0 left, 1 right): its name and
// word, and gBannerIcon, set when it found a category. The result.
int16_t checkCubby(int16_t side, const int16_t* codes);
// All six placed and neither cubby found a category: the host says the
// pattern's help (responseList, state 16); true when so.
bool checkSort(bool leftFound, bool rightFound, bool floorEmpty);

// The host: the body (gObject[20]) and the extra piece (gObject[21], null
// when absent).
extern ACT* hostInfo;
extern ACT* hostXtra;
extern int16_t hostSeq;
extern int16_t whimseyFlag;
extern int16_t gEyeBlink;
extern int16_t aoWynAnim;
// The talk.
extern int16_t talkCount;
extern int16_t talkDelay;
extern int16_t talkAnim;
extern int16_t talkFlag;
extern int16_t talkIndx;
extern int16_t lipsIndx;
// The pose of each gesture 1 to 10.
extern const int16_t base[10];

// Talk scripts. Values: 0 end; negative: wait; 1 to 10 gestures; 98 and 99
// the extra piece; 100 to 106 the cubbies' and the object's names; others
// speech ids.
constexpr int16_t kPlayPiece = 98;
constexpr int16_t kWaitPiece = 99;
extern int16_t welcomeList1[];
extern int16_t welcomeList2[];
extern int16_t inviteList1[];
extern int16_t inviteList2[];
extern int16_t inviteList3[];
extern int16_t inviteList4[];
extern int16_t introList2[];
extern int16_t hintList11[];
extern int16_t hintList12[];
extern int16_t hintList13[];
extern int16_t hintList21[];
extern int16_t hintList22[];
extern int16_t hintList23[];
extern int16_t hintList31[];
extern int16_t helpList11[];
extern int16_t helpList12[];
extern int16_t helpList13[];
extern int16_t helpList14[];
extern int16_t helpList21[];
extern int16_t helpList22[];
extern int16_t helpList31[];
extern int16_t helpList32[];
extern int16_t helpList33[];
extern int16_t helpList34[];
extern int16_t helpList35[];
extern int16_t helpList40[];
extern int16_t helpList41[];
extern int16_t responseList[3];
extern int16_t bannerList[5];
extern int16_t smartHelpSnd[6];
extern int16_t* const welcomeList[2];
extern int16_t* const inviteList[4];
extern int16_t* const introList[4];
extern int16_t* const hintList[7];
extern int16_t* const helpList[25];

// Sound-effect lists (host step, WAVE id; 0 ends).
extern const int16_t rewardSnd11[];
extern const int16_t rewardSnd12[];
extern const int16_t rewardSnd13[];
extern const int16_t rewardSnd14[];
extern const int16_t rewardSnd21[];
extern const int16_t rewardSnd22[];
extern const int16_t rewardSnd23[];
extern const int16_t rewardSnd24[];
extern const int16_t rewardSnd25[];
extern const int16_t rewardSnd26[];
extern const int16_t rewardSnd27[];
extern const int16_t rewardSnd28[];
extern const int16_t idleSnd1[];
extern const int16_t idleSnd2[];
extern const int16_t* const rewardSndList[12];
extern const int16_t* const idleSndList[4];

// Sets the host to a pose and advances animSeq by one.
void prepareHost(int16_t pose);
// Sets the host to a talk gesture's pose; animSeq stays.
void initWynTalk(int16_t pose);
// talkAnim = talkCount = talkDelay = 0, before a new script.
void talkReset();
// One step of a script; at its end animSeq advances by one.
void doWynTalk(const int16_t* script);
// After the game's state step: a speech loaded this tick starts the mouth.
void startWynLips();
// The three gesture animations id to id + 2, after the problem pictures.
void loadWynAnim(int16_t id);
// A response animation; 15095 and 15096 bring 15109 and the next half-key
// reward animation first.
void loadResponse(int16_t id);
void freeWynAnim();
// Unloads the image list's entries from first on, the last one first.
void unloadEntriesFrom(int16_t first);
// The image list's entry n; null when empty or out of range.
A* entry(int16_t n);
// The object has a current and a next image.
bool placed(const ACT* o);
// Shows the animation's step at (x, y). The current picture reads as
// hidden, so the next update erases it and draws the new one even when
// both have the same cel at the same place.
void show(ACT* o, A* anim, int16_t x, int16_t y, int16_t step);
// The object's next image at step of its own animation, in place.
void setStep(ACT* o, int16_t step);
// The next image shows nothing (the update erases the object).
void hideNext(ACT* o);
// A picture follows the object's next one in its sequence.
bool hasNextStep(const ACT* o);
// The host's tick steps: eyes and mouth before drawing; the extra piece
// and the body after it.
void hostTickFace();
void hostTickPiece();
void hostTickBody();

// The game's flow (the screen's own values).
extern int16_t animSeqX;
extern int16_t gInviteFlag;
extern int16_t gYourTurn;
extern int16_t gHintFlag;
extern int16_t gKeyAnim;
extern int16_t gTimer;
extern uint32_t gElapsedTime;
extern int16_t hintFlag;
extern int16_t gFont14;

// The board: two cubbies of three slots (gObject 0 to 5, bottom slot
// first), the banners 6 and 7, the objects 10 to 15, the icons 16 and 17,
// the object in hand 19, the rejection 22, the hiliter 24 and the two
// pictures 25 and 26 seen through the rejection.
constexpr int kSlots = 6;
constexpr int kFloorPlaces = 6;
constexpr int16_t kFirstPiece = 10;
constexpr int16_t kHandObject = 19;
constexpr int16_t kRejectObject = 22;
constexpr int16_t kHiliterObject = 24;
extern const int16_t cubby1Pos[3][2];
extern const int16_t cubby2Pos[3][2];
extern const int16_t objectPos[kObjects][2];
extern const int16_t hiliterPos[12][3];
// Floor place k: centre x, bottom y.
extern const int16_t floorPlace[kFloorPlaces][2];
extern ACT* objectInfo;
extern int16_t floorAvail[kFloorPlaces];
extern int16_t stackAvail[kSlots];
extern int16_t stackSelected;
extern int16_t gDragIndx;
extern int16_t gDragCount;
extern int16_t gDragX;
extern int16_t gDragY;
extern FRAME objectDst;
extern FRAME objectLoc;
extern int16_t objectMoved;
extern int16_t bannerAnim[2];
extern int16_t bannerYB[2];
extern int16_t gHiliterIndx;
extern int16_t gFloorIndx;
extern int16_t prevSeq;

// The board for a new problem (part of the screen's set-up).
void setupBoard();
// A cubby (side 0 left, 1 right) stands in one column.
bool straightened(int16_t side);
void moveCubby(int16_t slot, int16_t align);
// Levels 0 and 1: the object in hand towards the cubby of slot.
void selectCubby(int16_t slot);
// Levels 2 and 3: the dragged object released at (x, y), or back where
// it was.
void releaseObject(int16_t x, int16_t y);
void dropObject();
// Levels 2 and 3: each cubby's banner up or down by its objects.
void checkBanner();
// Levels 2 and 3, after an object went into a slot: all six placed and
// no category found: the pattern's help as a wrong attempt.
void checkSort();
// The banner speech, when the game waits for the child.
void setupBanner();
void setupHiliter();
// The draw hook: the rejection shows the two pictures through its frame.
void drawMask(ACT* object);
// Levels 2 and 3: a press on an object picks it up; a press while one is
// dragged releases it there; each frame's drag step.
void pressBoard(int16_t x, int16_t y);
void dragFrame();
// Levels 2 and 3, the keys: the next object under the hiliter; the
// selected object into a cubby; out of its cubby.
void selectNext();
void keyToCubby(int16_t side);
void keyOutOfCubby();
void hideHiliter();
// The tick steps: the object in hand gliding into its slot, the slots'
// animation, the rejection, the banners.
void tickHand();
void tickSlots();
void tickRejection();
void tickBanners();
// Levels 0 and 1: a right answer stays in its slot; a wrong one starts the
// rejection; after it the slot rests again.
void acceptObject();
void startRejection();
bool rejectionDone();
void endRejection();

} // namespace ship
