// The shape game's screen: its start and end, the frame step at 60 frames
// a second with a tick one frame in seven, the game's states from the
// welcome to the final reward, the idle whimsies and help, the input gate
// and the keys and mouse.
#include "activities.h"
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
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxtrace.h"
#include "transitn.h"
#include "wapplic.h"

#include <algorithm>
#include <iterator>

namespace ship {

// Runs one visit to the shape game. ShipShapeDriver loads the pictures, makes the first problem
// and hands four procedures to SetupHandlers; after that idleProc runs each frame and, on a tick,
// moves the pieces and then lets stateStep act on animSeq, the shared state number. Most mouse and
// key actions first pass screenReady, which may cut speech short and rewrite animSeq before a new
// state is chosen. A nonzero hostAnimFlag holds input back, and several states wait for
// whimseyFlag to fall to 0. Reward pictures are found by counting back from aoCount, so the order
// of loading matters.
int16_t animSeqX;
// One-based index into inviteList; state 2 sets it to level + 1 and state 3 subtracts the 1 again.
int16_t gInviteFlag;
// Zero until the invitation or the directions of levels 2 and 3 have been given in this visit; the
// driver clears it at the start.
int16_t gYourTurn;
int16_t gHintFlag;
int16_t gKeyAnim;
// Frames counted since the last tick; idleProc clears it when it passes kTickFrames.
int16_t gTimer;
// A deadline on the millisecond clock, not a duration: idleAnim acts once now() has passed it.
uint32_t gElapsedTime;
// Alternates between 1 and 0 at each idle deadline, so that a whimsy and a spoken help take turns.
int16_t hintFlag;
int16_t gFont14;

namespace {

constexpr int16_t kBackground = 25000;
constexpr int16_t kFont = 1014;
constexpr int16_t kFramesPerSecond = 60;
constexpr int16_t kTickFrames = 6;
constexpr uint32_t kIdleMs = 10000;
constexpr uint32_t kHelpMs = 40000;
constexpr int16_t kExitX = 550;
constexpr int16_t kExitY = 408;
constexpr int16_t kLeaveSound = 32033;
constexpr int16_t kLeaveTransition = 22;
constexpr int16_t kWaiting = 21;
constexpr int16_t kHalfKey = 4;
// The number of help speeches of each level. They lie one after another in helpList, 7 + 5 + 6 + 7
// = 25 entries, which is why state 14 clamps its index to 0 through 24.
constexpr int16_t kHelpLimit[kLevels] = {7, 5, 6, 7};
constexpr int16_t animList[4] = {15516, 15518, 15510, 15512};
// Picture ids of the final rewards, where 0 marks an unused place. The last id loaded is the
// host's body and the ones before it are the extra pieces, so the order within a row matters.
constexpr int16_t kFinalReward[kLevels][4] = {
    {15042, 15052, 0, 0}, {15062, 15061, 0, 0}, {15054, 15056, 15057, 15055}, {15044, 15045, 0, 0}};
constexpr int16_t kHalfKeyFloor = 15109;
constexpr int16_t kFloorPropA = 8;
constexpr int16_t kFloorPropB = 9;

// The position in this table becomes the entry number used all over the game, so ids can't be
// reordered or inserted freely: entry(0) is 212, the exit picture, and entry(15) is 15002.
const int16_t aoRes[kFixedEntries] = {212,   503,   15320, 15321, 15310, 15311, 15300, 15301, 15008, 15009,
                                      15610, 15611, 15612, 15613, 15004, 15002, 15003, 15110, 15120, 15121,
                                      15235, 15236, 15237, 15205, 15215, 15111, 15112, 16507};

uint32_t now()
{
    return timerGetMilliSecondCount();
}

void resetDeadlines()
{
    gElapsedTime = now() + kIdleMs;
    gSmHelpTime = now() + kHelpMs;
}

// Gives -1 when the host isn't placed, so comparisons with a step number simply fail.
int16_t bodyStep()
{
    return placed(hostInfo) ? hostInfo->next->seqPos : -1;
}

int16_t restPose()
{
    return level < 2 ? kEntryBody26 : 15;
}

bool bothStraightened()
{
    return straightened(0) && straightened(1);
}

bool hasAnimation(const ACT& o)
{
    return placed(&o) && (o.anim || o.curr->cel >= 0);
}

// An object the frame's update looks at: one with an animation, or one
// whose last picture still has to be erased.
void addShown(ACT* o)
{
    if (hasAnimation(*o))
        cAddAnim(o);
}

// Moves an object one step on and plays the sound as step 2 comes up; a sound of 0 means silence.
void advance(ACT* o, int16_t soundAtTwo)
{
    cProcessAnim(o);
    if (soundAtTwo && o->next->seqPos == 2)
        SoundStart(soundAtTwo);
}

void drawPiece(const ACT& o, int16_t ys)
{
    if (placed(&o) && o.anim && o.next->cel >= 0)
        AODrawCel(o.anim, o.next->cel, o.next->f.xL, int16_t(o.next->f.yT + ys));
}

// The list is emptied first because the entry numbers count from its beginning.
void loadImages()
{
    cFreeImages();
    for (int16_t id : aoRes)
        cLoadImage(id);
}

// The exit picture follows ys, but the key strip is drawn the same way whichever half is asked
// for.
void setupBackground(int16_t ys)
{
    AODrawCel(entry(0), 0, kExitX, int16_t(kExitY + ys));
    zntDrawKeyPos(kGame, entry(kEntryKeyStrip), 0);
}

// Draws the whole board at once, back to front: the host first, then objects 6 to 9, then 0 to 5,
// the hiliter and objects 10 to 17, so later pieces cover earlier ones. With ys at 480 the picture
// is built in the lower half, from where newProblem dissolves it into view.
void displayScreen(int16_t ys)
{
    drawPiece(*hostInfo, ys);
    if (hostXtra)
        drawPiece(*hostXtra, ys);
    for (int k = 6; k <= 9; ++k)
        drawPiece(gObject[k], ys);
    for (int k = 0; k <= 5; ++k)
        drawPiece(gObject[k], ys);
    if (gHiliterIndx >= 0)
        drawPiece(gObject[kHiliterObject], ys);
    for (int k = 10; k <= 17; ++k)
        drawPiece(gObject[k], ys);
    setupBackground(ys);
    // A direct draw to the visible half must also put the exit picture into the lower half, which
    // newProblem otherwise does through its own call.
    if (ys == 0)
        setupBackground(480);
}

void setupScreen()
{
    for (int k = 0; k < 28; ++k)
        gObject[k] = ACT{};
    // Cleared before the body is set up and pointed at object 21 only afterwards, so no pointer
    // from the previous problem is in force during the first cInitImage.
    hostXtra = nullptr;
    cInitImage(hostInfo, entry(kEntryBody), 295, 160, 1);
    hostXtra = &gObject[21];
    cInitImage(hostXtra, entry(15), 297, 53, 1);
    setupBoard();
    if (level < 2) {
        cInitImage(&gObject[kFloorPropA], entry(7), 243, 280, 1);
        cInitImage(&gObject[kFloorPropB], entry(6), 237, 294, 1);
    }
    // Input stays blocked until a state clears this flag again.
    hostAnimFlag = 1;
}

// Shows the problem that generateProblem has already chosen and loaded, so that call must come
// first. It ends in state 43, which speaks a remark before the level's own opening.
void newProblem()
{
    SetWatchCursor();
    RestoreBackground();
    setupScreen();
    displayScreen(480);
    dissolve(0, 480, 640, 480, 0, 0);
    RestoreBackground();
    setupBackground(480);
    // Draws one of 24136 to 24141. A draw of 24138 is replaced, by 24143 on levels 0 and 1 and by
    // 24136 on levels 2 and 3.
    int16_t remark = int16_t(24136 + xRandom(6));
    if (remark == 24138)
        remark = level < 2 ? int16_t(24143) : int16_t(24136);
    responseList[1] = remark;
    talkReset();
    animSeq = 43;
    SetArrowCursor();
}

void exitActivity()
{
    gMainNewProc = SceneDriver;
    gTransitionSound = int16_t(kLeaveSound + xRandom(3));
    gTransitionFlag = kLeaveTransition;
}

void endGame()
{
    LeaveWithKey(int16_t(kLeaveSound + xRandom(3)));
}

// The talk and the sound stop.
void hush()
{
    lipsIndx = 0;
    talkFlag = 0;
    SoundStop();
}

// The level's final reward: the body plays it once and stays.
void finalReward()
{
    SetWatchCursor();
    freeWynAnim();
    // Marks where the host's animations begin in the list, so it has to be taken after the old
    // ones are freed and before the new ones are loaded.
    aoWynAnim = aoCount;
    for (int16_t id : kFinalReward[level])
        if (id)
            cLoadImage(id);
    SetArrowCursor();
    // The host takes the last picture loaded: on level 0 that is 15052, and the extra piece below
    // gets 15042 from aoCount - 2.
    prepareHost(int16_t(aoCount - 1));
    if (level == 2) {
        if (hostXtra)
            hideNext(hostXtra);
        // Level 2 has three extra pieces. Counting back from the host's 15055, objects 25, 26 and
        // 27 get 15057, 15056 and 15054.
        for (int16_t i = 0; i < 3; ++i) {
            gObject[25 + i] = ACT{};
            show(&gObject[25 + i], entry(int16_t(aoCount - 2 - i)), 0, 0, 1);
        }
    } else {
        hostXtra = &gObject[21];
        const bool zero = level == 0;
        show(hostXtra, entry(int16_t(aoCount - 2)), zero ? int16_t(329) : int16_t(0), zero ? int16_t(269) : int16_t(0), 1);
    }
    // Both flags are set after prepareHost, so these values hold whatever that call leaves in
    // them; state 42 then waits for whimseyFlag to reach 0.
    hostSeq = 99;
    whimseyFlag = 99;
    hostAnimFlag = 1;
    updateLevel();
}

// The floor prop of the half-key and last-key rewards steps on; false at
// its end.
bool floorPropPlays()
{
    ACT* prop = &gObject[kFloorPropB];
    if (!hasNextStep(prop))
        return false;
    advance(prop, 3073);
    return true;
}

// The picture is given by its distance from the end of the list, so this must run before anything
// else is loaded.
void showFloorReward(int16_t fromEnd)
{
    gObject[kFloorPropB] = ACT{};
    show(&gObject[kFloorPropB], entry(int16_t(aoCount - fromEnd)), 243, 280, 1);
}

// Runs on each tick of the waiting state. A whimsy in progress only gets its sounds and pushes the
// idle deadline on; otherwise the 10-second deadline brings a whimsy or a help speech in turn, and
// the 40-second one starts the smart help.
void idleAnim()
{
    if (whimseyFlag != 0) {
        sndEffect(idleSndList[std::clamp<int16_t>(gKeyAnim, 0, 3)], bodyStep());
        gElapsedTime = now() + kIdleMs;
        return;
    }
    if (now() > gElapsedTime) {
        hintFlag = int16_t(hintFlag ? 0 : 1);
        if (hintFlag) {
            SoundStop();
            // Levels 0 and 1 choose between the first two entries of animList, levels 2 and 3
            // between the last two.
            gKeyAnim = int16_t(xRandom(2) + (level >= 2 ? 2 : 0));
            loadResponse(animList[gKeyAnim]);
            prepareHost(int16_t(aoCount - 1));
            --animSeq;
            whimseyFlag = 5;
        } else {
            animSeq = 13;
        }
        return;
    }
    // A zero gSmHelpTime means that no deadline is set, which is how generateProblem leaves it.
    if (gSmHelpTime && now() > gSmHelpTime && animSeq == kWaiting) {
        gSmHelpTime = now() + kHelpMs;
        std::fill(std::begin(smartHelpSnd), std::end(smartHelpSnd), 0);
        if (level == 0) {
            smartHelpSnd[0] = 1;
            smartHelpSnd[1] = 24308;
        }
        // Entering at state 23 skips state 22, so help given for idling isn't counted as a wrong
        // attempt. animSeqX tells state 25 where to return once the sound ends.
        animSeqX = kWaiting;
        animSeq = 23;
    }
}

// Turns the banner's content into one or two words. For 24228 the shown icon gives the second
// word: icon 14 lies in the range 13 to 16 and takes sndShape[1], while other icons index
// sndCategory.
void bannerSpeech()
{
    if (bannerList[0] == 24228) {
        const int16_t icon = gBannerIcon;
        const int16_t name = icon >= 13 && icon <= 16 ? sndShape[icon - 13]
                                                      : sndCategory[std::clamp<int16_t>(icon, 0, kIcons - 1)];
        bannerList[0] = gSndSelected;
        bannerList[1] = name;
        bannerList[2] = 0;
    } else {
        bannerList[1] = 0;
    }
    initWynTalk(level < 2 ? 22 : 15);
    talkFlag = 0;
    talkReset();
    animSeq = 47;
}

// One step of the state machine, run once a tick. Some cases, such as 9 and 10, assign no next
// state themselves, so the helpers they call are part of the path. A case that assigns animSeq
// after prepareHost settles the state itself, and that order must stay.
void stateStep()
{
    switch (animSeq) {
    case 0:
        loadWynAnim(15150);
        talkReset();
        // The welcome is spoken only while gWelcomeFlag is still 0. The line after it makes the
        // flag 1 or 2, which state 1 uses as a one-based index and which makes later visits start
        // at state 2.
        animSeq = gWelcomeFlag ? 2 : 1;
        gWelcomeFlag = int16_t(1 + xRandom(2));
        break;
    case 1:
        doWynTalk(welcomeList[gWelcomeFlag - 1]);
        break;
    case 2:
        animSeq = 3;
        gInviteFlag = int16_t(level + 1);
        if (level >= 2) {
            // On levels 2 and 3 the invitation comes once a visit; after that the game goes
            // straight to waiting.
            if (gYourTurn) {
                prepareHost(15);
                animSeq = kWaiting;
            } else {
                gYourTurn = 1;
                gInviteFlag = level == 2 ? 3 : 4;
                animSeq = 3;
                loadWynAnim(15160);
            }
        }
        talkReset();
        break;
    case 3:
        doWynTalk(inviteList[std::clamp<int16_t>(gInviteFlag, 1, 4) - 1]);
        break;
    case 4:
        if (level == 0) {
            loadResponse(15022);
            prepareHost(int16_t(aoCount - 1));
            whimseyFlag = 4;
        } else if (level == 1) {
            animSeq = 7;
        } else {
            prepareHost(15);
            animSeq = kWaiting;
        }
        break;
    case 5:
        if (whimseyFlag == 0) {
            gInviteFlag = 0;
            gIntroFlag = 1;
            talkReset();
            animSeq = 6;
        }
        break;
    case 6:
        doWynTalk(introList[gIntroFlag]);
        break;
    case 7:
        // An object with a subcategory is introduced by a speech; otherwise the host begins
        // fetching at once.
        if (subCategory(objectStack[kFirstObject])) {
            responseList[1] = 24187;
            talkReset();
            animSeq = 8;
        } else {
            hostAnimFlag = 1;
            animSeq = 9;
        }
        break;
    case 8:
        doWynTalk(responseList);
        break;
    case 9:
        hostAnimFlag = 1;
        prepareHost(17);
        whimseyFlag = 2;
        gHelpCount = -1;
        break;
    case 10:
        // The new object appears in the hand when the body reaches step 1. Each stack place owns
        // two pictures, so the third object, with objectCount 2, uses kFirstObjectPicture + 4.
        if (bodyStep() == 1) {
            prepareHost(kEntryBody26);
            objectInfo = &gObject[kHandObject];
            *objectInfo = ACT{};
            const int16_t n = std::clamp<int16_t>(objectNumber(objectStack[kFirstObject + objectCount]), 0, kObjects - 1);
            show(objectInfo, entry(int16_t(kFirstObjectPicture + 2 * objectCount)), objectPos[n][0], objectPos[n][1], 1);
        }
        break;
    case 11:
        if (whimseyFlag == 0) {
            if (const int16_t s = objectSound(objectStack[kFirstObject + std::min<int16_t>(objectCount, 5)]))
                SoundStart(s);
            animSeq = 12;
            hostAnimFlag = 0;
        }
        break;
    case 12:
        if (!SoundTest()) {
            // The directions follow the first object only. The flag is needed besides the count,
            // because a rejected object leaves objectCount at 0 and would otherwise bring the
            // directions back.
            if (objectCount == 0 && gDirectionFlag == 0) {
                gDirectionFlag = 1;
                hostAnimFlag = 1;
                animSeq = 19;
            } else {
                animSeq = kWaiting;
            }
        }
        break;
    case 13:
        talkReset();
        // The count starts at -1, so the first request gives speech 0; after the level's last
        // speech it wraps round to 0.
        if (++gHelpCount >= kHelpLimit[level])
            gHelpCount = 0;
        animSeq = 14;
        break;
    case 14:
        if (gHelpCount < 0)
            gHelpCount = 0;
        doWynTalk(helpList[std::clamp(gHelpFlag + gHelpCount, 0, 24)]);
        break;
    case 15:
        animSeq = kWaiting;
        break;
    case 16:
        talkReset();
        animSeq = 17;
        doWynTalk(responseList);
        break;
    case 17:
        doWynTalk(responseList);
        break;
    case 18:
        animSeqX = kWaiting;
        animSeq = 22;
        break;
    case 19:
        talkReset();
        // Level 0 picks hints 0 to 2 and level 1 picks 3 to 5; levels 2 and 3 share hint 6.
        gHintFlag = int16_t(xRandom(3) + 3 * level);
        if (level >= 2) {
            gHintFlag = 6;
            loadWynAnim(15160);
        }
        hostAnimFlag = 0;
        animSeq = 20;
        break;
    case 20:
        doWynTalk(hintList[std::clamp<int16_t>(gHintFlag, 0, 6)]);
        break;
    case kWaiting:
        idleAnim();
        hostAnimFlag = 0;
        // Both cubbies show a category and no banner moves: the problem
        // is solved even when the last banner's speech never started.
        if (animSeq == kWaiting && level >= 2 && bothStraightened() && bannerAnim[0] == 0 && bannerAnim[1] == 0) {
            hostAnimFlag = 1;
            animSeq = 34;
        }
        break;
    case 22:
        // States 22 to 25 work like a subroutine: count the attempt, reset the talk, speak the
        // smart help, wait for silence and go on at animSeqX. Whoever enters must set animSeqX
        // first.
        wrongAttempt();
        animSeq = 23;
        break;
    case 23:
        talkCount = talkDelay = 0;
        animSeq = 24;
        break;
    case 24:
        if (!SoundTest())
            doWynTalk(smartHelpSnd);
        break;
    case 25:
        if (!SoundTest())
            animSeq = animSeqX;
        break;
    case 26:
        hostAnimFlag = 1;
        if (bodyStep() == 1 && whimseyFlag != 3)
            prepareHost(15);
        break;
    case 27:
        // stackSelected counts from kFirstPiece, while judgeObject expects a slot number that
        // counts from 0.
        if (judgeObject(int16_t(stackSelected - kFirstPiece))) {
            animSeq = 30;
        } else {
            animSeqX = 28;
            animSeq = 22;
        }
        break;
    case 28:
        if (!SoundTest()) {
            startRejection();
            animSeq = 29;
        }
        break;
    case 29:
        if (rejectionDone()) {
            endRejection();
            hostAnimFlag = 1;
            // The rejected object doesn't raise objectCount, so state 9 fetches whatever now lies
            // at the same stack place.
            animSeq = 9;
        }
        break;
    case 30:
        acceptObject();
        animSeq = 31;
        break;
    case 31:
        ++objectCount;
        hostAnimFlag = 1;
        animSeq = objectCount < kObjectsPerProblem ? 9 : 34;
        break;
    case 34:
        if (!SoundTest()) {
            // A negative result means that the level is finished; a result equal to kHalfKey leads
            // to the half-key reward in state 37, and other results go on to state 41.
            keyIncrement = endProblem();
            if (keyIncrement < 0)
                levelIncrement = 1;
            animSeq = 35;
        }
        break;
    case 35:
        if (!SoundTest()) {
            responseList[1] = int16_t(24233 + xRandom(5));
            talkReset();
            animSeq = 36;
        }
        break;
    case 36:
        doWynTalk(responseList);
        break;
    case 37:
        if (keyIncrement == kHalfKey) {
            gFloorIndx = xRandom(2);
            loadResponse(int16_t(15095 + gFloorIndx));
            // The response's pictures are used from the end of the list: aoCount - 3 is the floor
            // prop, aoCount - 1 the host's first animation in state 38 and aoCount - 2 the one
            // that follows in state 39.
            if (level >= 2)
                showFloorReward(3);
            animSeq = 38;
        } else {
            if (levelIncrement && level == 3) {
                // Loaded before the host's next animations, so that the
                // final reward's loading keeps it.
                freeWynAnim();
                cLoadImage(kHalfKeyFloor);
                aoWynAnim = aoCount;
                showFloorReward(1);
            }
            animSeq = 41;
        }
        break;
    case 38:
        // On levels 2 and 3 the host waits until the prop has played to its end.
        if (level >= 2 && floorPropPlays())
            break;
        prepareHost(int16_t(aoCount - 1));
        whimseyFlag = 4;
        hostAnimFlag = 1;
        break;
    case 39:
        if (bodyStep() == 2)
            SoundStart(gFloorIndx == 0 ? 3064 : 3065);
        if (whimseyFlag == 0) {
            whimseyFlag = 4;
            hostAnimFlag = 1;
            show(hostInfo, entry(int16_t(aoCount - 2)), hostInfo->x, hostInfo->y, 1);
            animSeq = 40;
        }
        break;
    case 40:
        sndEffect(rewardSndList[4 + std::clamp<int16_t>(gRewardIndx, 0, 7)], bodyStep());
        if (whimseyFlag == 0)
            prepareHost(15);
        break;
    case 41:
        // The usual end of a problem: the next one is made and shown. Only a finished level goes
        // on to the final reward.
        if (!levelIncrement) {
            gZNTAutoLeveled = 0;
            generateProblem();
            newProblem();
            break;
        }
        if (level == 3 && floorPropPlays())
            break;
        finalReward();
        animSeq = 42;
        break;
    case 42:
        if (whimseyFlag != 0) {
            if (level == 2)
                for (int k = 25; k <= 27; ++k)
                    cProcessAnim(&gObject[k]);
            sndEffect(rewardSndList[level], bodyStep());
        } else {
            endGame();
        }
        break;
    case 43:
        doWynTalk(responseList);
        break;
    case 44:
        // The remark on a new problem is over. Level 0 goes to its introduction, level 1 to its
        // first object, and levels 2 and 3 hear the directions once before they wait for the
        // player.
        if (!SoundTest() && whimseyFlag == 0) {
            if (level == 0) {
                animSeq = 5;
            } else if (level == 1) {
                animSeq = 7;
            } else if (gYourTurn == 0) {
                gYourTurn = 1;
                hostAnimFlag = 1;
                animSeq = 19;
            } else {
                prepareHost(15);
                animSeq = kWaiting;
            }
        }
        break;
    case 46:
        bannerSpeech();
        break;
    case 47:
        doWynTalk(bannerList);
        break;
    case 48:
        animSeq = prevSeq;
        // A banner may have interrupted a board that was solved meanwhile, so this check overrides
        // the return to prevSeq.
        if (level >= 2 && bothStraightened()) {
            hostAnimFlag = 1;
            animSeq = 34;
        }
        break;
    // Numbers without a case, such as 32, 33 and 45, start a new problem. The 41 set here doesn't
    // last, since newProblem sets state 43.
    default:
        animSeq = 41;
        generateProblem();
        newProblem();
        break;
    }
}

// The frame's draw list, drawn within the working half.
void drawFrame()
{
    // The list is rebuilt for each frame, and the order of the calls sets the order of the
    // objects: hiliter between objects 9 and 10, then the host, the hand's object and the rejected
    // one.
    gAnimCount = 0;
    for (int k = 0; k <= 9; ++k)
        addShown(&gObject[k]);
    if (gHiliterIndx >= 0)
        addShown(&gObject[kHiliterObject]);
    for (int k = 10; k <= 17; ++k)
        addShown(&gObject[k]);
    addShown(hostInfo);
    if (hostXtra)
        addShown(hostXtra);
    if (objectInfo || hasAnimation(gObject[kHandObject]))
        addShown(&gObject[kHandObject]);
    if (gObject[kRejectObject].anim)
        addShown(&gObject[kRejectObject]);
    if (level == 2 && animSeq == 42)
        for (int k = 25; k <= 27; ++k)
            addShown(&gObject[k]);
    // Drawing is clipped at 480 for the update alone; the limit goes back to 960 because other
    // drawing here uses the lower half.
    gClipBottom = 480;
    cUpdateAnim();
    gClipBottom = 960;
    // A hidden hiliter has been erased.
    if (gHiliterIndx >= 0 && placed(&gObject[kHiliterObject]) && gObject[kHiliterObject].curr->cel < 0)
        gHiliterIndx = gFloorIndx = -1;
}

// The frame procedure. Dragging and drawing run on every full pass so that they stay smooth, while
// animation and game states advance on ticks only, about 8.6 times a second (60 / 7).
void idleProc()
{
    SetAnimSpeed(kFramesPerSecond);
    // In state -1 nothing moves until the opening sound is over; a key or click stops the sound
    // and so lets the game begin.
    if (animSeq == -1) {
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    if (UpdateBackground()) {
        // When a popup's idle procedure is still noted, it is cleared and the level isn't compared
        // on this pass. Otherwise a changed player level drops the current problem for a new one.
        if (gPopIdleProc) {
            gPopIdleProc = nullptr;
        } else if (GetUserLevel(kGame) != level) {
            generateProblem();
            newProblem();
            return;
        }
        setupBackground(480);
    }
    const bool tick = ++gTimer > kTickFrames;
    if (tick) {
        gTimer = 0;
        hostTickFace();
    }
    if (level >= 2)
        dragFrame();
    drawFrame();
    if (!tick)
        return;
    tickBanners();
    hostTickPiece();
    hostTickBody();
    tickHand();
    tickSlots();
    if (animSeq != 38)
        tickRejection();
    // The deadlines run only while the game waits and nothing is dragged; on any other tick they
    // are moved ahead again.
    if (animSeq != kWaiting || gDragIndx != 0)
        resetDeadlines();
    stateStep();
    startWynLips();
}

// The input gate: 0 when the input was consumed or must wait.
int16_t screenReady()
{
    // The object in the hand is changing its picture and the new one hasn't been drawn yet.
    if (objectInfo && placed(objectInfo) && objectInfo->curr->cel != objectInfo->next->cel)
        return 0;
    if (whimseyFlag == 3)
        return 0;
    // States above 44 belong to the banner. The input cuts it short and returns to the state it
    // interrupted, unless the board turns out to be solved.
    if (animSeq > 44) {
        hush();
        prepareHost(restPose());
        animSeq = prevSeq;
        if (level >= 2 && bothStraightened()) {
            hostAnimFlag = 1;
            animSeq = 34;
            return 0;
        }
    } else if ((animSeq == 11 && whimseyFlag == 0) || animSeq == 12) {
        hush();
        prepareHost(restPose());
        animSeq = kWaiting;
        hostAnimFlag = 0;
    } else if (animSeq == 1 || animSeq == 3 || animSeq == 6 || animSeq == 43) {
        // During the welcome, invitation, introduction or opening remark the input only ends the
        // speech; it does nothing else.
        hush();
        prepareHost(15);
        return 0;
    } else if (animSeq == 14 || animSeq == 20) {
        // Help and hints can be broken off and the same input still counts. The '1' key in state
        // 14, for example, moves to state 21, passes the gate and then asks for the next help
        // speech.
        hush();
        prepareHost(restPose());
        animSeq = kWaiting;
        hostAnimFlag = 0;
    }
    return hostAnimFlag == 0 ? 1 : 0;
}

bool pressed(const ACT& o, int16_t x, int16_t y)
{
    return placed(&o) && o.anim && cFrameSelected(&o.next->f, x, y);
}

void screenHandler()
{
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (animSeq == -1) {
        SoundStop();
        return;
    }
    // The exit is tested before the gate, so the player can leave during speech and animations as
    // well.
    FRAME exitSign{};
    if (cGetAnimFrame(&exitSign, entry(0), 1, kExitX, kExitY) >= 0 && cFrameSelected(&exitSign, x, y)) {
        exitActivity();
        return;
    }
    resetDeadlines();
    if (!screenReady())
        return;
    if (level >= 2) {
        // With both cubbies sorted the board is finished, and a click must not move a piece before
        // state 34 takes over.
        if (bothStraightened())
            return;
        hideHiliter();
        pressBoard(x, y);
    }
    // On levels 0 and 1 the labels and cubbies answer only while there is an object in the hand.
    if ((objectInfo && level < 2) || level >= 2) {
        for (int16_t side = 0; side < 2; ++side) {
            if (!pressed(gObject[16 + side], x, y))
                continue;
            const int16_t name = side == 0 ? gSndCategory1 : gSndCategory2;
            // The name 24116 stands in for a more specific word, which is kept for each side in
            // gSndIcon1 and gSndIcon2.
            bannerList[0] = name == 24116 ? (side == 0 ? gSndIcon1 : gSndIcon2) : name;
            bannerList[1] = 0;
            setupBanner();
            return;
        }
        for (int16_t s = 0; s < kSlots; ++s) {
            if (pressed(gObject[s], x, y)) {
                selectCubby(s);
                return;
            }
        }
    }
    if (objectInfo && level < 2 && pressed(*objectInfo, x, y)) {
        const int16_t code = objectStack[kFirstObject + std::min<int16_t>(objectCount, 5)];
        const int16_t n = std::clamp<int16_t>(objectNumber(code), 0, kObjects - 1);
        // The word is chosen in order: the subcategory's word if there is one, then the object's
        // entry in sndObject, and its entry in sndObjectName when that is 0.
        bannerList[0] = subCategory(code) ? genericWord(subCategory(code)) : sndObject[n] ? sndObject[n] : sndObjectName[n];
        bannerList[1] = 0;
        setupBanner();
        return;
    }
    FRAME host = placed(hostInfo) ? hostInfo->next->f : FRAME{};
    // The host is drawn as two objects, so their frames are joined and a click on either one asks
    // for help.
    if (hostXtra && placed(hostXtra) && hostXtra->anim)
        cUnionFrame(&host, &host, &hostXtra->next->f);
    if (placed(hostInfo) && cFrameSelected(&host, x, y))
        animSeq = 13;
}

void keyEventHandler()
{
    const int16_t code = gEventCode;
    if (animSeq == -1) {
        SoundStop();
        return;
    }
    resetDeadlines();
    zntCheatKeys(code, kGame, entry(kEntryKeyStrip));
    // The order inside matters: screenReady may itself bring the game to the waiting state, so
    // animSeq has to be read second.
    const auto waiting = [] { return screenReady() && animSeq == kWaiting; };
    switch (code) {
    case kEscape:
        exitActivity();
        break;
    case kCtrlL:
        zntShowDebug(kGame);
        break;
    case kCtrlP:
        gPopNewProc = PopDriver;
        break;
    case '1':
    case kKeyF1:
        if (waiting())
            animSeq = 13;
        break;
    case kKeyLeft:
    case kKeyRight:
        if (waiting()) {
            const int16_t side = code == kKeyLeft ? 0 : 1;
            if (level < 2)
                selectCubby(int16_t(3 * side));
            else
                keyToCubby(side);
        }
        break;
    case kKeyDown:
        if (waiting() && level >= 2)
            keyOutOfCubby();
        break;
    case kSpace:
        if (!waiting())
            break;
        if (level >= 2) {
            selectNext();
        } else if (objectInfo) {
            bannerList[0] = objectName(objectStack[kFirstObject + std::min<int16_t>(objectCount, 5)]);
            bannerList[1] = 0;
            setupBanner();
        }
        break;
    default:
        break;
    }
}

// The draw procedure is cleared first, before the pictures and the font are released.
void driverDispose()
{
    gDrawProc = nullptr;
    UpdatePlayerRec();
    ResetHandlers();
    FreeLIPS();
    cFreeImages();
    aoWynAnim = 0;
    fntDispose(gFont14);
}

} // namespace

} // namespace ship

// The order of the setup matters: the fixed pictures must be in the list before generateProblem
// adds the problem's own, the pattern order must exist before a level-0 problem is taken from it,
// and setupScreen needs both sets of pictures. The handlers come last, when everything they use is
// ready.
void ShipShapeDriver()
{
    using namespace ship;
    QMXTrace("ShipShapeDriver");
    DrawBackgroundScreen(kBackground, kBackground);
    gDrawProc = drawMask;
    gFont14 = fntNew(kFont);
    loadImages();
    setupGameOrder();
    generateProblem();
    gYourTurn = 0;
    animSeq = -1;
    gToGWfrom = 1;
    gTimer = 0;
    setupScreen();
    displayScreen(0);
    SetupHandlers(keyEventHandler, screenHandler, driverDispose, idleProc);
}
