#pragma once
// CLUB: the counting game, skill game 1 of scene 0. Behind four numbered
// doors live groups of creatures; the child finds the door with the asked
// number, brings creatures out, adds doors or counts freely, while the host
// Fiz talks. This header holds the game's fixed tables (objects' places,
// creature places, sounds, dances, talk scripts), the rules that pick from
// them, and the talk stepper. Everything lives in the namespace club, so
// the names other games use for their own functions stay theirs.
#include <cstdint>

namespace club {

// The game's index in the player's record and in every progress call.
constexpr int16_t kGame = 1;
constexpr int kDoors = 4;
constexpr int kAnimals = 4;
constexpr int kMovements = 6;
constexpr int kMaxCreatures = 10;

// The problems: per row the target and the four doors' numbers; level L
// has maxpp[L] rows from row count[L], in groups of three rows with one
// target.
constexpr int kLevels = 4;
constexpr int kRows = 114;
extern const int16_t countingClub[kRows][5];
extern const int16_t count[kLevels];
extern const int16_t maxpp[kLevels];
// The groups a problem is drawn from (FindGameIndex's range): the level's
// groups, only the first five below key position 3.
int16_t groupsOpen(int16_t level, int16_t keyPos);
// The row of a level's pattern (group 3g + variant), kept within the level.
const int16_t* problemRow(int16_t level, int16_t pattern);

// Animals.
constexpr int16_t kSnake = 0;
constexpr int16_t kTurtle = 1;
constexpr int16_t kFrog = 2;
constexpr int16_t kBear = 3;

// The fixed objects of the image list, in load order.
constexpr int kFixedObjects = 16;
extern const int16_t aoRes[kFixedObjects];
constexpr int16_t kObjExit = 0;
constexpr int16_t kObjKeyStrip = 1;
constexpr int16_t kObjEyes = 2;
constexpr int16_t kObjSign01 = 3;
constexpr int16_t kObjTargetSign = 4;
constexpr int16_t kObjSign23 = 5;
constexpr int16_t kObjBush = 7;
constexpr int16_t kObjFirstDoor = 8;
constexpr int16_t kObjHostTalk = 12;
constexpr int16_t kObjHostXtra = 13;
constexpr int16_t kObjHostXtra3 = 14;
constexpr int16_t kObjHostIdle = 15;

// Slots of the shared object array.
constexpr int kSlotDoor = 10;
constexpr int kSlotEyes = 14;
constexpr int kSlotHostXtra = 19;
constexpr int kSlotHost = 20;
constexpr int kSlotBush = 21;
constexpr int kSlotTarget = 22;
constexpr int kSlotDoorSign = 23;
constexpr int kSlotReward = 30;

struct Point {
    int16_t x;
    int16_t y;
};
extern const Point doorPos[kDoors];
extern const Point eyesPos[kDoors];
extern const int16_t eyesStart[kDoors];
extern const Point doorSignPos[kDoors];
extern const int16_t doorSignObject[kDoors];
constexpr Point kExitPos = {550, 406};
constexpr Point kHostXtraPos = {315, 128};
constexpr Point kBushPos = {494, 296};
constexpr Point kTargetSignPos = {232, 89};

// Where the host stands for an object: (316, 98) for the talking and idle
// pictures, (315, 98) for the others.
Point hostPos(int16_t object);

// Creatures: kind 10 a + m; picture animalBase[a] + m.
extern const int16_t animalBase[kAnimals];
extern const int16_t animaldx[kAnimals];
extern const int16_t animaldy[kAnimals];
inline int16_t kindOf(int16_t animal, int16_t movement)
{
    return int16_t(10 * animal + movement);
}
inline int16_t kindAnimal(int16_t kind)
{
    return int16_t(kind / 10);
}
inline int16_t kindMovement(int16_t kind)
{
    return int16_t(kind % 10);
}
// The picture of a kind; 0 for a kind outside the four animals.
int16_t critterPicture(int16_t kind);

// The 65 creature places: n(n-1)/2 + k for creature k of n out together,
// 55 + k for the k-th creature out one at a time.
constexpr int kPlaces = 65;
constexpr int kOneByOne = 55;
extern const Point creaturePos[kPlaces];
// Place of creature k (0 up) of a group of n brought out together.
int groupPlace(int n, int k);
// Place of the creature that comes out when `out` are out already.
int nextPlace(int out);
// Where a creature of this animal is drawn at a place; a place out of the
// table answers the first.
Point creatureDrawPos(int place, int16_t animal);

// The movements a level draws from (xRandom(5)).
extern const int16_t movBase[4][5];

// The creatures behind the doors: kind per door and place (-1 beyond the
// door's count) and the problem's movement.
struct Creatures {
    int16_t movement = 0;
    int16_t kind[kDoors][kMaxCreatures];
};
// Draws the creatures for a problem: the movement (redrawn until it
// differs from the previous one), then per door and creature as the level
// wants; `random(n)` answers 0 to n - 1. Door counts are kept to 0-10.
Creatures chooseCreatures(int16_t level, int16_t animal, int16_t previousMovement,
                          const int16_t (&doors)[kDoors], int16_t (*random)(int16_t));

// The places of the creatures that come out of a door: levels 0 and 2 bring
// all `left` creatures behind it (level 0 as a group, the others out being
// sent back first; level 2 after the `out` already out), levels 1 and 3 one.
// Answers how many come out and writes their places.
int placesOut(int16_t level, int out, int left, int (&places)[kMaxCreatures]);

// The problem's animal: xRandom(3) redrawn until it differs from the
// previous one; a target of 1 turns it into a bear unless xRandom(7) is 0.
int16_t chooseAnimal(int16_t target, int16_t previous, int16_t (*random)(int16_t));
// Shuffles the four door numbers: door i swaps with door xRandom(4).
void shuffleDoors(int16_t (&doors)[kDoors], int16_t (*random)(int16_t));
// The wrong-answer script: xRandom(2) + 3 level redrawn until it differs
// from the previous one; at levels 1 to 3 then 6 + xRandom(2) when too few
// creatures are out, else 3.
int16_t wrongScript(int16_t level, int16_t previous, bool tooFew, int16_t (*random)(int16_t));
// The spoken help after the wrongs-th wrong count (1 the first) at levels
// 1 and 2; 0 at the other levels (the help stays as it was).
int16_t smartHelpSpeech(int16_t level, int wrongs, bool tooMany, int16_t target,
                        int16_t (*random)(int16_t));
// The hint after 30 s of waiting; hintCount is 1 or 2 (cycled by the game).
int16_t hintScript(int16_t level, int out, int16_t hintCount);

// Judging a click on the host (or Enter): the state it leads to and
// whether the answer is right. At level 3 any group out is right (the
// target becomes the count). With nothing out: level 0 resumes the
// target's open door (14) or judges a selected other door wrong (24), else
// the host repeats the instruction (6).
constexpr int16_t kStateInstruction = 6;
constexpr int16_t kStateCountOut = 14;
constexpr int16_t kStateWrong = 24;
constexpr int16_t kStateCountAgain = 30;
constexpr int16_t kStateCelebrate = 33;
struct Judgement {
    int16_t state;
    bool right;
};
// selected: the selected door, -1 for none; its number in doorValue.
Judgement judge(int16_t level, int16_t target, int out, int16_t selected, int16_t selectedValue);

// The bush's sound at a sequence position: a rustle (hideFlag negative)
// sounds 16567 at position 2 the first time in a visit, later 16567 or
// 16562; a put-back (positive) sounds 16560 at position 2 five times in
// six, and 16544 or 16545 at position 11 when no sound plays. 0 for none.
int16_t bushSound(int16_t hideFlag, int16_t position, bool firstRustle, bool soundPlaying,
                  int16_t (*random)(int16_t));
// Whether a door's eyes show: never in a door with no creature left; at
// level 0 only in the target's door, except while the host counts.
bool eyesShown(int16_t level, int16_t left, int16_t target, bool hostCounting);

// The lip tracks loaded for the whole game (0-terminated).
constexpr int kNumberList = 30;
extern const int16_t numberList[kNumberList + 1];
// Speech of a number 0 to 10, of a movement 0 to 4 (singular or plural),
// of an animal (singular or plural); 0 for values the tables lack.
int16_t numberWord(int n);
int16_t movementWord(int m, bool plural);
int16_t animalWord(int a, bool plural);

// Number sounds and animal calls.
extern const int16_t sndID[kAnimals];
extern const int16_t numberOffset[11];
extern const int16_t sndCritter[kAnimals];
// WAVE id counting n (0 to 10) for an animal; 0 outside.
int16_t creatureSound(int n, int16_t animal);

// Motion sound lists by kind: pairs {sequence position, WAVE id} ended by
// 0. Kinds without a list answer the empty list.
const int16_t* critterSndList(int16_t kind);
// The motion sound for a sequence position of a kind; 0 for none.
int16_t motionSound(int16_t kind, int16_t position);

// The host's idle and movement animations.
extern const int16_t seqBase[6];

// Dances: 17 sets of up to 10 dancers, ended by an id 0.
constexpr int kDanceSets = 17;
struct Dancer {
    int16_t x;
    int16_t y;
    int16_t id;
};
extern const Dancer dancePosInfo[kDanceSets][kMaxCreatures + 1];
// The set for key count k and key position p: 4k + (p + 1) / 2 when k is
// not 0 (kept within the table); else 4, or the first creature's animal
// below position 8.
int danceSet(int keyCount, int keyPos, int16_t firstAnimal);
int dancerCount(int set);

// Door sign picture step: 1 at levels 0 and 2, 2 + m + 6 animalIndx[a] at
// level 3 for the door's first creature; 0 at level 1 (not drawn).
extern const int16_t animalIndx[kAnimals];
int16_t doorSignStep(int16_t level, int16_t firstKind);
// The target sign's text: digits for 1 to 10, a blank for 0 and below,
// nothing (empty) above 10.
const char* targetText(int16_t target, char (&buf)[4]);
// Whether a door's number is printed: levels 0 and 2, a target of 0 or
// more and the door still in play.
bool doorNumberShown(int16_t level, int16_t target, bool inPlay);

// Talk items.
constexpr int16_t kTalkEnd = 0;
constexpr int16_t kPose1 = 1;
constexpr int16_t kPose2 = 2;
constexpr int16_t kPose3 = 3;
constexpr int16_t kRedrawDoorSigns = 98;
constexpr int16_t kRedrawTarget = 99;
constexpr int16_t kSayTarget = 100;
constexpr int16_t kSayTarget2 = 101;
constexpr int16_t kSayMovement = 102;
constexpr int16_t kSayAnimal = 103;
constexpr int16_t kSayMovements = 104;
constexpr int16_t kSayWrong = 105;
constexpr int16_t kBushHide = 110;
constexpr int16_t kBushHideResponse = 11004;

// The talk scripts.
extern const int16_t* const welcomeList;
constexpr int kIntros = 17;
constexpr int kHints = 31;
constexpr int kWrongs = 9;
extern const int16_t* const introList[kIntros];
extern const int16_t* const hintList[kHints];
extern const int16_t* const wrongList[kWrongs];
extern const int16_t* const rewardList[4];
// Set before use: one speech id after a pose.
extern int16_t numberSign[3];
extern int16_t smartHelpSnd[3];

// The host's object and extra object for a pose item (1 to 3).
struct Pose {
    int16_t host;
    int16_t xtra;
};
Pose poseOf(int16_t item);
// The extra object that goes with a host object (initFizTalk's rule).
Pose hostPose(int16_t object);

// What the talk stepper asks of the screen.
struct TalkScreen {
    // A lip track or a sound still plays: the step waits.
    bool (*busy)();
    // Speak a lip-sync id.
    void (*say)(int16_t id);
    // The host takes a pose item 1 to 3.
    void (*pose)(int16_t item);
    void (*doorSigns)();
    void (*targetSign)();
    // The bush plays its hide animation.
    void (*bushHide)();
    // The script ended (pose 2 taken): the game advances one state.
    void (*advance)();
};
// The problem's facts the speech items read.
struct TalkFacts {
    int16_t target;
    int16_t animal;
    int16_t movement;
    int16_t wrongNumber;
};
// The cursor over a script and its pending pause.
struct FizTalk {
    const int16_t* script = nullptr;
    int cursor = 0;
    int pause = 0;
};
// Restart the talk on a script.
void startTalk(FizTalk& talk, const int16_t* script);
// One step: does nothing while the screen is busy or a pause counts down;
// else takes the next item. A talk with no script does nothing.
void doFizTalk(FizTalk& talk, const TalkFacts& facts, const TalkScreen& screen);
// The lip-sync id an item speaks for these facts; 0 for items that speak
// nothing.
int16_t itemSpeech(int16_t item, const TalkFacts& facts);

// The game's state, shared by its screen and its flow (the tests read it).
extern int16_t level;
extern int16_t gCurrPattern;
extern int16_t gTargetNumber;
extern int16_t doorNumber[kDoors];
extern int16_t doorValue[kDoors];
extern int16_t doorSeqPos[kDoors];
extern int16_t doorSelected;
extern int16_t gCurrDoor;
extern int16_t gTargetAnimal;
extern int16_t gTargetMovement;
extern int16_t gCreatureCount;
extern int16_t gCreatureNumber;
extern int16_t gWrongNumber;
extern int16_t gNumAttempts;
extern int16_t gDoorAWait;
extern int16_t nobodyHome;
extern int16_t gCountOut;
extern int16_t gFoundFlag;
extern int16_t gTargetDir;
extern int16_t hideFlag;
extern int16_t whimseyFlag;
extern int16_t hostAnimFlag;
extern int16_t gIntroFlag;
extern int16_t gIntroCount;
extern int16_t gWelcomeFlag;
extern int16_t gPlayAgain;
extern int16_t gHintFlag;
extern int16_t gHintCount;
extern int16_t gHelpFlag;
extern int16_t keyIncrement;
extern int16_t levelIncrement;
extern int16_t gHostAnim;
extern int16_t gBushHelp;
extern int16_t gDanceAnimal;
extern int16_t gDanceIndx;
extern uint32_t gElapsedTime;
extern uint32_t gIdleTime;
extern uint32_t gSmHelpTime;
extern int16_t animSeq;
extern FizTalk fizTalk;

// A creature out in front of the doors (creature slot k of gObject).
struct CreatureOut {
    int16_t kind = 0;
    int16_t door = -1;
    // 0 still, 1 dancing, 2 dancing alone with its sounds, 9 a dancer.
    int16_t dance = 0;
    bool removed = false;
};
extern CreatureOut critterOut[kMaxCreatures];
// The problem's creatures behind the doors.
extern Creatures critterInfo;

// The screen (clubscreen.cpp).
void loadImages();
void loadCreature();
void loadDancer();
void setupDance();
void loadResponse(int16_t id);
void freeResponse();
void setupScreen();
void displayScreen(int16_t ys);
void setupBackground(int16_t ys);
void displayTarget(int16_t ys, bool show);
void displayNumber(int16_t door, int16_t ys, bool show);
// The target sign and the four door signs, in both halves, shown.
void redrawSigns();
void closeDoor(int16_t door);
void openDoor(int16_t door);
// Brings the door's creatures out (placesOut); answers how many.
int setupCreature(int16_t door);
// Every creature stops and hides.
void removeCreature();
void startDance(int16_t k, int16_t how);
void prepareHost(int16_t object);
void initFizTalk(int16_t object);
// The host says a lip-sync id (a plain sound when it has no track).
void speak(int16_t id);
// A lip track or a sound still plays.
bool talkBusy();
// The talk and the sound stop, the host goes back to his idle pose.
void hush();
// Steps the talk over a script; a stopped talk starts it afresh.
void talk(const int16_t* script);
void resetTalk();
// The line being said stops; the script goes on with its next item.
void cutLine();
// The host plays a response once (whimseyFlag flag: 2 an idle animation,
// 3 the celebration), then stands idle again.
void playHostAnim(int16_t id, int16_t flag = 2);
void idleAnim();
// Creature k leaves the screen.
void creatureLeaves(int16_t k);
void playCreatureSound(int n, int16_t animal);
// The bush plays a response: a rustle (how -1) or a put-back (1).
void startBush(int16_t how, int16_t response);
// The host's celebration (response 11014) plays once.
void startCelebration();
bool celebrating();
// A lip track loaded this frame starts.
void startLips();
bool bushBusy();
bool hostIdleAnimating();
bool doorOpening();
// The frame's animation steps and the update.
void animateFrame();
// The game's reaction to a door that finished opening.
void doorOpened(int16_t door);
// The bush took creatures back: they leave the count.
void creaturesRemoved();
// The reward animation ended (state 45 follows).
bool rewardDone();
void startReward();
// Screen objects: the exit sign's and a door's click areas.
bool onExit(int16_t x, int16_t y);
bool onDoor(int16_t door, int16_t x, int16_t y);
bool onHost(int16_t x, int16_t y);
bool onTargetSign(int16_t x, int16_t y);
bool onBush(int16_t x, int16_t y);
bool onCreature(int16_t k, int16_t x, int16_t y);
void disposeScreen();

} // namespace club
