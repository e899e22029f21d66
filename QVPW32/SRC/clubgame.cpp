// The counting game's flow: the choice of a problem, its start on the
// screen, the game's states from the welcome to the reward, the help when
// the child waits, the input gate, the keys and the mouse, and the ways
// out to the scene or the gateway.
#include "activities.h"
#include "countingclub.h"
#include "screeninit.h"
#include "shipshape.h"

#include "dispatch.h"
#include "gateway.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "playerrec.h"
#include "popup.h"
#include "scene.h"
#include "zntprogress.h"

#include "animlist.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxtrace.h"
#include "transitn.h"
#include "wapplic.h"

#include <algorithm>

namespace club {

// Runs from 0 to kLevels - 1, as generateProblem clamps it. That range lets it index kHintRange
// and rewardList without a further check.
int16_t level;
// Three patterns make a group, so dividing by 3 gives the group back when state 36 marks it.
int16_t gCurrPattern;
// Negative at level 3 until the first door opens and openForChild makes it 0. The judging there
// then replaces it with the child's own count.
int16_t gTargetNumber;
// What is still behind each door. It falls as creatures come out; 0 is an empty door, -1 a door
// out of play.
int16_t doorNumber[kDoors];
// The numbers as dealt. They stay put while doorNumber falls, so a door can still be recognised as
// the target after it has been emptied.
int16_t doorValue[kDoors];
int16_t doorSeqPos[kDoors];
int16_t doorSelected = -1;
int16_t gCurrDoor = -1;
int16_t gTargetAnimal = -1;
int16_t gTargetMovement = -1;
int16_t gCreatureCount;
// The cursor of the counting states: the index of the next creature to count, and after the step
// the number just spoken.
int16_t gCreatureNumber;
// Stays -1 until the first wrong try of a problem. Any value from 0 up costs the child the
// first-try credit in judgeAnswer and state 36.
int16_t gWrongNumber = -1;
int16_t gNumAttempts;
// Positive once the level-0 target door has been reached, -1 when an arrow key has just opened it,
// otherwise 0. doorReached turns 0 into 1 and -1 into 0.
int16_t gDoorAWait;
int16_t nobodyHome;
int16_t gCountOut;
int16_t gFoundFlag;
// Set to 1 when the target is asked for, so that asking again with nothing out leads to the door
// or the instruction instead.
int16_t gTargetDir;
int16_t hideFlag;
int16_t whimseyFlag;
// Nonzero makes screenReady refuse input and doorOpened do nothing. Each idleStep clears it, so
// the gate opens again once the game is back to waiting.
int16_t hostAnimFlag;
int16_t gIntroFlag;
int16_t gIntroCount = -1;
int16_t gWelcomeFlag;
int16_t gPlayAgain;
int16_t gHintFlag;
int16_t gHintCount;
int16_t gHelpFlag;
int16_t keyIncrement;
int16_t levelIncrement;
int16_t gHostAnim = -1;
int16_t gBushHelp;
int16_t gDanceAnimal;
int16_t gDanceIndx = -1;
uint32_t gElapsedTime;
uint32_t gIdleTime;
// Zero means the smart help is off, so it must be tested before the time is compared.
uint32_t gSmHelpTime;
// The state that stateStep runs in each frame. The input handlers write it too, so an input
// redirects the game from the next frame on.
int16_t animSeq = -1;
FizTalk fizTalk;

namespace {

constexpr int16_t kBackground = 11000;
constexpr int16_t kScreenRows = 480;
constexpr uint32_t kHintMs = 30000;
constexpr uint32_t kIdleMs = 10000;
constexpr uint32_t kHelpMs = 40000;
constexpr int16_t kLeaveSound = 32007;
constexpr int16_t kLeaveTransition = 20;
constexpr int16_t kHalfKey = 4;
constexpr int16_t kEmptyRemark = 16550;
constexpr int16_t kRustle = 11003;
constexpr int16_t kDanceLine1 = 23192;
constexpr int16_t kDanceLine2 = 23194;
constexpr int16_t kDanceEnd = 30209;
// The hint scripts of each level's instruction.
constexpr int16_t kHintRange[kLevels][2] = {{0, 4}, {5, 8}, {9, 11}, {12, 14}};
// The state after leaving: nothing more happens.
constexpr int16_t kGone = 46;

// Set by whichever way out comes first. It keeps a second exitActivity from replacing the
// transition already chosen.
bool left;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

// Keeps a script index inside its table: with n = 6, -1 becomes 0 and 9 becomes 5.
int16_t clampIndex(int16_t i, int n)
{
    return int16_t(std::clamp<int>(i, 0, n - 1));
}

// Accepts -1, so callers can pass doorSelected unchecked. It compares doorValue because doorNumber
// no longer holds the dealt number once creatures are out.
bool targetDoor(int16_t d)
{
    return d >= 0 && d < kDoors && doorValue[d] == gTargetNumber;
}

// idleProc calls this in every frame outside states 8 and 11, so both delays are measured from the
// moment the waiting begins. The smart help's time is left alone.
void resetWaiting()
{
    gElapsedTime = now() + kHintMs;
    gIdleTime = now() + kIdleMs;
}

// Sets up the data of a problem without starting its flow. The level comes first, since the group,
// the row, the creatures and the intro line all depend on it.
void generateProblem()
{
    zntPuzzleStart();
    zntValidateKeyPos(kGame);
    level = int16_t(std::clamp<int>(zntSelectDataSet(kGame), 0, kLevels - 1));
    const int16_t group = FindGameIndex(kGame, groupsOpen(level, GetUserKeyPos(kGame)));
    // For example, group 2 with a draw of 1 gives pattern 7, and 7 / 3 leads back to group 2.
    gCurrPattern = int16_t(3 * group + xRandom(3));
    const int16_t* row = problemRow(level, gCurrPattern);
    gTargetNumber = level == 3 ? int16_t(-row[0]) : row[0];
    gTargetAnimal = chooseAnimal(gTargetNumber, gTargetAnimal, xRandom);
    for (int16_t d = 0; d < kDoors; ++d) {
        doorSeqPos[d] = 1;
        doorNumber[d] = row[1 + d];
    }
    shuffleDoors(doorNumber, xRandom);
    // Copied only after the shuffle; otherwise doorValue would name the numbers of other doors.
    std::copy(std::begin(doorNumber), std::end(doorNumber), std::begin(doorValue));
    // gTargetMovement still holds the last problem's movement here, so the call has to come before
    // the assignment below.
    critterInfo = chooseCreatures(level, gTargetAnimal, gTargetMovement, doorNumber, xRandom);
    gTargetMovement = critterInfo.movement;
    loadCreature();
    gCurrDoor = -1;
    doorSelected = -1;
    whimseyFlag = 0;
    hideFlag = 0;
    gCreatureCount = gCreatureNumber = 0;
    gCountOut = 0;
    gTargetDir = 0;
    gWrongNumber = -1;
    gDoorAWait = 0;
    keyIncrement = levelIncrement = 0;
    gNumAttempts = 0;
    gSmHelpTime = 0;
    nobodyHome = 0;
    // Starting from -1, the count runs 0, 1, 0, 1, so the intro lines take turns from problem to
    // problem.
    if (++gIntroCount > 1)
        gIntroCount = 0;
    gIntroFlag = int16_t(level != 0 && gIntroCount == 1 ? level + 7 : level + 4);
}

// The signs, the exit and the key strip into the background half.
void backgroundSigns()
{
    setupBackground(kScreenRows);
    displayTarget(kScreenRows, false);
    for (int16_t d = 0; d < kDoors; ++d)
        displayNumber(d, kScreenRows, false);
}

// Expects generateProblem to have run, as it draws the doors and target set there and branches on
// the level. The screen is built in the background half first and then dissolved into view.
void newProblem()
{
    SetWatchCursor();
    hush();
    RestoreBackground();
    setupScreen();
    displayScreen(kScreenRows);
    dissolve(0, kScreenRows, 640, 400, 0, 0);
    RestoreBackground();
    backgroundSigns();
    // Only the first call after the driver starts plays an intro, with a line that replaces
    // generateProblem's choice. Later problems go straight to the instruction in state 6, and
    // level 3 does so even the first time.
    if (gPlayAgain == 0) {
        gIntroFlag = level != 0 ? int16_t(15 + xRandom(2)) : int16_t(2 + xRandom(2));
        animSeq = 3;
        gPlayAgain = 1;
    } else {
        animSeq = 6;
    }
    if (level == 3)
        animSeq = 6;
    hostAnimFlag = 1;
    SetArrowCursor();
}

void nextProblem()
{
    gZNTAutoLeveled = 0;
    generateProblem();
    newProblem();
}

// Changes no screen itself: it leaves the next driver, the sound and the transition in globals. A
// repeated Escape or click on the exit is ignored.
void exitActivity()
{
    if (left)
        return;
    left = true;
    gMainNewProc = SceneDriver;
    gTransitionSound = int16_t(kLeaveSound + xRandom(3));
    gTransitionFlag = kLeaveTransition;
}

void updateLevel() {}

void endGame()
{
    left = true;
    updateLevel();
    LeaveWithKey(int16_t(kLeaveSound + xRandom(3)));
}

void emptyRemark()
{
    SoundStart(int16_t(kEmptyRemark + xRandom(10)));
}

// Uses gNumAttempts, so state 26 raises that before calling. A result of 0 keeps the line already
// in smartHelpSnd[1].
void CreateSmartHelp()
{
    if (const int16_t s = smartHelpSpeech(level, gNumAttempts, gCreatureCount > gTargetNumber, gTargetNumber, xRandom))
        smartHelpSnd[1] = s;
}

void stopDancing()
{
    for (int16_t k = 0; k < gCreatureCount && k < kMaxCreatures; ++k)
        critterOut[k].dance = 0;
}

bool anyDancing()
{
    for (int16_t k = 0; k < gCreatureCount && k < kMaxCreatures; ++k)
        if (critterOut[k].dance != 0)
            return true;
    return false;
}

// Draws into both halves, so the background copy does not keep the old number.
void redrawDoorSign(int16_t d)
{
    displayNumber(d, 0, false);
    displayNumber(d, kScreenRows, true);
}

// Every door closes and leaves play.
void doorsOut(bool closeAll)
{
    for (int16_t d = 0; d < kDoors; ++d) {
        if (closeAll)
            closeDoor(d);
        // -1 rather than 0: an empty door can still be opened, but arrowInput passes over a
        // negative one.
        doorNumber[d] = -1;
    }
    redrawSigns();
}

// Judging (state 23).
void judgeAnswer()
{
    // Level 3 has no set target. With five creatures out the target becomes 5, and both halves
    // show it before the judging.
    if (level == 3) {
        gTargetNumber = gCreatureCount;
        displayTarget(0, false);
        displayTarget(kScreenRows, true);
    }
    const Judgement j = judge(level, gTargetNumber, gCreatureCount, doorSelected,
                              doorSelected >= 0 ? doorValue[doorSelected] : 0);
    if (!j.right) {
        animSeq = kStateWrong;
        return;
    }
    // Counted now; a first try's group is marked after the celebration.
    UpdateNumProb(kGame, gWrongNumber < 0 ? 1 : 0);
    // Back to 0 so that state 30, which adds one before it speaks, starts its count at one.
    gCreatureNumber = 0;
    doorsOut(true);
    doorSelected = -1;
    animSeq = j.state;
}

void wrongAnswer()
{
    // The last script is passed in along with whether too few creatures are out.
    gHelpFlag = wrongScript(level, gHelpFlag, gCreatureCount < gTargetNumber, xRandom);
    // Level 0 records its wrong number where the wrong door is chosen, so it is not overwritten
    // here.
    if (level >= 1)
        gWrongNumber = gCreatureCount;
    UpdateAttempts(kGame, 0);
    resetTalk();
    animSeq = 25;
}

// The help when the child waits (states 8 and 11).
void idleStep()
{
    hostAnimFlag = 0;
    // While the bush or the host is moving, the idle time is pushed ahead, so a full pause follows
    // the end of the movement.
    if (bushBusy() || hostIdleAnimating()) {
        gIdleTime = now() + kIdleMs;
        return;
    }
    // The instruction hint comes before the idle animation, and the smart help is looked at last.
    // At most one of them starts in a frame.
    if (now() > gElapsedTime) {
        // With creatures out, the count goes 0, 1, 2, 1, 2, so two kinds of hint alternate. With
        // none out it stays as it was.
        if (gCreatureCount > 0)
            gHintCount = gHintCount == 1 ? int16_t(2) : int16_t(1);
        gHintFlag = hintScript(level, gCreatureCount, gHintCount);
        resetTalk();
        animSeq = 7;
        return;
    }
    if (now() > gIdleTime) {
        idleAnim();
        return;
    }
    // At level 0 with enough creatures out, none of the branches below applies and smartHelpSnd[1]
    // keeps its last line.
    if (gSmHelpTime && now() > gSmHelpTime) {
        if (level == 3)
            smartHelpSnd[1] = 16626;
        else if (gCreatureCount < gTargetNumber)
            smartHelpSnd[1] = 16603;
        else if (level != 0)
            smartHelpSnd[1] = 16623;
        // Set ahead at once, because resetWaiting does not touch this time and the help would
        // otherwise start again on returning to the wait.
        gSmHelpTime = now() + kHelpMs;
        animSeq = 27;
    }
}

// Draws until the hint differs from the last one, and skips hint 2 when the target is 1. The loop
// can end because every range keeps at least two choices: level 2 has 9 to 11, less the last one
// used.
void chooseHint()
{
    const int16_t lo = kHintRange[level][0];
    const int16_t hi = kHintRange[level][1];
    int16_t h;
    do
        h = int16_t(lo + xRandom(int16_t(hi - lo + 1)));
    while (h == gHintFlag || (h == 2 && gTargetNumber == 1));
    gHintFlag = h;
}

// The level-0 door now open (state 14).
void doorReached()
{
    const int16_t d = doorSelected;
    if (level != 0 || d < 0) {
        animSeq = 11;
        return;
    }
    if (targetDoor(d)) {
        // Read before gDoorAWait changes. A first arrival finds 0, stores 1 and picks a line from
        // 11 to 14; a later one finds 1 and picks 16.
        const bool waited = gDoorAWait > 0;
        if (gDoorAWait == 0)
            gDoorAWait = 1;
        else if (gDoorAWait < 0)
            gDoorAWait = 0;
        gHintFlag = waited ? int16_t(16) : int16_t(11 + xRandom(4));
        animSeq = 17;
        return;
    }
    numberSign[1] = numberWord(doorValue[d]);
    // A door already out of play is not announced; the game just goes back to waiting.
    animSeq = doorNumber[d] < 0 ? 8 : 9;
}

// All of a door's creatures come out and the host counts them (state 18).
void countOut(int16_t from)
{
    // The index of the first creature to count, fixed before setupCreature adds more. With three
    // already out, state 13 passes 3 and the host goes on with "four"; state 17 passes 0 and
    // starts at one.
    gCreatureNumber = from;
    setupCreature(doorSelected);
    gCountOut = 1;
    animSeq = 18;
}

void sayNumber(int16_t n)
{
    initFizTalk(kObjHostTalk);
    speak(numberWord(n));
}

// Called once per frame, so a new animSeq takes effect in the next frame, except that state 12
// runs 13 at once at level 2. The states that only call talk name no next state here.
void stateStep()
{
    switch (animSeq) {
    case 0:
        resetTalk();
        // The flag is cleared by InitCountingClub and not by the driver, so a later visit skips
        // the welcome and begins with the intro.
        animSeq = gWelcomeFlag ? 3 : 1;
        break;
    case 1:
        talk(welcomeList);
        break;
    case 2:
        gWelcomeFlag = 1;
        animSeq = 6;
        break;
    case 3:
        gWelcomeFlag = 1;
        resetTalk();
        animSeq = 4;
        break;
    case 4:
        talk(introList[clampIndex(gIntroFlag, kIntros)]);
        break;
    case 5:
        if (!talkBusy())
            animSeq = 6;
        break;
    case 6:
        redrawSigns();
        chooseHint();
        resetTalk();
        animSeq = 7;
        break;
    case 7:
        talk(hintList[clampIndex(gHintFlag, kHints)]);
        break;
    case 8:
        // Hints from 27 up hand over to state 11, and the index is cleared so that the next pass
        // through state 8 waits as usual.
        if (gHintFlag >= 27) {
            gHintFlag = 0;
            animSeq = 11;
        } else {
            idleStep();
        }
        break;
    case 9:
        resetTalk();
        animSeq = 10;
        break;
    case 10:
        talk(numberSign);
        break;
    case 11:
        idleStep();
        break;
    case 12:
        // Level 2 brings out a door's whole group and counts it, where the other levels take one
        // creature per step.
        if (level == 2) {
            animSeq = 13;
            stateStep();
            break;
        }
        if (doorSelected >= 0 && doorNumber[doorSelected] > 0 && gCreatureCount < kMaxCreatures) {
            // Taken before setupCreature, as the newcomer's index for the dance and the sound.
            const int16_t k = gCreatureCount;
            if (setupCreature(doorSelected) > 0) {
                // Lowered only when a creature really came out, so the sign and the creatures
                // agree: a door of 4 shows 3 with one out.
                --doorNumber[doorSelected];
                startDance(k, 0);
                SoundStart(sndCritter[clampIndex(kindAnimal(critterOut[k].kind), kAnimals)]);
                redrawDoorSign(doorSelected);
                ++gCreatureNumber;
            }
        }
        animSeq = 11;
        break;
    case 13:
        if (doorSelected < 0 || doorNumber[doorSelected] <= 0)
            animSeq = 11;
        else
            countOut(gCreatureCount);
        break;
    case 14:
        doorReached();
        break;
    case 15:
        talk(introList[clampIndex(gHintFlag, kIntros)]);
        break;
    case 16:
        animSeq = 11;
        break;
    case 17:
        // A wrong door only gives its sound. The target door is counted out unless its creatures
        // are already out, in which case the sound is repeated.
        if (!targetDoor(doorSelected)) {
            if (doorSelected >= 0 && doorValue[doorSelected] != 0)
                playCreatureSound(doorValue[doorSelected], gTargetAnimal);
            animSeq = 8;
        } else if (gCreatureCount == gTargetNumber || doorNumber[doorSelected] <= 0) {
            playCreatureSound(gTargetNumber, gTargetAnimal);
            animSeq = 8;
        } else {
            countOut(0);
        }
        break;
    case 18: {
        const int16_t k = gCreatureNumber;
        if (k >= gCreatureCount || k >= kMaxCreatures) {
            animSeq = 20;
            break;
        }
        const int16_t d = critterOut[k].door;
        // The door empties in step with the spoken count: a door of 3 goes to 2, 1 and 0 while the
        // host says one, two, three.
        if (d >= 0 && doorNumber[d] > 0)
            --doorNumber[d];
        startDance(k, 1);
        ++gCreatureNumber;
        sayNumber(gCreatureNumber);
        animSeq = 19;
        break;
    }
    case 19:
        // Waits for the spoken number to end, so that the words do not cut each other off.
        if (!talkBusy())
            animSeq = gCreatureNumber < gCreatureCount ? int16_t(18) : int16_t(20);
        break;
    case 20:
        initFizTalk(kObjHostIdle);
        if (level == 0) {
            // Level 0 has just one group to find, so all doors leave play now and only the
            // selected one is closed.
            doorsOut(false);
            closeDoor(doorSelected);
            doorSelected = -1;
            resetTalk();
            animSeq = 21;
        } else {
            animSeq = 8;
        }
        break;
    case 21:
        // The line is spoken until state 22 has set gFoundFlag. The driver clears that flag, so
        // each visit can hear it again.
        if (gFoundFlag == 0)
            talk(introList[1]);
        else
            animSeq = 22;
        break;
    case 22:
        if (!anyDancing()) {
            gFoundFlag = 1;
            gCountOut = 0;
            animSeq = 8;
        }
        break;
    case 23:
        judgeAnswer();
        break;
    case 24:
        wrongAnswer();
        break;
    case 25:
        talk(wrongList[clampIndex(gHelpFlag, kWrongs)]);
        break;
    case 26:
        ++gNumAttempts;
        CreateSmartHelp();
        animSeq = 27;
        break;
    case 27:
        resetTalk();
        animSeq = 28;
        break;
    case 28:
        if (!SoundTest())
            talk(smartHelpSnd);
        break;
    case 29:
        if (!SoundTest())
            animSeq = 8;
        break;
    case 30:
        ++gCreatureNumber;
        // Restarts the dance of all creatures counted so far: at the third number, indices 0 to 2
        // dance together.
        for (int16_t k = 0; k < gCreatureNumber && k < kMaxCreatures; ++k)
            startDance(k, 1);
        sayNumber(gCreatureNumber);
        animSeq = 31;
        break;
    case 31:
        if (!talkBusy())
            animSeq = gCreatureNumber < gCreatureCount ? int16_t(30) : int16_t(32);
        break;
    case 32:
        initFizTalk(kObjHostIdle);
        animSeq = 33;
        break;
    case 33:
        for (int16_t k = 0; k < gCreatureCount && k < kMaxCreatures; ++k)
            startDance(k, 1);
        gCountOut = 1;
        startCelebration();
        animSeq = 34;
        break;
    case 34:
        if (celebrating() || talkBusy())
            break;
        if (level == 0) {
            playHostAnim(seqBase[clampIndex(gTargetMovement, 6)]);
            animSeq = 35;
        } else {
            animSeq = 36;
        }
        break;
    case 35:
        if (SoundTest())
            break;
        // The last creature leaves first, and the sound is given the number remaining. With three
        // out, index 2 goes and the sound gets 2; the frame after the last one moves on.
        if (gCreatureCount > 0) {
            --gCreatureCount;
            creatureLeaves(gCreatureCount);
            playCreatureSound(gCreatureCount, gTargetAnimal);
        } else {
            animSeq = 36;
        }
        break;
    case 36:
        if (talkBusy() || whimseyFlag != 0)
            break;
        // Only a problem solved without a wrong try counts towards the key and marks its group.
        // After a mistake keyIncrement stays 0 and state 38 deals the next problem.
        if (gWrongNumber < 0) {
            SetUserGameCount(kGame, int16_t(GetUserGameCount(kGame) + 1));
            MarkGame(kGame, int16_t(gCurrPattern / 3));
            keyIncrement = 1;
        }
        animSeq = 38;
        break;
    case 38: {
        int16_t r = 0;
        if (keyIncrement) {
            // A negative result means a new level, and kHalfKey leads to the dance without one.
            // Any other result goes straight to the next problem.
            r = zntUpdateKeyPos(kGame, ship::entry(kObjKeyStrip));
            if (r < 0)
                levelIncrement = 1;
        }
        if (!keyIncrement || (r != kHalfKey && r >= 0)) {
            nextProblem();
            break;
        }
        // At level 0 the creatures have already left one by one in state 35.
        if (level >= 1)
            removeCreature();
        animSeq = 39;
        break;
    }
    case 39:
        loadDancer();
        gHostAnim = levelIncrement ? int16_t(1) : int16_t(0);
        numberSign[1] = xRandom(4) < 2 ? kDanceLine1 : kDanceLine2;
        resetTalk();
        animSeq = 40;
        break;
    // Both states speak from numberSign; state 41 changes its second entry in between.
    case 40:
    case 42:
        talk(numberSign);
        break;
    case 41:
        gCountOut = 0;
        setupDance();
        numberSign[1] = kDanceEnd;
        resetTalk();
        animSeq = 42;
        break;
    case 43:
        // The dance alone returns to play; only a new level goes on to the reward and out of the
        // game.
        if (!levelIncrement) {
            nextProblem();
            break;
        }
        gHostAnim = level;
        startReward();
        resetTalk();
        animSeq = 44;
        break;
    case 44:
        talk(rewardList[level]);
        break;
    case 45:
        if (rewardDone()) {
            endGame();
            animSeq = kGone;
        }
        break;
    default:
        break;
    }
}

// The screen back after the grown-ups' overlay.
void restoreScreen()
{
    backgroundSigns();
    redrawSigns();
    setupBackground(0);
    // Slots without a current step or without a following one are left alone.
    for (int k = 0; k <= kSlotReward; ++k)
        if (gObject[k].curr && gObject[k].next)
            gObject[k].curr->cel = kStepEnd;
}

void idleProc()
{
    if (animSeq == -1) {
        // The game holds its first state until the sound from the scene is over; a key or click
        // can stop that sound sooner.
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    if (animSeq == kGone)
        return;
    if (UpdateBackground()) {
        // If the player's level was changed meanwhile, the current problem no longer fits and a
        // new one is dealt. Otherwise the same problem is drawn again and goes on.
        if (!gPopIdleProc && GetUserLevel(kGame) != level) {
            generateProblem();
            newProblem();
            return;
        }
        gPopIdleProc = nullptr;
        restoreScreen();
    }
    animateFrame();
    // Done before stateStep, so when a wait begins idleStep finds fresh times and does not fire at
    // once.
    if (animSeq != 8 && animSeq != 11)
        resetWaiting();
    stateStep();
    startLips();
}

// The input gate: whether the input may act.
bool screenReady()
{
    // An input during these lines is used up by skipping them: 42 becomes 43 and 44 becomes 45. A
    // false result can therefore still have changed the state.
    if (animSeq == 42 || animSeq == 44) {
        hush();
        ++animSeq;
        return false;
    }
    if (doorOpening() || (bushBusy() && hideFlag > 0))
        return false;
    if (animSeq == 1) {
        cutLine();
        return false;
    }
    // Skipping the welcome or intro also uses up the input, so an impatient click does not open a
    // door as well.
    if (animSeq == 0 || (animSeq >= 2 && animSeq <= 5)) {
        hush();
        animSeq = 6;
        return false;
    }
    // Here the instruction is cut short but the input still acts, because the flag tested at the
    // end is cleared. The signs are redrawn since state 6 may not have run yet.
    if (animSeq == 6 || animSeq == 7) {
        hush();
        redrawSigns();
        animSeq = 8;
        hostAnimFlag = 0;
    } else if (animSeq == 14 || animSeq == 15 || animSeq == 16 || animSeq == 21) {
        hush();
        animSeq = 11;
        hostAnimFlag = 0;
    }
    return hostAnimFlag == 0;
}

// A click on the host or Enter: judging, or with nothing out the level-0
// door, the wrong door or the instruction again.
void judgeInput()
{
    stopDancing();
    if (gCreatureCount > 0) {
        // Closes the input gate until the game waits again, so a second click cannot judge the
        // same answer twice.
        hostAnimFlag = 1;
        animSeq = 23;
        return;
    }
    // Only level 0 can be answered by a door alone, so the other levels pass no door.
    const int16_t d = level == 0 ? doorSelected : int16_t(-1);
    const Judgement j = judge(level, gTargetNumber, 0, d, d >= 0 ? doorValue[d] : 0);
    if (j.state == kStateWrong) {
        nobodyHome = 2;
        gWrongNumber = doorValue[d];
        hostAnimFlag = 1;
    }
    animSeq = j.state;
}

// The target sign or '1': the target again.
void targetInput(bool byKey)
{
    if (gCreatureCount == 0 && gTargetDir == 1) {
        gTargetDir = 0;
        const bool door = byKey ? doorSelected >= 0 : targetDoor(doorSelected);
        animSeq = level == 0 && door ? int16_t(14) : int16_t(6);
        return;
    }
    if (byKey && gCreatureCount == gTargetNumber) {
        animSeq = 6;
        return;
    }
    gTargetDir = 1;
    // Only 1 to 10 are spoken. A level-3 target of 0 or below leaves the state as it is.
    if (gTargetNumber >= 1 && gTargetNumber <= 10) {
        numberSign[1] = numberWord(gTargetNumber);
        animSeq = 9;
    }
}

void bushInput()
{
    // A bush or host already moving is not started again, and level 0 has no use of the bush.
    if (level < 1 || bushBusy() || hostIdleAnimating())
        return;
    resetWaiting();
    if (gSmHelpTime)
        gSmHelpTime = now() + kHelpMs;
    if (gCreatureCount == 0)
        startBush(-1, xRandom(2) == 0 ? kRustle : kBushHideResponse);
    else
        startBush(1, kBushHideResponse);
}

// A door opens for the child; at level 3 the first one shows the signs.
void openForChild(int16_t d)
{
    // Opening alone brings nobody out; doorOpened carries on from doorSelected, which is set here.
    openDoor(d);
    doorSelected = d;
    nobodyHome = 0;
    if (level == 3 && gTargetNumber < 0) {
        gTargetNumber = 0;
        redrawSigns();
    }
}

void doorInput(int16_t d)
{
    resetWaiting();
    gSmHelpTime = now() + kHelpMs;
    gCurrDoor = d;
    const bool closed = doorSeqPos[d] != 2 && doorSeqPos[d] != 3;
    // From level 1 on, each click does one thing: it opens a closed door, brings creatures out of
    // an open one, or closes an empty one with a remark.
    if (level != 0) {
        if (closed) {
            openForChild(d);
        } else if (doorNumber[d] > 0) {
            doorSelected = d;
            hostAnimFlag = 1;
            animSeq = 12;
        } else {
            closeDoor(d);
            doorSelected = -1;
            emptyRemark();
        }
        return;
    }
    if (!closed) {
        if (!targetDoor(d)) {
            closeDoor(doorSelected);
            doorSelected = -1;
            emptyRemark();
        } else if (doorNumber[d] > 0) {
            hostAnimFlag = 1;
            animSeq = 17;
        }
        return;
    }
    if (doorSelected >= 0 && doorSelected != d) {
        // With the target door already open and waiting, a click elsewhere prompts the child
        // through state 14 instead of closing it.
        if (gDoorAWait > 0 && targetDoor(doorSelected)) {
            animSeq = 14;
            return;
        }
        closeDoor(doorSelected);
        doorSelected = -1;
    }
    if (!targetDoor(d)) {
        // A wrong level-0 door stays shut, gives its sound and counts as a wrong try. One out of
        // play does nothing.
        if (doorNumber[d] >= 0) {
            playCreatureSound(doorValue[d], gTargetAnimal);
            nobodyHome = 1;
            gWrongNumber = doorValue[d];
        }
        return;
    }
    playCreatureSound(gTargetNumber, gTargetAnimal);
    // Once the right door is found, the others leave play and their signs are redrawn.
    for (int16_t o = 0; o < kDoors; ++o) {
        if (o == d)
            continue;
        doorNumber[o] = -1;
        redrawDoorSign(o);
    }
    openDoor(d);
    doorSelected = d;
}

void spaceInput()
{
    const int16_t d = doorSelected;
    if (d < 0)
        return;
    // An empty door closes. At level 0 a door out of play also lands here and is noted as a wrong
    // number.
    if (doorNumber[d] <= 0) {
        closeDoor(d);
        doorSelected = -1;
        if (level != 0) {
            emptyRemark();
        } else if (doorValue[d] >= 0) {
            playCreatureSound(doorValue[d], gTargetAnimal);
            nobodyHome = 1;
            gWrongNumber = doorValue[d];
        }
        return;
    }
    // At level 0 the door must have reached position 3 before the space bar acts.
    if (level == 0 && doorSeqPos[d] != 3)
        return;
    if (level == 0 && !targetDoor(d)) {
        playCreatureSound(doorValue[d], gTargetAnimal);
        nobodyHome = 1;
        gWrongNumber = doorValue[d];
        return;
    }
    hostAnimFlag = 1;
    animSeq = level == 0 ? int16_t(17) : int16_t(12);
}

void arrowInput(int16_t code)
{
    if (level == 0 && gCreatureCount > 0)
        return;
    // Position 2 is a door still on its way, so the arrows wait for it.
    if (doorSelected >= 0 && doorSeqPos[doorSelected] == 2)
        return;
    if (doorSelected >= 0) {
        if (level == 0 && gDoorAWait != 0) {
            animSeq = 14;
            return;
        }
        closeDoor(doorSelected);
        doorSelected = -1;
    }
    // The doors form a two by two grid, so left and right both swap within a pair, as do up and
    // down. From door 0, down leads to 2 and right then leads to 3.
    static const int16_t across[kDoors] = {1, 0, 3, 2};
    static const int16_t upDown[kDoors] = {2, 3, 0, 1};
    const bool horizontal = code == kKeyLeft || code == kKeyRight;
    const int16_t d = gCurrDoor < 0 ? (horizontal ? int16_t(0) : int16_t(1))
                                    : (horizontal ? across[gCurrDoor] : upDown[gCurrDoor]);
    // Moved even when the door is out of play, so the child can step past it to the next one.
    gCurrDoor = d;
    resetWaiting();
    if (doorNumber[d] < 0)
        return;
    openForChild(d);
    if (level == 0 && targetDoor(d)) {
        playCreatureSound(gTargetNumber, gTargetAnimal);
        // doorReached turns this into 0 rather than 1, so after its first prompt the arrows can
        // still close this door and move on.
        gDoorAWait = -1;
    }
}

void screenHandler()
{
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (animSeq == -1) {
        SoundStop();
        return;
    }
    if (animSeq == kGone)
        return;
    // Tested before the input gate, so the way out works even while the host is speaking or busy.
    if (onExit(x, y)) {
        exitActivity();
        return;
    }
    if (!screenReady())
        return;
    // From the newest creature back, so where two overlap the later one takes the click. Creatures
    // are also tried before the doors and the host.
    for (int16_t k = int16_t(std::min<int>(gCreatureCount, kMaxCreatures) - 1); k >= 0; --k) {
        if (!onCreature(k, x, y))
            continue;
        if (critterOut[k].dance != 0) {
            critterOut[k].dance = 0;
        } else {
            startDance(k, 2);
            gDanceAnimal = critterOut[k].kind;
            gDanceIndx = k;
            gCountOut = 0;
        }
        return;
    }
    for (int16_t d = 0; d < kDoors; ++d) {
        if (onDoor(d, x, y)) {
            doorInput(d);
            return;
        }
    }
    if (onHost(x, y)) {
        if (gSmHelpTime)
            gSmHelpTime = now() + kHelpMs;
        judgeInput();
        return;
    }
    if (onTargetSign(x, y)) {
        targetInput(false);
        return;
    }
    if (onBush(x, y)) {
        bushInput();
        return;
    }
    // A click on nothing in particular while waiting with no creatures out repeats the prompt for
    // the open target door or gives a hint.
    if ((animSeq == 8 || animSeq == 11) && gCreatureCount == 0) {
        if (level == 0 && targetDoor(doorSelected)) {
            animSeq = 14;
        } else {
            gHintFlag = level == 3 ? int16_t(25) : int16_t(26);
            resetTalk();
            animSeq = 7;
        }
    }
}

void keyEventHandler()
{
    const int16_t code = gEventCode;
    if (animSeq == kGone)
        return;
    zntCheatKeys(code, kGame, ship::entry(kObjKeyStrip));
    // These keys act before the gate and in the opening wait too; the game's own keys follow in
    // the second switch.
    switch (code) {
    case kEscape:
        exitActivity();
        return;
    case kCtrlL:
        zntShowDebug(kGame);
        return;
    case kCtrlP:
        gPopNewProc = PopDriver;
        return;
    default:
        break;
    }
    // Before the game starts a key only stops the scene's sound.
    if (animSeq == -1) {
        SoundStop();
        return;
    }
    if (!screenReady())
        return;
    switch (code) {
    case kEnter:
    case kCtrlC:
        judgeInput();
        break;
    case kTab:
        bushInput();
        break;
    case kSpace:
        spaceInput();
        break;
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
        arrowInput(code);
        break;
    case '1':
    case kKeyF1:
        targetInput(true);
        break;
    default:
        break;
    }
}

void driverDispose()
{
    UpdatePlayerRec();
    ResetHandlers();
    fizTalk = FizTalk{};
    disposeScreen();
}

} // namespace

// A door that is no longer the selected one, or that opens during a host action, changes nothing.
// Otherwise level 0 goes to the prompt, and the other levels bring creatures out at once.
void doorOpened(int16_t d)
{
    if (hostAnimFlag != 0 || d != doorSelected)
        return;
    animSeq = level == 0 ? int16_t(14) : int16_t(12);
}

void creaturesRemoved()
{
    int16_t removed = 0;
    int16_t d = -1;
    // Only removed creatures at the end of the list are taken off, so the remaining indices stay
    // valid. With the last two of three removed the count drops to 1; a removed one before a
    // present one stays for now.
    while (gCreatureCount > 0 && critterOut[gCreatureCount - 1].removed) {
        --gCreatureCount;
        d = critterOut[gCreatureCount].door;
        critterOut[gCreatureCount] = CreatureOut{};
        ++removed;
    }
    gCreatureNumber = gCreatureCount;
    if (d < 0 || removed == 0)
        return;
    // Level 2 moves whole groups, so the number is replaced. Elsewhere it is added, with -1 taken
    // as 0: a door of 1 that gets two back shows 3.
    doorNumber[d] = level == 2 ? removed : int16_t(std::max<int16_t>(doorNumber[d], 0) + removed);
    redrawDoorSign(d);
}

} // namespace club

// Resets what has to last from one visit to the next; the driver leaves these three alone.
void InitCountingClub()
{
    club::gWelcomeFlag = 0;
    club::gIntroCount = -1;
    club::gHostAnim = -1;
}

void CountingClubDriver()
{
    using namespace club;
    QMXTrace("CountingClubDriver");
    DrawBackgroundScreen(kBackground, kBackground);
    loadImages();
    left = false;
    // Has to precede the screen setup and the signs, which show the numbers dealt here.
    generateProblem();
    gFoundFlag = 0;
    gBushHelp = 0;
    animSeq = -1;
    gPlayAgain = 0;
    gToGWfrom = 1;
    fizTalk = FizTalk{};
    setupScreen();
    displayScreen(0);
    backgroundSigns();
    // Installed last, so no key, click or frame reaches the game before the problem and screen are
    // ready.
    SetupHandlers(keyEventHandler, screenHandler, driverDispose, idleProc);
}
