// The letters game's screen: the diner's objects, the order card, the cook's
// and the waiter's talk with their mouths, the doors, the food's flight to
// the plate, the order's end with its recital, the table clearing and the
// key reward, the idle animations and help, and the keys and mouse.
#include "abcdiner.h"
#include "activities.h"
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
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxtrace.h"
#include "wapplic.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace diner {

// The state that stateStep acts on in a frame. At -1 the screen waits for the opening sound; 18,
// 25 and 30 wait for the child. A talk script adds one when it ends, so the state that follows a
// script must have the next number.
int16_t animSeq = -1;

namespace {

using ship::entry;
using ship::hasNextStep;
using ship::hideNext;
using ship::placed;
using ship::setStep;
using ship::show;

constexpr int16_t kBackground = 32687;
constexpr int16_t kFont = 1014;
constexpr uint32_t kIdleMs = 5000;
constexpr uint32_t kHelpMs = 40000;
constexpr int16_t kExitX = 480;
constexpr int16_t kExitY = 406;
constexpr int16_t kLeaveSound = 32027;
constexpr int16_t kLeaveTransition = 21;

// The fixed objects; the list index is the object number. The plate is
// 8320: 8321 is scene 1's background picture.
constexpr int16_t aoRes[] = {8100, 212,  502,  8010, 8012, 8001, 8002, 8200, 8201, 8202, 8120, 8023,
                             8152, 8210, 8101, 8102, 8103, 8106, 8105, 8701, 8014, 8112, 8320};
constexpr int16_t kFixed = int16_t(std::size(aoRes));
// These are places in the list of loaded pictures, so they must follow the order of aoRes. A
// response is loaded behind the fixed pictures and begins at kResponse.
enum : int16_t {
    kCookIdle = 0,
    kExitSign = 1,
    kKeyStrip = 2,
    kTilesLower = 3,
    kTilesUpper = 4,
    kDoorsLeft = 5,
    kDoorsRight = 6,
    kWaiterStart = 7,
    kWaiterOrder1 = 8,
    kWaiterOrder2 = 9,
    kIntroThing = 10,
    kFoods = 11,
    kCookInstruct = 12,
    kWaiterIdle = 13,
    kCookApprove = 17,
    kCookDisapprove = 18,
    kCounter = 19,
    kCardLine = 20,
    kPlate = 22,
    kResponse = kFixed,
};

// Slots of gObject.
constexpr int kTileSlot = 6;
// Doors fill slots 0 to 5, tiles 6 to 11 and foods 12 to 17, so a door's index leads to its tile
// and food by adding a constant.
constexpr int kFoodSlot = 12;
ACT* const plateInfo = &gObject[18];
ACT* const qvInfo = &gObject[19];
ACT* const hostInfo = &gObject[20];
ACT* const trayInfo = &gObject[21];
ACT* const counterInfo = &gObject[22];

constexpr int16_t doorPos[kDoors][2] = {{165, 48}, {277, 48}, {277, 131}, {392, 52}, {392, 134}, {392, 216}};
constexpr int16_t kCookX = 87;
constexpr int16_t kCookY = 151;
constexpr int16_t kWaiterX = 491;
constexpr int16_t kWaiterY = 160;
constexpr int16_t kPlateX = 188;
constexpr int16_t kPlateY = 257;
constexpr int16_t kCardX = 214;
constexpr int16_t kCardY[kLines] = {346, 373, 400};
// A door runs through its steps up to 6 and stands there; closing starts at 7.
constexpr int16_t kDoorOpen = 6;
constexpr int16_t kDoorClosing = 7;

// Sound lists: (step, WAVE), 0 ends.
const int16_t dishoutSnd[] = {2, 8180, 4, 8163, 5, 8165, 6, 8164, 13, 8193, 17, 8183, 0};
const int16_t paddleSnd[] = {13, 8199, 17, 8199, 21, 8199, 25, 8199, 0};
const int16_t yoyoSnd1[] = {3, 8119, 0};
const int16_t yoyoSnd2[] = {3, 8180, 8, 8183, 16, 8118, 20, 8118, 30, 8119, 0};
const int16_t yoyoSnd[] = {3, 8180, 8, 8183, 12, 8176, 20, 8184, 24, 8180, 31, 8181, 0};
const int16_t stirSnd1[] = {3, 8198, 6, 8198, 9, 8198, 12, 8166, 14, 8198, 16, 8166, 18, 8198, 22, 8198, 26, 8196, 0};
const int16_t stirSnd2[] = {6, 8183, 17, 8152, 35, 8156, 0};
const int16_t stirSnd3[] = {7, 8182, 11, 8154, 27, 8180, 32, 8173, 35, 8153, 50, 8157, 0};
const int16_t stirSnd4[] = {3, 8193, 7, 8181, 12, 8182, 22, 8173, 24, 8168, 25, 8155, 37, 8158, 40, 8170, 0};
const int16_t stirSnd5[] = {4, 8117, 0};
const int16_t wipeSnd1[] = {2, 8180, 5, 8183, 8, 8172, 14, 8172, 17, 8197, 21, 8177, 26, 8162, 0};
const int16_t dishSnd[] = {2, 8180, 5, 8182, 11, 8183, 14, 8167, 15, 8171, 0};
const int16_t plateSnd[] = {2, 8180, 6, 8183, 13, 8183, 15, 8175, 18, 8169, 0};
const int16_t rewardSnd1[] = {2,  8182, 7,  8180, 12, 8159, 15, 8159, 19, 8194, 21, 8188,
                              27, 8174, 32, 8186, 35, 8163, 37, 8180, 42, 8180, 0};
const int16_t rewardSnd2[] = {2, 8182, 7, 8180, 12, 8159, 15, 8159, 19, 8194,
                              21, 8188, 24, 8161, 28, 8174, 32, 8186, 35, 8181, 0};
const int16_t rewardSnd3[] = {2, 8182, 7, 8180, 12, 8160, 15, 8159, 19, 8194, 21, 8188, 27, 8186, 33, 8187, 37, 8195, 0};
const int16_t* const yoyoList[3] = {yoyoSnd1, yoyoSnd2, yoyoSnd};
// Matched by index to the pictures 8113 to 8117, so the two must be kept in the same order.
const int16_t* const stirList[5] = {stirSnd1, stirSnd2, stirSnd3, stirSnd4, stirSnd5};
const int16_t* const rewardList[4] = {rewardSnd1, rewardSnd2, rewardSnd3, rewardSnd2};

struct Scrap {
    int16_t id;
    int16_t sounds[7];
};
constexpr Scrap scrapSnd[] = {{8601, {2, 13112, 0}},
                              {8602, {2, 13105, 22, 13108, 0}},
                              {8603, {2, 13117, 34, 13116, 0}},
                              {8400, {1, 13109, 3, 13110, 0}},
                              {8600, {2, 13127, 9, 13122, 0}},
                              {8605, {2, 13112, 11, 13104, 16, 13116, 0}},
                              {8606, {2, 13128, 0}},
                              {8604, {3, 13116, 0}}};
// The first number is how many ids follow; the draw uses it to stay within the filled part of the
// row.
constexpr int16_t scrabList[2][6] = {{4, 8604, 8601, 8603, 8602}, {5, 8604, 8603, 8601, 8602, 8400}};

// A character's animation: idle, one picture sequence played once, done
// with it (resting on its last picture), or talking.
enum Anim : int16_t { kIdle = 0, kPlaying = 1, kTalking = 2, kDone = 3 };

int16_t hostAnimFlag;
int16_t qvAnimFlag;
// Nonzero while the tray slot's animation runs. Several states wait for tickTray to clear it.
int16_t whimseyFlag;
// 0 at rest, 1 asked to start, 2 running.
int16_t counterFlag;
int16_t gPutFlag;
int16_t gNUMFlag;
int16_t helpFlag;
int16_t qvInstruction;
int16_t gOrderFlag;
int16_t keyIncrement;
int16_t levelIncrement;
// The waiting state to return to after idle help; -1 sends the talk back to 9, where the order is
// asked again.
int16_t savedState = -1;
int16_t prevComment = -1;
int16_t idleTurn;
int16_t gEyeBlink[2];
uint32_t gElapsedTime;
uint32_t gSmHelpTime;
int16_t talkCount;
int16_t talkDelay;
int16_t lipsActive;
bool lipsCook;
bool lettersSet;
bool commentSaid;
int16_t flightFrame;
FRAME foodLoc;
int16_t flyingDoor = -1;
const int16_t* hostSounds;
const int16_t* qvSounds;
const int16_t* traySounds;
int16_t hostSoundShift;
int16_t rewardDoorHidden;
int16_t scrapCookHide;
bool wiping;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

void resetDeadlines()
{
    gElapsedTime = now() + kIdleMs;
    gSmHelpTime = now() + kHelpMs;
}

int16_t stepOf(const ACT* o)
{
    return placed(o) ? o->next->seqPos : -1;
}

// Speech with a lip track and plain sound both count, so a waiting state need not know which was
// started.
bool talking()
{
    return lipsActive != 0 || SoundTest();
}

// The tray passes a null flag because whimseyFlag tracks it instead.
void playOn(ACT* o, int16_t object, int16_t x, int16_t y, int16_t* flag)
{
    show(o, entry(object), x, y, 1);
    if (flag)
        *flag = kPlaying;
}

void cookIdle()
{
    show(hostInfo, entry(kCookIdle), kCookX, kCookY, 1);
    hostAnimFlag = kIdle;
    hostSounds = nullptr;
}

void waiterIdle()
{
    show(qvInfo, entry(kWaiterIdle), kWaiterX, kWaiterY, 1);
    qvAnimFlag = kIdle;
    qvSounds = nullptr;
}

// The talk and its sound stop.
void hush()
{
    lipsActive = 0;
    FreeLIPS();
    SoundStop();
}

// The old lip track goes first. An id of 0 or less starts nothing, and an id without lip positions
// is played as a plain sound, so the speech is heard either way.
void speak(int16_t id, bool cook)
{
    FreeLIPS();
    lipsActive = 0;
    if (id <= 0)
        return;
    LoadLIPS(id);
    if (gLipsCount > 0) {
        lipsActive = 1;
        lipsCook = cook;
        InitLipsPos(0);
    } else {
        SoundStart(id);
    }
}

// The waiter says one id in his talking pose.
void setupQVTalk(int16_t id)
{
    // The pose is shown only on entering the talk, so a second speech doesn't restart his picture.
    // Id 0 takes the pose without speaking.
    if (qvAnimFlag != kTalking)
        show(qvInfo, entry(kWaiterIdle), kWaiterX, kWaiterY, 1);
    qvAnimFlag = kTalking;
    speak(id, false);
    gElapsedTime = now() + kIdleMs;
}

void talkReset()
{
    talkCount = talkDelay = 0;
}

// One item of a script a frame; false while it waits.
bool scriptReady()
{
    // A delay counts down only after the speech has ended, so the pause follows the words and
    // doesn't overlap them.
    if (talking())
        return false;
    if (talkDelay > 0) {
        --talkDelay;
        return false;
    }
    return true;
}

void initOvTalk(int16_t pose)
{
    // Script poses run from 1 to 4 and others are clamped. Pose 3 keeps the cook where he stands;
    // the rest put him back at his usual place.
    constexpr int16_t poses[4] = {kCookIdle, 14, 15, 16};
    const int16_t object = poses[std::clamp<int16_t>(pose, 1, 4) - 1];
    const int16_t x = pose == 3 && placed(hostInfo) ? hostInfo->x : kCookX;
    const int16_t y = pose == 3 && placed(hostInfo) ? hostInfo->y : kCookY;
    show(hostInfo, entry(object), x, y, 1);
    hostAnimFlag = kTalking;
}

// Reads one script entry when ready. 0 ends the script, rests the cook and moves to the next
// state; 1 to 4 set a pose; larger numbers are speech ids; a negative number is a pause, so -10
// waits ten frames.
void doOvTalk(const int16_t* script)
{
    if (!scriptReady())
        return;
    const int16_t v = script[talkCount];
    if (v == 0) {
        cookIdle();
        talkReset();
        ++animSeq;
        return;
    }
    ++talkCount;
    // Tested before the other negatives, so it costs one frame and isn't taken as a pause of 9999.
    if (v == -9999)
        return;
    if (v < 0) {
        talkDelay = int16_t(-v);
    } else if (v <= 4) {
        initOvTalk(v);
    } else {
        // The lips move whatever picture the cook has, so a talking pose must be in place before
        // he speaks.
        if (hostAnimFlag != kTalking)
            initOvTalk(1);
        speak(v, true);
        if (v == 16137) {
            playOn(trayInfo, kIntroThing, 163, 263, nullptr);
            whimseyFlag = 1;
        }
    }
}

// The waiter's form of the script: the same end mark and pauses, but no numbered poses; kWaiter
// only puts him in his talking pose.
void doQVTalk(const int16_t* script)
{
    if (!scriptReady())
        return;
    const int16_t v = script[talkCount];
    if (v == 0) {
        waiterIdle();
        talkReset();
        ++animSeq;
        return;
    }
    ++talkCount;
    if (v < 0)
        talkDelay = int16_t(-v);
    else if (v == kWaiter)
        setupQVTalk(0);
    else
        setupQVTalk(v);
}

// The object's frame at step 1 where it stands.
FRAME frameOf(const ACT* o)
{
    return placed(o) ? o->next->f : FRAME{};
}

// The tile's and the food's places follow their door's picture.
void updateLetterPos(int d)
{
    ACT* tile = &gObject[kTileSlot + d];
    const FRAME door = frameOf(&gObject[d]);
    FRAME t{};
    A* tiles = entry(caps ? kTilesUpper : kTilesLower);
    const int16_t step = probInfo[1 + d];
    // Measured at 0, 0 the frame gives the picture's own offset, which the centring takes off. A
    // door from 165 to 265 and a tile from 10 to 50 give x = 215 - 20 - 10 = 185, so the tile
    // covers 195 to 235.
    if (cGetAnimFrame(&t, tiles, step, 0, 0) < 0)
        return;
    const int16_t x = int16_t((door.xL + door.xR) / 2 - (t.xR - t.xL) / 2 - t.xL);
    const int16_t y = int16_t((door.yT + door.yB) / 2 - (t.yB - t.yT) / 2 - t.yT);
    show(tile, tiles, x, y, step);
    const int16_t s = stepOf(&gObject[d]);
    // Level 0 shows the letters on closed doors too, level 1 only while the door is opening or
    // open, and higher levels not at all.
    const bool visible = level == 0 || (level == 1 && doorSeqPos[d] == 2 && s >= 2 && s <= kDoorOpen);
    if (!visible || !lettersSet)
        hideNext(tile);
}

void setupFoodPos(int d)
{
    const FRAME door = frameOf(&gObject[d]);
    // The foods of variant 1 come kLetters steps after those of variant 0 in the same picture.
    const int16_t step = int16_t(probInfo[1 + d] + kLetters * probInfo[8 + d]);
    FRAME f{};
    if (cGetAnimFrame(&f, entry(kFoods), step, 0, 0) < 0)
        return;
    // The food is centred across the door but stands on its lower edge, 8 or 6 pixels up according
    // to the door's picture.
    const int16_t above = d < 3 ? 8 : 6;
    const int16_t x = int16_t((door.xL + door.xR) / 2 - (f.xR - f.xL) / 2 - f.xL);
    const int16_t y = int16_t(door.yB - above - f.yB);
    show(&gObject[kFoodSlot + d], entry(kFoods), x, y, step);
    if (!lettersSet)
        hideNext(&gObject[kFoodSlot + d]);
}

void updateDoorPos(int d)
{
    show(&gObject[d], entry(d < 3 ? kDoorsLeft : kDoorsRight), doorPos[d][0], doorPos[d][1], 1);
    doorSeqPos[d] = 1;
}

// Only starts the closing. tickDoors plays the rest and sets the door back to 1; a door already
// closing is not started again.
void closeDoor(int d)
{
    if (doorSeqPos[d] == 2 && stepOf(&gObject[d]) < kDoorClosing)
        setStep(&gObject[d], kDoorClosing);
}

// The order card: each line's picture, the asked letter, and the food's
// name once the line is done (or the wrong food served on it).
void displayOrder()
{
    const int16_t font = fntNew(kFont);
    const int16_t lift = caps ? 2 : 0;
    // The finished lines and the one being asked: with one food done, two lines are drawn.
    const int lines = std::min<int>(kLines, foodCount < kLines ? foodCount + 1 : foodCount);
    for (int l = 0; l < lines; ++l) {
        FRAME f{};
        const int16_t cel = cGetAnimFrame(&f, entry(kCardLine), 1, kCardX, kCardY[l]);
        FRAME wide = f;
        // The erased and redrawn strip reaches 200 pixels past the picture to take in the name,
        // but stops at the screen's edge.
        wide.xR = int16_t(std::min(640, wide.xR + 200));
        cEraseAnim(&wide);
        if (cel >= 0)
            AODrawCel(entry(kCardLine), cel, kCardX, kCardY[l]);
        char name[kNameSize];
        convertName(nameOf(foodOrdered[l]), caps, false, name, sizeof name);
        const int16_t colour = foodColor[l];
        const char first[2] = {name[0], 0};
        if (first[0]) {
            const int16_t w = fntStringLength(font, first);
            fntDrawString(font, first, int16_t((f.xL + f.xR) / 2 - w / 2), int16_t(f.yB - 4 - lift), colour);
        }
        const int16_t wrong = foodOrdered[3 + l];
        if (wrong) {
            convertName(nameOf(wrong), caps, true, name, sizeof name);
            fntDrawString(font, name, int16_t(f.xR + 20), int16_t(f.yB - 4 - lift), colour);
        } else if (l < foodCount && colour != kFailed) {
            // A failed line shows its letter without the name.
            fntDrawString(font, name, int16_t(f.xR + 20), int16_t(f.yB - 4 - lift), colour);
        }
        cViewAnim(&wide);
    }
    fntDispose(font);
}

void loadImages()
{
    cFreeImages();
    for (int16_t id : aoRes)
        cLoadImage(id);
}

// A response: every object above the fixed ones goes first.
void loadResponse(int16_t id)
{
    // Old responses must go first so that the new one lands at kResponse. Companion pictures
    // follow it at the next places, which the states rely on: 8243 brings 8313 as kResponse + 1.
    ship::unloadEntriesFrom(kFixed);
    cLoadImage(id);
    if (id == 8520) {
        cLoadImage(8521);
        cLoadImage(int16_t(8531 + level));
    } else if (id == 8229) {
        cLoadImage(8309);
    } else if (id >= 8240 && id <= 8248) {
        cLoadImage(int16_t(id + 70));
    }
}

void freeResponse()
{
    ship::unloadEntriesFrom(kFixed);
}

void drawNow(const ACT* o)
{
    if (placed(o) && o->anim && o->next->cel >= 0)
        AODrawCel(o->anim, o->next->cel, o->next->f.xL, o->next->f.yT);
}

void setupBackground()
{
    AODrawCel(entry(kExitSign), 0, kExitX, kExitY);
    // The sign is drawn a second time 480 lines lower, for the other half of the 960-line drawing
    // area.
    AODrawCel(entry(kExitSign), 0, kExitX, int16_t(kExitY + 480));
    zntDrawKeyPos(kGame, entry(kKeyStrip), 0);
}

void displayScreen()
{
    for (int k = 0; k <= 22; ++k)
        drawNow(&gObject[k]);
    setupBackground();
    displayOrder();
}

void setupScreen(bool waiterPicture)
{
    for (int k = 0; k <= 25; ++k)
        gObject[k] = ACT{};
    // Cleared before the doors are set up, so tiles and foods get their places but stay hidden
    // until setLetters.
    lettersSet = false;
    for (int d = 0; d < kDoors; ++d) {
        updateDoorPos(d);
        updateLetterPos(d);
        setupFoodPos(d);
    }
    show(plateInfo, entry(kPlate), kPlateX, kPlateY, 1);
    show(qvInfo, entry(kWaiterStart), 481, 160, 1);
    if (!waiterPicture)
        hideNext(qvInfo);
    qvAnimFlag = kIdle;
    cookIdle();
    show(trayInfo, entry(kResponse), 163, 263, 1);
    hideNext(trayInfo);
    whimseyFlag = 0;
    show(counterInfo, entry(kCounter), 519, 313, 1);
    counterFlag = 0;
    // Stands for the last door, so the first press of Space moves on to door 0: (5 + 1) % 6.
    doorChosen = kDoors + kDoors - 1;
    flyingDoor = -1;
    qvInstruction = 0;
    helpFlag = 0;
    gNUMFlag = 0;
    keyIncrement = levelIncrement = 0;
    // Zero keeps the idle help off until a click or key sets a deadline.
    gSmHelpTime = 0;
}

// A new order on a fresh screen.
void newOrder(bool waiterPicture)
{
    // The problem must come first: placing tiles and foods reads its letters, level and caps.
    generateProblem();
    RestoreBackground();
    FRAME all{0, 0, 640, 480};
    cEraseAnim(&all);
    setupScreen(waiterPicture);
    displayScreen();
    ShowFullNewScreen();
}

void exitActivity()
{
    gMainNewProc = SceneDriver;
    gTransitionSound = int16_t(kLeaveSound + xRandom(6));
    gTransitionFlag = kLeaveTransition;
}

void updateLevel() {}

void endGame()
{
    updateLevel();
    LeaveWithKey(int16_t(kLeaveSound + xRandom(6)));
}

// The letters on the doors and the foods behind them, for the line asked.
void setLetters()
{
    // Set before the loop, since the placing functions hide their objects while it is false. Doors
    // not at rest are closed at once.
    lettersSet = true;
    for (int d = 0; d < kDoors; ++d) {
        if (doorSeqPos[d] != 1)
            updateDoorPos(d);
        updateLetterPos(d);
        setupFoodPos(d);
    }
}

void hideBoard()
{
    lettersSet = false;
    for (int d = 0; d < kDoors; ++d) {
        hideNext(&gObject[kTileSlot + d]);
        hideNext(&gObject[kFoodSlot + d]);
    }
}

// Closes the other doors, records the choice and leads to state 24, which opens this door. The
// states from 36 on keep their number, so a served food isn't interrupted.
void selectDoor(int d)
{
    for (int k = 0; k < kDoors; ++k)
        if (k != d)
            closeDoor(k);
    doorChosen = int16_t(kDoors + d);
    const int16_t c = probInfo[1 + d];
    // Without letters on the board the door opens with nothing chosen, and canServe then refuses
    // it.
    foodChosen = lettersSet ? int16_t(2 * c + probInfo[8 + d]) : int16_t(0);
    if (level == 0 && foodChosen && !isBadFood(foodChosen))
        setupQVTalk(letterSpeech(c, 0));
    if (animSeq < 36)
        animSeq = 24;
}

int chosenDoor()
{
    return doorChosen - kDoors;
}

bool doorOpen(int d)
{
    return d >= 0 && d < kDoors && doorSeqPos[d] == 2 && stepOf(&gObject[d]) == kDoorOpen;
}

// The food can be served only while its door stands fully open and judging has not begun.
bool canServe()
{
    return foodChosen && doorOpen(chosenDoor()) && animSeq < 36;
}

void newComment(int16_t from)
{
    int16_t k;
    // Draws again until the comment differs from the last one. The two sets of eight start at 0
    // and 8, the second for orders that went wrong.
    do
        k = int16_t(from + xRandom(8));
    while (k == prevComment);
    prevComment = k;
    speak(ovComments[k], true);
    if (hostAnimFlag != kPlaying)
        initOvTalk(1);
}

// Judging the served food.
void prepareOrder()
{
    if (foodCount >= kLines) {
        animSeq = 30;
        return;
    }
    const int d = chosenDoor();
    const int16_t line = foodCount;
    cabinetOpen = 0;
    // rightFood may rewrite the asked line and finds it through foodCount, so it must run before
    // the count goes up.
    if (rightFood(foodChosen)) {
        foodOrdered[3 + line] = 0;
        ++foodCount;
        foodTarget = -1;
        wrongCount = 0;
        // Drawn before the colour changes, so the name appears in the old colour and turns
        // highlighted at the next redraw.
        displayOrder();
        foodColor[line] = kHighlighted;
        SoundStart(8110);
        flyingDoor = int16_t(d);
        // The flight starts from the tile's frame, or from the food's own when the tile has none.
        FRAME tile = frameOf(&gObject[kTileSlot + d]);
        if (FrameEmpty(tile))
            tile = frameOf(&gObject[kFoodSlot + d]);
        foodLoc = tile;
        flightFrame = 0;
        animSeq = 37;
        return;
    }
    wrongCount = 3;
    // Keeping the wrong food lets the card show its name until failLine clears it.
    foodOrdered[3 + line] = foodChosen;
    displayOrder();
    closeDoor(d);
    SoundStart(8116);
    playOn(hostInfo, kCookDisapprove, kCookX, kCookY, &hostAnimFlag);
    commentSaid = false;
    ++gWrongCount;
    UpdateAttempts(kGame, 0);
    hideNext(&gObject[kTileSlot + d]);
    foodChosen = 0;
    animSeq = 34;
}

// After the wrong food: the line fails; the next asks the same food.
void failLine()
{
    // Counts the line as used up. While lines remain, the same food is copied to the next one and
    // help comes before it is asked again; after the last line the order ends at 41.
    ++gWrongFlag;
    const int16_t line = foodCount;
    foodColor[line] = kFailed;
    foodOrdered[3 + line] = 0;
    ++foodCount;
    if (foodCount < kLines) {
        wrongCount = 1;
        foodTarget = foodCount;
        foodOrdered[foodCount] = foodOrdered[line];
        displayOrder();
        animSeq = 19;
    } else {
        wrongCount = 3;
        displayOrder();
        animSeq = 41;
    }
}

void checkOrder()
{
    // A right food brings a new pattern for the next line; its food is written before the doors
    // are closed and state 9 asks for it.
    if (foodCount < kLines) {
        selectProblem(0);
        foodTarget = foodCount;
        foodOrdered[foodCount] = int16_t(2 * probInfo[0] + probInfo[7]);
        for (int d = 0; d < kDoors; ++d)
            updateDoorPos(d);
        animSeq = 9;
    } else {
        animSeq = 41;
    }
}

// The recital: each line plain while its food is named, highlighted after.
void reciteOrder()
{
    // Comparing the count before and after shows whether the script moved on in this frame; a
    // pause or a running speech changes nothing.
    const int16_t before = talkCount;
    doOvTalk(pickupList);
    if (talkCount == before || talkCount < 4 || animSeq != 44)
        return;
    const int item = talkCount - 1;
    const int line = (item - 3) / 2;
    if (line < 0 || line >= kLines || foodColor[line] == kFailed)
        return;
    foodColor[line] = (item - 3) % 2 == 0 ? kPlain : kHighlighted;
    displayOrder();
}

// The food's way to the plate, frame k of 11.
void setupFoodFlight(int16_t k)
{
    ACT* food = &gObject[kFoodSlot + flyingDoor];
    if (!placed(food) || !food->anim)
        return;
    FRAME f = frameOf(food);
    const int16_t w = int16_t(f.xR - f.xL);
    const int16_t h = int16_t(f.yB - f.yT);
    const int16_t cx = int16_t((foodLoc.xL + foodLoc.xR) / 2);
    int16_t x;
    int16_t y;
    // Nine equal whole-pixel steps towards the plate. With a start from 300 to 340 the centre is
    // 320, the step is -92 / 9 = -10, and nine steps reach 230. Frames 10 and 11 take up the
    // rounding by setting the centre at 228, then 227, with the lower edge at 267.
    if (k <= 9) {
        x = int16_t(foodLoc.xL + k * ((228 - cx) / 9));
        y = int16_t(foodLoc.yT + k * ((257 - foodLoc.yB) / 9));
    } else {
        x = int16_t((k == 10 ? 228 : 227) - w / 2);
        y = int16_t(267 - h);
    }
    // The object is moved by the difference, because its x and y need not be the corner of its
    // visible frame.
    const int16_t dx = int16_t(x - f.xL);
    const int16_t dy = int16_t(y - f.yT);
    show(food, food->anim, int16_t(food->x + dx), int16_t(food->y + dy), food->next->seqPos);
}

void setupScrap(int16_t id, int16_t x, int16_t y)
{
    loadResponse(id);
    playOn(trayInfo, kResponse, x, y, nullptr);
    whimseyFlag = 2;
    traySounds = nullptr;
    for (const Scrap& s : scrapSnd)
        if (s.id == id)
            traySounds = s.sounds;
    // Only 8400 hides the cook, when its animation reaches step 25; tickTray brings him back at
    // the end.
    scrapCookHide = id == 8400 ? 25 : 0;
}

void idleAnim()
{
    // The five seconds are counted from the end of a trick, not from its start.
    if (hostAnimFlag == kPlaying || qvAnimFlag == kPlaying) {
        gElapsedTime = now() + kIdleMs;
        return;
    }
    if (hostAnimFlag == kDone)
        cookIdle();
    if (qvAnimFlag == kDone)
        waiterIdle();
    if (now() > gElapsedTime) {
        SoundStop();
        gElapsedTime = now() + kIdleMs;
        if (idleTurn == 0) {
            // k picks the picture, 8548 to 8550, and the sound list that goes with it. The cook
            // and the waiter take turns.
            const int16_t k = int16_t(1 + xRandom(3));
            loadResponse(int16_t(8547 + k));
            playOn(hostInfo, kResponse, kCookX, kCookY, &hostAnimFlag);
            hostSounds = yoyoList[k - 1];
        } else {
            loadResponse(8552);
            playOn(qvInfo, kResponse, kWaiterX, kWaiterY, &qvAnimFlag);
            qvSounds = paddleSnd;
        }
        hostSoundShift = 0;
        idleTurn = int16_t(1 - idleTurn);
        return;
    }
    if (gSmHelpTime && now() > gSmHelpTime) {
        gSmHelpTime = now() + kHelpMs;
        CreateIdleHelp();
        // Idle help comes back to the state it left, so a chosen food and an open door are kept.
        savedState = animSeq;
        animSeq = 20;
    }
}

void bothIdle()
{
    // A character still speaking is left alone; one whose speech has ended is put at rest.
    if (hostAnimFlag != kIdle && !(hostAnimFlag == kTalking && talking()))
        cookIdle();
    if (qvAnimFlag != kIdle && !(qvAnimFlag == kTalking && talking()))
        waiterIdle();
}

// The keys 1 and F1 (first) and a click on the waiter: ask again.
void askAgain(bool cookFirst)
{
    // The cook explains if he hasn't yet for this line. Otherwise a chosen food brings the hint to
    // serve it, and without one the waiter names the order again through qvInstruction.
    if (cookFirst && helpFlag == 0)
        animSeq = 13;
    else if (foodChosen && gNUMFlag)
        animSeq = 31;
    else {
        qvInstruction = 1;
        animSeq = 9;
    }
}

// Runs once a frame, last in idleProc. Most steps come in pairs, one state that starts an
// animation or speech and one that waits for it. States ending in a script leave through the
// script's own ++animSeq, as 1 to 2, 10 to 11 and 44 to 45.
void stateStep()
{
    switch (animSeq) {
    case 0:
        talkReset();
        animSeq = 1;
        break;
    case 1:
        doOvTalk(introList[std::clamp<int16_t>(gIntroFlag, 0, 4)]);
        break;
    case 2:
        gOrderFlag = xRandom(3);
        playOn(qvInfo, kWaiterStart, 481, 160, &qvAnimFlag);
        SoundStart(int16_t(11000 + 3 * patronIndx));
        animSeq = 3;
        break;
    case 3:
        if (!SoundTest()) {
            talkReset();
            // Three guests in four go straight to the written order, skipping the talk of state 4.
            animSeq = xRandom(4) ? 5 : 4;
        }
        break;
    case 4:
        doOvTalk(takeorderList[gOrderFlag]);
        break;
    case 5:
        playOn(qvInfo, kWaiterOrder1, kWaiterX, kWaiterY, &qvAnimFlag);
        animSeq = 6;
        break;
    case 6:
        if (stepOf(qvInfo) == 4 && qvAnimFlag == kPlaying)
            SoundStart(int16_t(6502 + xRandom(2)));
        if (qvAnimFlag == kDone) {
            // 8151 is loaded here but is the cook's picture, played as kResponse when state 7
            // ends; loading another response in between would replace it.
            loadResponse(8151);
            playOn(qvInfo, kWaiterOrder2, 529, 185, &qvAnimFlag);
            animSeq = 7;
        }
        break;
    case 7:
        if (qvAnimFlag == kPlaying) {
            const int16_t s = stepOf(qvInfo);
            if (s == 20)
                SoundStart(8104);
            else if (s == 25)
                SoundStart(8103);
            else if (s == 27 && !counterFlag)
                counterFlag = 1;
        }
        if (qvAnimFlag != kPlaying) {
            waiterIdle();
            playOn(hostInfo, kResponse, kCookX, kCookY, &hostAnimFlag);
            animSeq = 8;
        }
        break;
    case 8:
        if (stepOf(hostInfo) == 7 && hostAnimFlag == kPlaying)
            SoundStart(8115);
        if (hostAnimFlag != kPlaying) {
            cookIdle();
            animSeq = 9;
        }
        break;
    case 9:
        setupInstruction();
        talkReset();
        animSeq = qvInstruction ? 10 : 12;
        break;
    case 10: {
        // The list is built again on each frame, with talkCount marking the place in it, so its
        // layout must stay the same while the waiter talks.
        const int16_t list[] = {kWaiter, leadIn(level), letterSpeech(letterOf(askedFood()), level), 0};
        doQVTalk(list);
        break;
    }
    case 11:
        displayOrder();
        qvInstruction = 0;
        helpFlag = 0;
        gNUMFlag = 1;
        animSeq = 18;
        break;
    case 12:
        setLetters();
        displayOrder();
        animSeq = 13;
        break;
    case 13:
        playOn(hostInfo, kCookInstruct, kCookX, kCookY, &hostAnimFlag);
        animSeq = 14;
        break;
    case 14:
        // The talk begins at step 7 while the picture is still short of its end; state 16 later
        // resumes the same picture from step 7 to finish it.
        if (stepOf(hostInfo) >= 7 || hostAnimFlag != kPlaying) {
            talkReset();
            animSeq = 15;
        }
        break;
    case 15:
        helpFlag = 1;
        doOvTalk(instructList);
        break;
    case 16:
        playOn(hostInfo, kCookInstruct, kCookX, kCookY, &hostAnimFlag);
        setStep(hostInfo, 7);
        animSeq = 17;
        break;
    case 17:
        if (hostAnimFlag != kPlaying) {
            cookIdle();
            animSeq = 18;
        }
        break;
    case 18:
    case 25:
        idleAnim();
        break;
    case 19:
        ++gNumAttempts;
        CreateSmartHelp();
        // With no saved state the help leads back to 9, and the failed food is asked again.
        savedState = -1;
        animSeq = 20;
        break;
    case 20:
        talkReset();
        animSeq = 21;
        break;
    case 21:
        if (talking())
            break;
        // The list's first entry names the speaker. Any other value means there is no help to
        // give.
        if (helpList[0] == kWaiter)
            doQVTalk(helpList);
        else if (helpList[0] == kCook)
            doOvTalk(helpList);
        else
            animSeq = 22;
        break;
    case 22:
        if (!talking()) {
            animSeq = savedState >= 0 ? savedState : 9;
            savedState = -1;
        }
        break;
    case 24:
        if (!talking()) {
            const int d = chosenDoor();
            // Starts the door only if it is at rest. tickDoors carries it on and moves state 25 to
            // 26 when the chosen door is fully open.
            if (d >= 0 && d < kDoors && doorSeqPos[d] == 1) {
                doorSeqPos[d] = 2;
                cProcessAnim(&gObject[d]);
            }
            animSeq = 25;
        }
        break;
    case 26:
        cabinetOpen = 0;
        // From level 2 the food is named at once. Refused foods and lower levels go by way of 27,
        // where a refused food gets its sound in place of its name.
        if (level >= 2 && !isBadFood(foodChosen)) {
            setupQVTalk(nameInView(foodChosen));
            animSeq = 29;
        } else {
            animSeq = 27;
        }
        break;
    case 27:
        cabinetOpen = 1;
        if (const int16_t p = isBadFood(foodChosen)) {
            cabinetOpen = 0;
            SoundStart(sndBadFood(p));
            animSeq = 30;
        } else if (!talking()) {
            animSeq = 28;
        }
        break;
    case 28:
        setupQVTalk(nameInView(foodChosen));
        animSeq = 29;
        break;
    case 29:
        if (!talking())
            animSeq = 30;
        break;
    case 30:
        // The waiter tells the child to serve the food just once per visit: gPutFlag is set in 31,
        // and later passes through here only idle.
        if (gPutFlag == 0) {
            if (!talking())
                animSeq = 31;
        } else {
            idleAnim();
        }
        break;
    case 31:
        gPutFlag = 1;
        setupQVTalk(int16_t(6301 + xRandom(2)));
        animSeq = 32;
        break;
    case 32:
        if (!talking())
            animSeq = 33;
        break;
    case 33:
        animSeq = 30;
        break;
    case 34:
        if (hostAnimFlag == kPlaying || talking())
            break;
        // The first quiet frame starts the comment and the next quiet one, after it, fails the
        // line; without the flag the comments would not end.
        if (!commentSaid) {
            commentSaid = true;
            newComment(8);
            break;
        }
        cookIdle();
        failLine();
        break;
    case 36:
        prepareOrder();
        break;
    case 37:
        if (++flightFrame <= 11) {
            setupFoodFlight(flightFrame);
            break;
        }
        // flyingDoor is still needed to close the door, so it is reset after that. hideBoard takes
        // away the food that has just landed, and the plate's steps 2 to 6 follow.
        closeDoor(flyingDoor);
        hideBoard();
        flyingDoor = -1;
        foodChosen = 0;
        SoundStart(8150);
        setStep(plateInfo, 2);
        animSeq = 38;
        break;
    case 38:
        if (stepOf(plateInfo) < 6 && hasNextStep(plateInfo)) {
            cProcessAnim(plateInfo);
        } else {
            setStep(plateInfo, 1);
            animSeq = 39;
        }
        break;
    case 39:
        // After the last food the cook's approval is skipped.
        if (foodCount >= kLines) {
            animSeq = 40;
        } else if (hostAnimFlag == kIdle) {
            playOn(hostInfo, kCookApprove, kCookX, kCookY, &hostAnimFlag);
        } else if (hostAnimFlag != kPlaying) {
            cookIdle();
            animSeq = 40;
        }
        break;
    case 40:
        checkOrder();
        break;
    case 41:
        setupRecital();
        // The order counts from here: a child who leaves during the recital
        // or the guest's reaction keeps it.
        UpdateNumProb(kGame, gWrongFlag == 0 ? 1 : 0);
        loadResponse(8111);
        playOn(hostInfo, kResponse, kCookX, kCookY, &hostAnimFlag);
        animSeq = 42;
        break;
    case 42: {
        const int16_t s = stepOf(hostInfo);
        if (hostAnimFlag == kPlaying && s == 8) {
            SoundStart(8106);
            hideNext(plateInfo);
        } else if (hostAnimFlag == kPlaying && s == 12) {
            SoundStart(8107);
        }
        if (hostAnimFlag != kPlaying) {
            talkReset();
            if (gWrongFlag == 0) {
                const int16_t k = xRandom(5);
                // The same k picks the stirring picture and its sounds. Orders with a failed line
                // go straight to the recital.
                loadResponse(int16_t(8113 + k));
                playOn(hostInfo, kResponse, kCookX, kCookY, &hostAnimFlag);
                hostSounds = stirList[k];
                animSeq = 43;
            } else {
                cookIdle();
                animSeq = 44;
            }
        }
        break;
    }
    case 43:
        if (hostAnimFlag != kPlaying) {
            cookIdle();
            talkReset();
            animSeq = 44;
        }
        break;
    case 44:
        reciteOrder();
        break;
    case 45:
        // loadResponse also brings the waiter's matching picture, which state 46 plays as
        // kResponse + 1.
        loadResponse(gWrongFlag ? int16_t(8229) : int16_t(8240 + xRandom(9)));
        playOn(hostInfo, kResponse, kCookX, kCookY, &hostAnimFlag);
        hostSounds = dishoutSnd;
        animSeq = 46;
        break;
    case 46:
        if (stepOf(hostInfo) >= 4 || hostAnimFlag != kPlaying) {
            playOn(qvInfo, int16_t(kResponse + 1), kWaiterX, kWaiterY, &qvAnimFlag);
            qvSounds = dishoutSnd;
            animSeq = 47;
        }
        break;
    case 47:
        if (hostAnimFlag == kDone)
            cookIdle();
        if (qvAnimFlag != kPlaying && hostAnimFlag != kPlaying) {
            waiterIdle();
            cookIdle();
            animSeq = 48;
        }
        break;
    case 48:
        newComment(gWrongFlag ? 8 : 0);
        animSeq = 49;
        break;
    case 49:
        if (talking())
            break;
        cookIdle();
        if (gWrongFlag == 0) {
            constexpr int16_t happy[3] = {8501, 8503, 8505};
            loadResponse(happy[xRandom(3)]);
            // A guest has three sounds in a row: for guest 6, 11018 for the order, 11019 when
            // pleased and 11020 when not.
            SoundStart(int16_t(11001 + 3 * patronIndx));
        } else {
            constexpr int16_t unhappy[4] = {8502, 8504, 8506, 8508};
            // One spoiled order in five is handed to guest 6, which state 51 takes as the sign for
            // the wiping.
            if (xRandom(5) == 0)
                patronIndx = 6;
            loadResponse(unhappy[xRandom(4)]);
            SoundStart(int16_t(11002 + 3 * patronIndx));
        }
        playOn(trayInfo, kResponse, 163, 263, nullptr);
        whimseyFlag = 2;
        traySounds = nullptr;
        animSeq = 50;
        break;
    case 50:
        if (whimseyFlag || SoundTest())
            break;
        cookIdle();
        keyIncrement = 0;
        // Only an order without a wrong food marks the pattern as done and moves the key strip. A
        // negative answer leads to the reward in 61, others to the clearing check in 51.
        if (gWrongCount == 0) {
            MarkGame(kGame, gCurrPattern);
            keyIncrement = zntUpdateKeyPos(kGame, entry(kKeyStrip));
        }
        if (keyIncrement < 0) {
            levelIncrement = 1;
            animSeq = 61;
        } else {
            animSeq = 51;
        }
        break;
    case 51:
        wiping = gWrongFlag && patronIndx == 6;
        // The table is cleared when the strip reports 4 or when it needs wiping; otherwise the
        // next guest comes at once.
        if (keyIncrement == 4 || wiping) {
            loadResponse(wiping ? int16_t(8232) : int16_t(8231));
            playOn(qvInfo, kResponse, kWaiterX, kWaiterY, &qvAnimFlag);
            qvSounds = wiping ? wipeSnd1 : dishSnd;
            animSeq = 52;
        } else {
            newOrder(false);
            animSeq = 59;
        }
        break;
    case 52:
        if (qvAnimFlag == kPlaying)
            break;
        waiterIdle();
        if (wiping) {
            setupScrap(8606, 163, 263);
        } else {
            hideNext(plateInfo);
            SoundStart(8180);
            traySounds = plateSnd;
        }
        animSeq = 53;
        break;
    case 53:
        if (whimseyFlag || SoundTest())
            break;
        animSeq = wiping ? 58 : 54;
        break;
    case 54:
        if (gWrongFlag)
            setupScrap(8600, 389, 274);
        else
            setupScrap(8605, 395, 292);
        animSeq = 55;
        break;
    case 55:
    case 57:
        // 55 goes to 56 and 57 to 58, so the numbers must stay next to each other.
        if (!whimseyFlag && !SoundTest())
            ++animSeq;
        break;
    case 56:
        if (gWrongFlag == 0) {
            const int16_t* list = scrabList[gScrabFlag > 0 ? 1 : 0];
            const int16_t id = list[1 + xRandom(list[0])];
            if (id == 8400)
                setupScrap(id, 223, 285);
            else
                setupScrap(id, 363, 285);
            animSeq = 57;
        } else {
            animSeq = 58;
        }
        break;
    case 58:
        hush();
        gZNTAutoLeveled = 0;
        newOrder(true);
        animSeq = 59;
        break;
    case 59:
        SoundStart(int16_t(11000 + 3 * patronIndx));
        animSeq = 60;
        break;
    case 60:
        if (!SoundTest()) {
            // A later order joins the first one's path at state 7, so its picture must be loaded
            // here as state 6 does.
            loadResponse(8151);
            playOn(qvInfo, kWaiterOrder2, 529, 185, &qvAnimFlag);
            animSeq = 7;
        }
        break;
    case 61: {
        constexpr int16_t waiterAt[4][2] = {{520, 144}, {23, 188}, {406, 269}, {0, 0}};
        loadResponse(8520);
        playOn(hostInfo, kResponse, kCookX, kCookY, &hostAnimFlag);
        playOn(trayInfo, int16_t(kResponse + 1), 189, 248, nullptr);
        whimseyFlag = 2;
        traySounds = nullptr;
        // loadResponse puts the waiter's picture for the level third, hence kResponse + 2.
        playOn(qvInfo, int16_t(kResponse + 2), waiterAt[level][0], waiterAt[level][1], &qvAnimFlag);
        hostSounds = rewardList[std::clamp<int16_t>(level, 0, 3)];
        rewardDoorHidden = 0;
        // At level 3 one door and its tile are out of sight until the cook's step 30, when state
        // 62 puts the door back.
        if (level == 3) {
            hideNext(&gObject[2]);
            hideNext(&gObject[kTileSlot + 2]);
            rewardDoorHidden = 1;
        }
        animSeq = 62;
        break;
    }
    case 62:
        if (rewardDoorHidden && stepOf(hostInfo) >= 30) {
            updateDoorPos(2);
            rewardDoorHidden = 0;
        }
        if (hostAnimFlag != kPlaying && qvAnimFlag != kPlaying && !whimseyFlag) {
            endGame();
            // No case handles 63, so endGame can't run a second time while the activity closes.
            animSeq = 63;
        }
        break;
    default:
        break;
    }
}

// One step of a one-shot animation; kDone at its end (the last picture
// stays).
void tickOnce(ACT* o, int16_t* flag)
{
    if (*flag != kPlaying)
        return;
    if (hasNextStep(o))
        cProcessAnim(o);
    else
        *flag = kDone;
}

void tickFace(ACT* o, int16_t idleObject, int16_t flag, int16_t* blink)
{
    if (flag != kIdle || !placed(o) || o->anim != entry(idleObject))
        return;
    // After a blink the counter holds the next one back for eight frames; then one frame in five
    // starts one. The blink lasts a single frame.
    if (*blink > 0)
        --*blink;
    if (*blink == 0 && xRandom(5) == 0) {
        setStep(o, 9);
        *blink = 8;
    } else {
        setStep(o, 1);
    }
}

void tickLips()
{
    if (!lipsActive)
        return;
    ACT* talker = lipsCook ? hostInfo : qvInfo;
    const int16_t p = NextLipsPos(0);
    // A negative position ends the track. The waiter becomes idle here, while the cook keeps his
    // talking flag because his script decides when he rests.
    if (p < 0) {
        lipsActive = 0;
        setStep(talker, 1);
        if (!lipsCook && qvAnimFlag == kTalking)
            qvAnimFlag = kIdle;
        return;
    }
    // Positions count from 0 and steps from 1, so position 3 shows step 4; positions above 8 show
    // the closed first step.
    setStep(talker, p > 8 ? int16_t(1) : int16_t(p + 1));
}

void tickDoors()
{
    for (int d = 0; d < kDoors; ++d) {
        ACT* door = &gObject[d];
        if (doorSeqPos[d] != 2 || !placed(door))
            continue;
        const int16_t s = stepOf(door);
        if (s == kDoorOpen)
            continue;
        // The end of the steps means the door has closed: it goes back to 1 and its tile is placed
        // again, since the tile follows the door's frame.
        if (!hasNextStep(door)) {
            if (!talking())
                SoundStart(8101);
            updateDoorPos(d);
            updateLetterPos(d);
            if (d == chosenDoor() && qvAnimFlag == kTalking && !lipsActive)
                waiterIdle();
            continue;
        }
        cProcessAnim(door);
        const int16_t n = stepOf(door);
        // Door sounds give way to speech, so opening a door doesn't cut off the letter being said.
        if (!talking() && (n == 2 || n == kDoorClosing))
            SoundStart(n == 2 ? int16_t(8100) : int16_t(8102));
        if (n == kDoorOpen) {
            updateLetterPos(d);
            // Only the chosen door moves the talk on; another door reaching its open step leaves
            // the state alone.
            if (d == chosenDoor() && animSeq == 25)
                animSeq = 26;
        }
    }
}

void tickTray()
{
    if (!whimseyFlag)
        return;
    // The end clears the flag the waiting states look at, and brings back the cook if this
    // animation hid him.
    if (!hasNextStep(trayInfo)) {
        hideNext(trayInfo);
        whimseyFlag = 0;
        traySounds = nullptr;
        if (scrapCookHide)
            cookIdle();
        scrapCookHide = 0;
        return;
    }
    cProcessAnim(trayInfo);
    sndEffect(traySounds, stepOf(trayInfo));
    if (scrapCookHide && stepOf(trayInfo) == scrapCookHide)
        hideNext(hostInfo);
}

void tickCounter()
{
    if (!counterFlag)
        return;
    // The first frame only sets step 2, the following ones run to the end, and then the picture
    // returns to step 1.
    if (counterFlag == 1) {
        setStep(counterInfo, 2);
        counterFlag = 2;
    } else if (hasNextStep(counterInfo)) {
        cProcessAnim(counterInfo);
    } else {
        setStep(counterInfo, 1);
        counterFlag = 0;
    }
}

void tickCharacters()
{
    tickOnce(hostInfo, &hostAnimFlag);
    if (hostAnimFlag == kPlaying)
        sndEffect(hostSounds, stepOf(hostInfo));
    tickOnce(qvInfo, &qvAnimFlag);
    // Both characters share dishoutSnd, but the waiter's picture runs two steps behind the list:
    // his step 2 plays the sound listed at 4.
    if (qvAnimFlag == kPlaying)
        sndEffect(qvSounds, int16_t(stepOf(qvInfo) + (qvSounds == dishoutSnd ? 2 : 0)));
}

void addShown(ACT* o)
{
    if (placed(o) && (o->anim || o->curr->cel >= 0))
        cAddAnim(o);
}

void drawFrame()
{
    gAnimCount = 0;
    for (int d = 0; d < kDoors; ++d) {
        // The flying food is left out here and added after the plate and counter, so it is in the
        // list once and past the doors.
        if (d != flyingDoor)
            addShown(&gObject[kFoodSlot + d]);
        addShown(&gObject[d]);
        addShown(&gObject[kTileSlot + d]);
    }
    addShown(plateInfo);
    addShown(counterInfo);
    if (flyingDoor >= 0)
        addShown(&gObject[kFoodSlot + flyingDoor]);
    addShown(hostInfo);
    addShown(qvInfo);
    addShown(trayInfo);
    // The update is limited to the upper 480 lines; the full 960 must be restored for drawing done
    // elsewhere.
    gClipBottom = 480;
    cUpdateAnim();
    gClipBottom = 960;
}

bool waitingState()
{
    return animSeq == 18 || animSeq == 25 || animSeq == 30;
}

// One frame: faces and lips are set, the frame is drawn, then the animations advance and the state
// step looks at the result. What is drawn is therefore what the previous pass prepared. stateStep
// comes last so that it sees an animation's end in the same frame.
void idleProc()
{
    if (animSeq == -1) {
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    if (UpdateBackground()) {
        // After the background has been renewed, the child's level and capitals are compared with
        // those in use. A change drops the order and starts a new one at state 2, because the
        // letters and pictures depend on both.
        const int16_t newCaps = gUser && gUser->caps ? 1 : 0;
        if (GetUserLevel(kGame) != level || newCaps != caps) {
            hush();
            newOrder(true);
            animSeq = 2;
            return;
        }
        setupBackground();
    }
    tickFace(hostInfo, kCookIdle, hostAnimFlag, &gEyeBlink[0]);
    tickFace(qvInfo, kWaiterIdle, qvAnimFlag, &gEyeBlink[1]);
    tickLips();
    // A speech without a lip track ends with its sound.
    if (qvAnimFlag == kTalking && !talking())
        qvAnimFlag = kIdle;
    drawFrame();
    tickDoors();
    tickCharacters();
    tickTray();
    tickCounter();
    stateStep();
    // The idle clock runs only in the waiting states; elsewhere it is pushed ahead on each frame.
    if (!waitingState())
        gElapsedTime = now() + kIdleMs;
}

bool pressed(const ACT* o, int16_t x, int16_t y)
{
    return placed(o) && o->anim && o->next->cel >= 0 && cFrameSelected(&o->next->f, x, y);
}

// Looser than both being idle: a character who talks or rests on a last picture doesn't block the
// board.
bool nothingAnimates()
{
    return hostAnimFlag != kPlaying && qvAnimFlag != kPlaying && flyingDoor < 0 && !whimseyFlag;
}

void clickBoard(int16_t x, int16_t y)
{
    for (int d = kDoors - 1; d >= 0; --d) {
        // At the open door the tile is tried first, then the food, then the door itself, since
        // they overlap. Clicking the door closes it and drops the choice.
        if (doorOpen(d) && d == chosenDoor()) {
            if (level < 2 && pressed(&gObject[kTileSlot + d], x, y)) {
                setupQVTalk(letterSpeech(probInfo[1 + d], level));
                return;
            }
            if (pressed(&gObject[kFoodSlot + d], x, y)) {
                setupQVTalk(nameInView(foodChosen));
                return;
            }
            if (pressed(&gObject[d], x, y)) {
                closeDoor(d);
                foodChosen = 0;
                cabinetOpen = 0;
                animSeq = 18;
                return;
            }
        } else if (doorSeqPos[d] == 1 && pressed(&gObject[d], x, y) && lettersSet) {
            selectDoor(d);
            return;
        }
    }
    if (pressed(qvInfo, x, y)) {
        if (waitingState())
            askAgain(false);
        return;
    }
    if (pressed(plateInfo, x, y)) {
        if (canServe())
            animSeq = 36;
        return;
    }
    if (pressed(hostInfo, x, y)) {
        animSeq = 13;
        return;
    }
    for (int l = 0; l < std::min<int>(kLines, foodCount + 1); ++l) {
        FRAME f{};
        cGetAnimFrame(&f, entry(kCardLine), 1, kCardX, kCardY[l]);
        const int16_t food = foodOrdered[l];
        // The name's area runs from 5 to 155 pixels right of the card line. A click there reads
        // the name on a line that is done and didn't fail; elsewhere the letter is spoken.
        const bool right = x >= f.xR + 5 && x < f.xR + 155 && y >= f.yT && y < f.yB;
        if (!right && !cFrameSelected(&f, x, y))
            continue;
        // Below 4 the line is empty or holds letter 1, the item that is not a letter, so nothing
        // is said.
        if (food < 4)
            return;
        if (right && l != foodCount && foodColor[l] != kFailed)
            setupQVTalk(nameOfLine(food));
        else
            setupQVTalk(letterSpeech(letterOf(food), level));
        return;
    }
}

// The exit sign comes first, in whatever state. Next, a click during a talk or scene cuts it short
// and jumps to the state after it. Only what is left goes on to the board.
void screenHandler()
{
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (animSeq == -1) {
        SoundStop();
        return;
    }
    FRAME exitSign{};
    if (cGetAnimFrame(&exitSign, entry(kExitSign), 1, kExitX, kExitY) >= 0 && cFrameSelected(&exitSign, x, y)) {
        exitActivity();
        return;
    }
    resetDeadlines();
    switch (animSeq) {
    case 55:
    case 56:
    case 57:
        hush();
        animSeq = 58;
        return;
    case 3:
    case 49:
    case 50:
        // Stopping the sound is enough to let states 3, 49 and 50 go on by themselves; for the
        // last two a cook still moving is also marked as finished.
        SoundStop();
        if (animSeq != 3 && hostAnimFlag == kPlaying)
            hostAnimFlag = kDone;
        return;
    case 0:
    case 1:
        hush();
        cookIdle();
        animSeq = 2;
        return;
    case 10:
    case 32:
        hush();
        waiterIdle();
        // From 32 the child has already chosen a food, so the wait for serving resumes; from 10
        // the wait for a door does.
        animSeq = animSeq == 32 ? 30 : 18;
        qvInstruction = 0;
        return;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        hush();
        cookIdle();
        animSeq = 18;
        return;
    case 2:
    case 4:
        hush();
        cookIdle();
        animSeq = 5;
        return;
    case 43:
        hush();
        cookIdle();
        talkReset();
        animSeq = 44;
        return;
    case 7:
        // Skips the rest of the waiter's and cook's entrance and goes straight to asking.
        waiterIdle();
        cookIdle();
        animSeq = 9;
        return;
    default:
        break;
    }
    // The idle tricks give way to the click.
    if (waitingState())
        bothIdle();
    if (hostAnimFlag != kIdle && hostAnimFlag != kTalking)
        return;
    // The board answers while a line is asked, not while a wrong food is
    // judged or the order ends.
    if (animSeq >= 9 && animSeq <= 33 && nothingAnimates())
        clickBoard(x, y);
}

void keyEventHandler()
{
    const int16_t code = gEventCode;
    if (animSeq == -1) {
        SoundStop();
        return;
    }
    zntCheatKeys(code, kGame, entry(kKeyStrip));
    resetDeadlines();
    if (waitingState())
        bothIdle();
    // Most keys skip the scraps, but Escape and Ctrl+P pass through, so leaving and the popup
    // still work there.
    if (animSeq >= 55 && animSeq <= 57 && code != kEscape && code != kCtrlP) {
        hush();
        animSeq = 58;
        return;
    }
    const bool idle = hostAnimFlag == kIdle && qvAnimFlag == kIdle;
    switch (code) {
    case kEscape:
        exitActivity();
        break;
    case kEnter:
    case kCtrlC:
        if (idle && canServe())
            animSeq = 36;
        break;
    case kSpace:
        // Goes on from the last chosen door and wraps round after the sixth.
        if (idle && lettersSet && animSeq >= 18 && animSeq <= 33)
            selectDoor((chosenDoor() + 1) % kDoors);
        break;
    case '1':
    case kKeyF1:
        if (animSeq == 18 || animSeq == 30)
            askAgain(true);
        break;
    case kCtrlL:
        zntShowDebug(kGame);
        break;
    case kCtrlP:
        gPopNewProc = PopDriver;
        break;
    default:
        break;
    }
}

void driverDispose()
{
    UpdatePlayerRec();
    ResetHandlers();
    FreeLIPS();
    freeResponse();
    cFreeImages();
    // Leaves a nonzero value behind, so the next visit gets the intro for this level and not the
    // first one.
    gIntroFlag = int16_t(level + 1);
}

} // namespace

} // namespace diner

// The order matters: texts and the shuffled patterns feed generateProblem, and the problem and the
// loaded pictures feed setupScreen. The handlers are installed last, when there is a complete
// screen for them to work on.
void ABCDinerDriver()
{
    using namespace diner;
    QMXTrace("ABCDinerDriver");
    loadTexts();
    ShuffleAvails();
    DrawBackgroundScreen(kBackground, kBackground);
    loadImages();
    generateProblem();
    animSeq = -1;
    gPutFlag = 0;
    gNUMFlag = 0;
    gToGWfrom = 1;
    setupScreen(true);
    displayScreen();
    SetupHandlers(keyEventHandler, screenHandler, driverDispose, idleProc);
}

// Puts back the zero that makes the next visit play the first intro.
void InitABCDiner()
{
    diner::gIntroFlag = 0;
    diner::gScrabFlag = 0;
    diner::scrabCount = 0;
}
