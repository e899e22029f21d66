// The costume activity: the two children's welcome, help, prompts and
// comments, carrying the items from the cabinet onto them at 60 frames a
// second, the costume animations and the lights they earn, recording and
// playing back the child's voice, a print of each child, the music and the
// keys and mouse.
#include "activities.h"
#include "actslots.h"
#include "bodies.h"
#include "costume.h"
#include "shipshape.h"

#include "dispatch.h"
#include "hosttalk.h"
#include "keycodes.h"
#include "playerrec.h"
#include "popup.h"
#include "scene.h"
#include "screeninit.h"

#include "animlist.h"
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxhooks.h"
#include "qmxtrace.h"
#include "wapplic.h"
#include "wrecord.h"
#include "wscreen.h"
#include "wsndfile.h"

#include <algorithm>
#include <iterator>

namespace costume {

using namespace actslots;

// Runs a dressing screen as a small state machine driven from an idle handler. startCostume loads
// the images, fills the object slots and installs the handlers; costumeIdle then draws each frame,
// moves the carried item and, on every seventh frame, runs slowTick, which advances speech, lights
// and animSeq. Key and mouse handlers act mostly by changing animSeq, the drag fields or the
// deadline for the next prompt. A drop goes through releaseObject, which updates dress and may
// open the reward states 5 to 8. The image order, slot numbers and dress must agree throughout.
int16_t gWelcomeFlag = -1;
// startCostume swaps the tune before playing it, so the first visit after this value uses 30608.
int16_t gMusicID = 30607;

namespace {

constexpr int16_t kBackground = 2500;
constexpr int16_t kMusicA = 30607;
constexpr int16_t kMusicB = 30608;
constexpr int16_t kLeaveTransition = 28;
constexpr int16_t kLeaveSound = 32010;
constexpr int16_t kClickFirst = 7103;
constexpr int16_t kLightSound = 2202;
constexpr int16_t kFramesPerSecond = 60;
// At 60 frames a second, one frame in 7 gives about 8.6 slow ticks a second for speech, blinks and
// animations.
constexpr int16_t kSlowTick = 7;
constexpr uint32_t kButtonMs = 200;
constexpr uint32_t kRecordButtonMs = 3000;
constexpr uint32_t kMusicMs = 10000;
constexpr uint32_t kIdleMs = 20000;
// Background cels are drawn twice, at y and at y + 480; drawFrame keeps its updates to the upper
// copy.
constexpr int16_t kHalf = 480;
constexpr int16_t kExitX = 550;
constexpr int16_t kExitY = 415;
constexpr int16_t kCabinetX = 209;
constexpr int16_t kCabinetY = 248;
// A button held for more than 15 frames, a quarter of a second, makes a drag that ends on release;
// a shorter press leaves the item following the mouse until the next click.
constexpr int16_t kHeldFrames = 15;
constexpr int16_t kMaxHeld = 30;
constexpr int16_t kDropNow = -1;
constexpr int16_t kCarried = 5;

// The image list, entry n the n-th id.
const int16_t aoRes[] = {212,  2501, 2502, 2503, 2504, 2506, 2505, 2590, 2591, 2592, 2593, 2550, 2551, 2552, 2553, 2554,
                         2555, 2556, 2557, 2558, 2559, 2560, 2561, 2750, 2751, 2752, 2753, 2754, 2755, 2756, 2757, 2758,
                         2759, 2760, 2761, 2570, 2571, 2572, 2573, 2574, 2575, 2576, 2577, 2578, 2579, 2580, 2581, 2770,
                         2771, 2772, 2773, 2774, 2775, 2776, 2777, 2778, 2779, 2780, 2781, 956,  956,  952,  955};
// Checks only the count. The order must match the indexes below as well: entry 11 is 2550, child
// 0's value 0, and entry 35 is 2570, child 1's.
static_assert(std::size(aoRes) == 63);
enum : int16_t {
    kExitImage = 0,
    kStandImage = 1,
    kChildImage = 3,
    kItemImage = 5,
    kCabinetImage = 6,
    kLightImage = 7,
    kLayerImage0 = 11, // child 0: 11 + value
    kLayerImage1 = 35, // child 1: 35 + value
    kPrintImage = 59,
    kRecordImage = 61,
    kPlaybackImage = 62,
    // Entries from 63 upwards are temporary: the reward animation is loaded there and unloaded
    // afterwards.
    kKeptImages = 63,
};

// gObject's slots.
enum : int16_t {
    kStandSlot = 0,
    kChildSlot = 2,
    kItemSlot = 5,
    kCarrySlot = 6,
    kLayerSlot = 10, // child k layer l: 10 + 3k + l
    kLightSlot = 20,
    kPrintSlot = 59,
    kRecordSlot = 61,
    kPlaybackSlot = 62,
};
constexpr int16_t kLights = 24;


const int16_t standPos[2][2] = {{65, 160}, {451, 271}};
const int16_t childPos[2][2] = {{96, 160}, {457, 271}};
const int16_t printPos[2][2] = {{100, 410}, {465, 410}};
// Layer steps: worn, and at set-up.
const int16_t layerStep[kLayers] = {2, 4, 5};
const int16_t layerSetupStep[kLayers] = {3, 4, 5};
// The lights: child 0's costumes along the top, child 1's below them.
int16_t lights[kLights][2];

// Talk lists: 1 or 2 the child speaking, 100-199 a drawer pointed out
// (100 none), -n a pause, 0 the end.
const int16_t welcome0[] = {1, 22126, -2, 2, 22022, -2, 1, 22118, 22119, 101, 22120, 102, 22121, 103, 22122, 100, 0};
const int16_t welcome1[] = {1, 22126, -2, 2, 22022, -2, 1, 22118, 0};
const int16_t welcome2[] = {2, 22019, 0};
const int16_t welcome3[] = {1, 22128, 0};
const int16_t welcome4[] = {1, 22129, 0};
const int16_t welcome5[] = {2, 22021, 0};
const int16_t* const welcomeList[6] = {welcome0, welcome1, welcome2, welcome3, welcome4, welcome5};
const int16_t help0[] = {1, 22117, 0};
const int16_t help1[] = {1, 22118, 0};
const int16_t help2[] = {1, 22119, 0};
const int16_t help3[] = {1, 101, 22120, 100, 0};
const int16_t help4[] = {1, 102, 22121, 100, 0};
const int16_t help5[] = {1, 103, 22122, 100, 0};
const int16_t* const helpList[6] = {help0, help1, help2, help3, help4, help5};
// The prompts' speakers and lines (0: the offered costume's pretend line).
const int16_t promptSpeaker[6] = {0, 1, 0, 1, 0, 1};
// The zeros at 2 and 3 are replaced by pretendLine in promptAt.
const int16_t promptLine[6] = {22158, 22052, 0, 0, 22159, 22053};
// Indexed by costume number; 0 means this child has no line for it, and nextPrompt then passes on
// to another prompt.
const int16_t pretendList1[12] = {0, 0, 22154, 22155, 22156, 22148, 22157, 22150, 22147, 0, 0, 22151};
const int16_t pretendList2[12] = {0, 22044, 22050, 0, 0, 22042, 22051, 22045, 22049, 0, 0, 22046};
// Costume rewards r = 2v + k: the line, and the (step, sound) pair.
const int16_t costumeLine[2][kCostumes + 1] = {
    {0, 22101, 22187, 22188, 22189, 22191, 22192, 22195, 22193, 22146, 22196, 22165},
    {0, 22073, 22075, 22076, 22077, 22078, 22079, 22085, 22088, 22083, 22086, 22024}};
// Indexed by child, then costume. Costume 7 on child 1 gives r = 15; 15 / 2 is 7 again, and the
// pair {2, 15967} starts sound 15967 once the animation reaches step 2.
const int16_t rewardList[2][kCostumes + 1][2] = {
    {{0, 0},
     {2, 15959},
     {5, 15957},
     {4, 15962},
     {2, 15958},
     {2, 15963},
     {2, 15964},
     {2, 15953},
     {4, 15955},
     {4, 15966},
     {2, 15954},
     {2, 15965}},
    {{0, 0},
     {2, 15952},
     {3, 15957},
     {4, 22080},
     {2, 15950},
     {2, 15968},
     {2, 15964},
     {2, 15967},
     {2, 15960},
     {2, 15956},
     {2, 15954},
     {5, 15951}}};

// The screen's state.
Dressing dress;
// -1 waits for an earlier sound to end, 0 picks a welcome, 1 speaks it, 2 picks a help list, 3
// speaks help, prompts or comments, 4 is ready for input, 5 speaks a reward line, 6 sets up its
// animation, 7 plays it and 8 lights the lamp.
int16_t animSeq = -1;
int16_t gHelpIndx;
// The prompt last tried; the search goes on from the one after it.
int16_t gPromptFlag;
// 0 lets either child give the next prompt; 1 or 2 limits it to child 0 or 1.
int16_t gPromptIndx;
// Flips at each click on child 0, so that prompts and help take turns.
int16_t gHelpFlag;
int16_t rewardFlag;
int16_t rewardIndx;
// The slot of the running costume animation, or 0 for none; slot 0 holds a stand, so it cannot be
// mistaken for one.
int16_t whimseyFlag;
int16_t gTimer;
int16_t gDragIndx;
int16_t gDragX;
int16_t gDragY;
// -2 asks carry() to make the copy, -1 marks a release, and 0 to 30 counts the frames held.
int16_t gDragCount;
// 11 while the eyes are shut, then a countdown from 10 before another blink may come.
int16_t gBlink[2];
bool gLit[kLights];
bool gLightDone[kLights];
bool gRewardSounded;
bool gMusicLoaded;
// A deadline rather than a duration: the time from which state 4 may speak the next prompt.
// gButtonTime and gRecordTime are deadlines too, while gMusicTime is the time of the last start.
uint32_t gElapsedTime;
uint32_t gButtonTime;
uint32_t gRecordTime;
uint32_t gMusicTime;
int16_t gRecordAvail;
int16_t gPlaybackAvail;
int16_t gRecPlay;
int16_t gSpeaker;
HostTalk talk;
// Lines put together at run time. talk.list points here, so the array must outlive the call that
// fills it, and filling it again replaces the running list.
int16_t lineList[8];

uint32_t now()
{
    return timerGetMilliSecondCount();
}

bool printAllowed()
{
    return gUser && gUser->print != 0;
}

bool recordAllowed()
{
    return gUser && gUser->record != 0;
}

bool hit(int16_t s, int16_t x, int16_t y)
{
    // A slot without a visible cel cannot be hit, even if its frame covers the point.
    return placed(slot(s)) && slot(s).curr && slot(s).curr->cel >= 0 && cFrameSelected(&slot(s).curr->f, x, y);
}

void initLights()
{
    for (int16_t i = 0; i < kLights; ++i) {
        // Twelve lights to a row, 22 pixels apart: light 13 is at x = 190 + 22 = 212, y = 32.
        lights[i][0] = int16_t(190 + 22 * (i % 12));
        lights[i][1] = int16_t(i < 12 ? 8 : 32);
    }
}

// ---- Dressing on the screen ----

void updateParts(int16_t child, int16_t layer, int16_t value, bool setup = false)
{
    // Value 7 for child 1 selects image 35 + 7 = 42.
    const int16_t first = child == 0 ? kLayerImage0 : kLayerImage1;
    place(int16_t(kLayerSlot + 3 * child + layer), int16_t(first + value), standPos[child][0], standPos[child][1],
          setup ? layerSetupStep[layer] : layerStep[layer]);
    // The stand follows the value as well. Each layer sets it, so after dressChild the last
    // layer's value decides its step.
    setStep(int16_t(kStandSlot + child), int16_t(value + 1));
}

void dressChild(int16_t child)
{
    for (int16_t l = 0; l < kLayers; ++l)
        updateParts(child, l, dress.gBodyParts[child][l]);
}

// The displayed item: centred in the display area, its bottom 10 pixels
// above the area's.
void showItem()
{
    const int16_t code = OfferedItem(dress);
    FRAME f{};
    // The frame is measured at the origin, so its edges are offsets from the item's position; with
    // no frame to be had, the slot is hidden.
    if (!image(kItemImage) || cGetAnimFrame(&f, image(kItemImage), code, 0, 0) < 0) {
        hide(kItemSlot);
        return;
    }
    const FRAME& area = hot[kAreaDisplay];
    // Subtracting f.xL allows for art that does not start at its origin: for an area from 100 to
    // 200 and a frame from -10 to 30, x = 150 - 20 + 10 = 140, and the item spans 130 to 170.
    const int16_t x = int16_t((area.xL + area.xR) / 2 - (f.xR - f.xL) / 2 - f.xL);
    const int16_t y = int16_t(area.yB - 10 - f.yB);
    place(kItemSlot, kItemImage, x, y, code);
}

// The carried copy goes; the display slot erases where it was.
void endCarry()
{
    if (gDragIndx && placed(slot(kCarrySlot)) && slot(kCarrySlot).curr && placed(slot(kItemSlot)) &&
        slot(kItemSlot).curr) {
        // Joined before the carry slot is cleared below, since that slot holds the only record of
        // where the copy was drawn.
        FRAME both;
        cUnionFrame(&both, &slot(kItemSlot).curr->f, &slot(kCarrySlot).curr->f);
        slot(kItemSlot).curr->f = both;
        slot(kItemSlot).curr->cel = -2;
    }
    slot(kCarrySlot) = ACT{};
    gDragIndx = 0;
}

// Puts the same item back on display, whereas offerNext moves on to another one.
void dropObject()
{
    endCarry();
    showItem();
}

void offerNext()
{
    nextObject(dress);
    endCarry();
    showItem();
}

// ---- Talk ----

void mouth(int16_t m)
{
    // During a costume animation the child's own picture is hidden, and a mouth step must not
    // bring it back.
    if (gSpeaker < 0 || whimseyFlag == kLayerSlot + 3 * gSpeaker)
        return;
    // Mouth shapes start at step 3; step 1 is the resting face and step 2 the blink.
    setStep(int16_t(kChildSlot + gSpeaker), m > 0 ? int16_t(2 + m) : int16_t(1));
}

void pointDrawer(int16_t n)
{
    const A* cabinet = image(kCabinetImage);
    if (!cabinet)
        return;
    FRAME f{};
    // Drawer 2 uses step 4; 0 uses step 1, the cabinet with no drawer pointed out.
    const int16_t cel = cGetAnimFrame(&f, cabinet, n == 0 ? int16_t(1) : int16_t(2 * n), kCabinetX, kCabinetY);
    if (cel < 0)
        return;
    for (int16_t ys : {int16_t(0), kHalf})
        AODrawCel(cabinet, cel, kCabinetX, int16_t(kCabinetY + ys));
    // The objects over the cabinet are drawn again at the next update.
    redraw(kItemSlot);
    cViewAnim(&f);
}

int16_t talkCode(int16_t entry)
{
    if (entry == 1 || entry == 2) {
        // The previous speaker's mouth is closed before gSpeaker changes, because mouth() acts on
        // the current speaker.
        if (gSpeaker >= 0)
            mouth(0);
        gSpeaker = int16_t(entry - 1);
        return 0;
    }
    if (entry >= 100)
        pointDrawer(int16_t(entry - 100));
    return 0;
}

const ActivityTalkHook kTalkHook{talkCode, nullptr};

bool talking()
{
    // The end of a list shows as a null pointer; states 1, 3 and 5 wait for that.
    return talk.list != nullptr;
}

void startTalk(const int16_t* list)
{
    // Starts from a fresh HostTalk so that no position or pause of the previous list carries over.
    talk = HostTalk{};
    talk.list = list;
}

void stopTalk()
{
    // Looks only at entries already passed for a drawer code, to learn whether the cabinet needs
    // restoring. This must come before talk is reset, which loses the position.
    const bool drawer = talking() && talk.pos > 0 && std::any_of(talk.list, talk.list + talk.pos, [](int16_t e) {
                            return e > 100 && e <= 199;
                        });
    if (talking() || talk.speaking)
        SoundStop();
    // animSeq is left alone: a caller that cuts a list short sets the next state itself, and state
    // 5 simply moves on to the reward.
    talk = HostTalk{};
    if (gSpeaker >= 0)
        mouth(0);
    if (drawer)
        pointDrawer(0);
}

// Lines of one child: the speaker code, then the lines.
void sayLines(int16_t child, int16_t first, int16_t second = 0)
{
    int n = 0;
    lineList[n++] = int16_t(child + 1);
    lineList[n++] = first;
    if (second) {
        lineList[n++] = int16_t(child + 1);
        lineList[n++] = second;
    }
    lineList[n] = 0;
    startTalk(lineList);
}

int16_t pretendLine(int16_t child)
{
    const int16_t c = dress.gClothIndx[0];
    // No pretend line when the child's are switched off or the costume number is out of range.
    if (dress.promptOff[child] || c < 0 || c > kCostumes)
        return 0;
    return child == 0 ? pretendList1[c] : pretendList2[c];
}

int16_t promptAt(int16_t k)
{
    if (k == 2)
        return pretendLine(0);
    if (k == 3)
        return pretendLine(1);
    return promptLine[k];
}

// The next prompt that remains: its list spoken, state 3.
void nextPrompt()
{
    for (int16_t tries = 0; tries < 6; ++tries) {
        // Goes round the six prompts. From -1 with gPromptIndx 2, prompt 0 belongs to the other
        // child and is passed over, and prompt 1 speaks 22052.
        gPromptFlag = int16_t((gPromptFlag + 1) % 6);
        const int16_t speaker = promptSpeaker[gPromptFlag];
        if (gPromptIndx && speaker != gPromptIndx - 1)
            continue;
        const int16_t line = promptAt(gPromptFlag);
        if (!line)
            continue;
        gPromptIndx = 0;
        sayLines(speaker, line);
        animSeq = 3;
        return;
    }
    gPromptIndx = 0;
}

void nextHelp()
{
    stopTalk();
    // slowTick chooses and starts the list at its next run.
    animSeq = 2;
}

// The children's mouths and blinks.
void updateTalk()
{
    for (int16_t k = 0; k < 2; ++k) {
        const int16_t s = int16_t(kChildSlot + k);
        // The speaking child's face belongs to mouth(), and a child in a costume animation is
        // hidden, so both are passed over.
        if ((talking() && gSpeaker == k) || whimseyFlag == kLayerSlot + 3 * k || !placed(slot(s)))
            continue;
        // The eyes stay shut for one slow tick and the next ten only count down; after that each
        // tick has a random chance of a new blink.
        if (gBlink[k] > 10) {
            setStep(s, 1);
            gBlink[k] = 10;
        } else if (gBlink[k] > 0) {
            --gBlink[k];
        } else if (xRandom(5) == 0) {
            setStep(s, 2);
            gBlink[k] = 11;
        }
    }
}

// ---- Screen ----

void setupBackground()
{
    for (int16_t ys : {int16_t(0), kHalf}) {
        if (image(kExitImage))
            AODrawCel(image(kExitImage), 0, kExitX, int16_t(kExitY + ys));
        if (image(kCabinetImage))
            AODrawCel(image(kCabinetImage), 0, kCabinetX, int16_t(kCabinetY + ys));
    }
}

void setupScreen()
{
    for (int16_t s = 0; s <= kPlaybackSlot; ++s)
        slot(s) = ACT{};
    // dress is reset before showItem and the layers use it, so data and picture start out the
    // same.
    ResetDressing(dress);
    for (int16_t k = 0; k < 2; ++k) {
        place(int16_t(kStandSlot + k), int16_t(kStandImage + k), standPos[k][0], standPos[k][1], 1);
        place(int16_t(kChildSlot + k), int16_t(kChildImage + k), childPos[k][0], childPos[k][1], 1);
        for (int16_t l = 0; l < kLayers; ++l)
            updateParts(k, l, 0, true);
    }
    std::fill(std::begin(gLit), std::end(gLit), false);
    std::fill(std::begin(gLightDone), std::end(gLightDone), false);
    showItem();
    gDragIndx = 0;
    for (int16_t k = 0; k < 2; ++k)
        place(int16_t(kPrintSlot + k), int16_t(kPrintImage + k), printPos[k][0], printPos[k][1],
              printAllowed() ? 1 : 3);
    // The three button sprites share their steps: 1 available, 2 pressed, 3 disabled.
    place(kRecordSlot, kRecordImage, 10, 10, 1);
    place(kPlaybackSlot, kPlaybackImage, 92, 10, 1);
    setupBackground();
}

void SetupRecording()
{
    gRecordAvail = bodies::RecordingOffered(GetDiskSpace()) ? 1 : 0;
    gPlaybackAvail = bodies::VoiceRecorded() ? 1 : 0;
    setStep(kRecordSlot, gRecordAvail ? 1 : 3);
    setStep(kPlaybackSlot, gPlaybackAvail ? 1 : 3);
}

void SetupPrinting()
{
    for (int16_t k = 0; k < 2; ++k)
        setStep(int16_t(kPrintSlot + k), printAllowed() ? 1 : 3);
}

void exitActivity()
{
    gTransitionFlag = kLeaveTransition;
    gTransitionSound = int16_t(kLeaveSound + xRandom(8));
    // The change of screen is requested through gMainNewProc; nothing is torn down here.
    gMainNewProc = SceneDriver;
    SetVolume(0);
}

void drawFrame()
{
    // The draw list is built afresh for each frame, so a slot left out of it is not updated.
    gAnimCount = 0;
    add(kStandSlot);
    add(int16_t(kStandSlot + 1));
    for (int16_t i = 0; i < kLights; ++i)
        if (gLit[i])
            add(int16_t(kLightSlot + i));
    // The slots go in as 15, 14, child 1, 13, 12, 11, child 0, 10, which puts each child's picture
    // between its layers 1 and 0.
    for (int16_t s = kLayerSlot + 5; s >= kLayerSlot; --s) {
        if (s == kLayerSlot + 3)
            add(kChildSlot + 1);
        if (s == kLayerSlot)
            add(kChildSlot);
        add(s);
    }
    add(kItemSlot);
    if (gDragIndx)
        add(kCarrySlot);
    if (recordAllowed()) {
        add(kRecordSlot);
        add(kPlaybackSlot);
    }
    // With printing off the buttons show their disabled cel.
    add(kPrintSlot);
    add(int16_t(kPrintSlot + 1));
    // Limits the update to the upper 480 lines; the full height is restored right after it for
    // later drawing.
    gClipBottom = kHalf;
    cUpdateAnim();
    gClipBottom = 2 * kHalf;
}

void drawScreen()
{
    ShowFullNewScreen();
    // The whole screen has just been replaced, so every slot is marked, not only those that moved.
    for (int16_t s = 0; s <= kPlaybackSlot; ++s)
        redraw(s);
    drawFrame();
}

void playMusic()
{
    // Keeps the tune from starting while the voice is being recorded or played.
    if (gRecPlay)
        return;
    if (!gMusicLoaded) {
        gMusicLoaded = true;
        SetWatchCursor();
        QMXMusicLoad(gMusicID);
        SetArrowCursor();
        QMXMusicStart(gMusicID);
        gMusicTime = now();
        return;
    }
    // The ten seconds run from the last start, so a tune longer than that starts again as soon as
    // it is found to have ended.
    if (!QMXMusicIsPlaying() && now() >= gMusicTime + kMusicMs) {
        QMXMusicStart(gMusicID);
        gMusicTime = now();
    }
}

void buttons()
{
    // Brings a pressed button back up after its time and picks up any change in what is available.
    if (now() >= gButtonTime) {
        gButtonTime = now() + kButtonMs;
        for (int16_t k = 0; k < 2; ++k)
            setStep(int16_t(kPrintSlot + k), printAllowed() ? 1 : 3);
    }
    if (now() >= gRecordTime) {
        gRecordTime = now() + kRecordButtonMs;
        setStep(kRecordSlot, gRecordAvail ? 1 : 3);
        setStep(kPlaybackSlot, gPlaybackAvail ? 1 : 3);
    }
}

// ---- Carrying and dropping ----

void releaseObject(int16_t x, int16_t y);

void startCarry(int16_t x, int16_t y)
{
    gDragIndx = kCarried;
    gDragX = x;
    gDragY = y;
    gDragCount = kDropNow - 1; // copied at the next frame
}

// The displayed item's frame, grown by 10 pixels when it is less than 30
// high.
bool onItem(int16_t x, int16_t y)
{
    if (!placed(slot(kItemSlot)) || !slot(kItemSlot).next || slot(kItemSlot).next->cel < 0)
        return false;
    FRAME f = slot(kItemSlot).next->f;
    if (f.yB - f.yT < 30)
        cSetFrame(&f, int16_t(f.xL - 10), int16_t(f.yT - 10), int16_t(f.xR + 10), int16_t(f.yB + 10));
    return cFrameSelected(&f, x, y);
}

void carry()
{
    if (!gDragIndx)
        return;
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    // First frame of a carry: the copy takes the displayed item's picture and place, and the
    // display slot is hidden so that the item does not show twice.
    if (gDragCount == kDropNow - 1) {
        ACT& item = slot(kItemSlot);
        if (!placed(item)) {
            gDragIndx = 0;
            return;
        }
        slot(kCarrySlot) = ACT{};
        cInitImage(&slot(kCarrySlot), item.anim, item.x, item.y, item.next->seqPos);
        // The copy has not been drawn yet, so it has no old picture to erase.
        slot(kCarrySlot).curr->cel = -1;
        hide(kItemSlot);
        gDragCount = 0;
        return;
    }
    if (gDragCount == kDropNow) {
        releaseObject(x, y);
        return;
    }
    // The count stops at 30, so a long hold cannot overflow it.
    if (StillDown()) {
        gDragCount = std::min<int16_t>(int16_t(gDragCount + 1), kMaxHeld);
    } else if (gDragCount > kHeldFrames) {
        gDragCount = kDropNow;
        releaseObject(x, y);
        return;
    }
    if (x < 0 || x >= kStageWidth || y < 0 || y >= kStageHeight) {
        // Leaving the stage gives the item back to the display instead of dropping it.
        dropObject();
        return;
    }
    ACT& copy = slot(kCarrySlot);
    if (placed(copy) && (x != gDragX || y != gDragY)) {
        // Moves by the mouse's change since the last frame, which keeps the grip point: from 100
        // to 107 the copy goes 7 pixels right.
        copy.x = int16_t(copy.x + x - gDragX);
        copy.y = int16_t(copy.y + y - gDragY);
        cSetAnimPos(&copy, copy.anim, copy.next->seqPos, copy.x, copy.y);
    }
    gDragX = x;
    gDragY = y;
}

void setupReward(int16_t child);

void releaseObject(int16_t x, int16_t y)
{
    // Read before offerNext, which changes the item on offer.
    const int16_t code = OfferedItem(dress);
    const bool carried = gDragIndx && placed(slot(kCarrySlot)) && slot(kCarrySlot).next->cel >= 0;
    // With no visible copy, as when an arrow key is used, DropArea gets a null frame and just the
    // point.
    const int16_t area = DropArea(carried ? &slot(kCarrySlot).next->f : nullptr, x, y);
    if (area < 0) {
        dropObject();
        return;
    }
    // Dropping the item back on the display asks for another one.
    if (area == kAreaDisplay) {
        offerNext();
        return;
    }
    // The two child areas are numbered like the children, so the area serves as an index from here
    // on.
    const int16_t k = area;
    const DropResult r = DressChild(dress, k, code);
    dressChild(k);
    offerNext();
    if (r.reward) {
        rewardFlag = k;
        rewardIndx = int16_t(2 * r.reward + k);
        // offerNext has just shown the next item; it stays hidden through the reward until
        // setupStand shows it again.
        hide(kItemSlot);
        stopTalk();
        sayLines(k, costumeLine[k][r.reward]);
        animSeq = 5;
        return;
    }
    const int16_t other = r.otherClothes ? int16_t(k == 0 ? 22170 + xRandom(12) : 22061 + xRandom(11)) : int16_t(0);
    const int16_t comment = r.comment ? int16_t(k == 0 ? 22130 + xRandom(9) : 22025 + xRandom(11)) : int16_t(0);
    if (other || comment) {
        stopTalk();
        // With both remarks due, the one about the other clothes comes first; with one, it is
        // spoken alone.
        sayLines(k, other ? other : comment, other ? comment : int16_t(0));
        animSeq = 3;
    }
}

// ---- Reward ----

int16_t rewardCostume()
{
    return int16_t(rewardIndx / 2);
}

void setupReward(int16_t child)
{
    SetWatchCursor();
    // Gathers the area of the child and its three layers while hiding them, for the animation that
    // takes their place.
    FRAME all{0, 0, 0, 0};
    for (int16_t s : {int16_t(kChildSlot + child), int16_t(kLayerSlot + 3 * child), int16_t(kLayerSlot + 3 * child + 1),
                      int16_t(kLayerSlot + 3 * child + 2)}) {
        if (placed(slot(s)) && slot(s).curr && slot(s).curr->cel >= 0) {
            FRAME u;
            cUnionFrame(&u, &all, &slot(s).curr->f);
            all = u;
        }
        hide(s);
    }
    // Leftover entries go first so that the new image lands at index 63, where the code looks for
    // it.
    ship::unloadEntriesFrom(kKeptImages);
    // Costume 7 on child 1 loads 2530 + 7 = 2537.
    cLoadImage(int16_t((child == 0 ? 2510 : 2530) + rewardCostume()));
    SetArrowCursor();
    const int16_t s = int16_t(kLayerSlot + 3 * child);
    // Without the image no animation is marked as running, so state 7 can pass on to setupStand,
    // which brings the child back.
    if (!image(kKeptImages)) {
        whimseyFlag = 0;
        return;
    }
    cSetAnimPos(&slot(s), image(kKeptImages), 1, standPos[child][0], standPos[child][1]);
    // The animation starts with the whole figure's area as its old frame, so the update covers
    // everything just hidden.
    if (slot(s).curr)
        slot(s).curr->f = all;
    whimseyFlag = s;
    gRewardSounded = false;
}

void setupStand(int16_t child)
{
    showItem();
    // The child's first layer slot held the reward image; it must point to its normal image again
    // before that image is unloaded below.
    dressChild(child);
    setStep(int16_t(kChildSlot + child), 1);
    // The costume animation's area drawn again.
    redraw(int16_t(kLayerSlot + 3 * child));
    ship::unloadEntriesFrom(kKeptImages);
}

void lightUp()
{
    // Each child has its own row: costume 3 lights 3 for child 0 and 15 for child 1.
    const int16_t i = int16_t(rewardFlag == 0 ? rewardCostume() : 12 + rewardCostume());
    if (i < 0 || i >= kLights)
        return;
    place(int16_t(kLightSlot + i), int16_t(kLightImage + xRandom(4)), lights[i][0], lights[i][1], 1);
    gLit[i] = true;
    gLightDone[i] = false;
    SoundStart(kLightSound);
}

// ---- The frame ----

void slowTick()
{
    StepActivityTalk(talk, mouth, kTalkHook);
    for (int16_t i = 0; i < kLights; ++i) {
        ACT& o = slot(int16_t(kLightSlot + i));
        if (!gLit[i] || gLightDone[i] || !placed(o))
            continue;
        // The lamp's animation stops once its step is past 2, and it stays lit from then on.
        if (cProcessAnim(&o) && o.next->seqPos > 2)
            gLightDone[i] = true;
    }
    if (whimseyFlag) {
        ACT& o = slot(whimseyFlag);
        const int16_t (&sound)[2] = rewardList[rewardFlag][rewardCostume()];
        // Compares with >= and a flag, so the sound starts once even if the exact step is missed.
        if (!gRewardSounded && placed(o) && o.next->seqPos >= sound[0]) {
            gRewardSounded = true;
            SoundStart(sound[1]);
        }
        if (!placed(o) || cProcessAnim(&o))
            whimseyFlag = 0;
    }
    // Pushes the prompt deadline forward outside state 4, so the 20 seconds start when the screen
    // becomes ready.
    if (animSeq != 4)
        gElapsedTime = now() + kIdleMs;
    switch (animSeq) {
    case 0:
        // From -1 the first visit gets list 0; later ones go through 1 to 5 and back to 1, never
        // to 0.
        if (++gWelcomeFlag > 5)
            gWelcomeFlag = 1;
        gHelpIndx = -1;
        startTalk(welcomeList[gWelcomeFlag]);
        animSeq = 1;
        break;
    case 1:
    case 3:
        if (!talking())
            animSeq = 4;
        break;
    case 2:
        if (++gHelpIndx > 5)
            gHelpIndx = 0;
        startTalk(helpList[gHelpIndx]);
        animSeq = 3;
        break;
    case 4:
        if (!talking() && now() >= gElapsedTime)
            nextPrompt();
        break;
    case 5:
        if (!talking())
            animSeq = 6;
        break;
    case 6:
        setupReward(rewardFlag);
        animSeq = 7;
        break;
    case 7:
        // Waits for both the animation and its sound; stopping the sound by key or click does not
        // cut the animation short.
        if (!whimseyFlag && !SoundTest()) {
            setupStand(rewardFlag);
            animSeq = 8;
        }
        break;
    case 8:
        lightUp();
        animSeq = 4;
        break;
    default:
        break;
    }
}

void costumeIdle()
{
    SetAnimSpeed(kFramesPerSecond);
    // Nothing is drawn or played from here until the earlier sound ends; a key or click in this
    // state stops it.
    if (animSeq < 0) {
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    buttons();
    playMusic();
    // A renewed background has lost the exit sign and cabinet, which are painted onto it rather
    // than kept as objects.
    if (UpdateBackground())
        setupBackground();
    const bool tick = gTimer == 0;
    gTimer = int16_t((gTimer + 1) % kSlowTick);
    // Runs before drawFrame so that a blink shows in this frame; what carry() and slowTick()
    // change shows in the next.
    if (tick)
        updateTalk();
    drawFrame();
    carry();
    if (tick)
        slowTick();
}

// ---- Input ----

void pressButton(int16_t s)
{
    setStep(s, 2);
    // Drawn at once, because the caller goes on to record, play or print before another idle frame
    // can show the press.
    drawFrame();
    gButtonTime = now() + kButtonMs;
}

void record()
{
    pressButton(kRecordSlot);
    gRecPlay = 1;
    gPlaybackAvail = bodies::RecordVoice() ? 1 : 0;
    gRecPlay = 0;
    // Clears the last start time, so playMusic need not wait out its ten seconds.
    gMusicTime = 0;
    gRecordTime = now() + kRecordButtonMs;
}

void playback()
{
    pressButton(kPlaybackSlot);
    gRecPlay = 1;
    bodies::PlayVoice();
    gRecPlay = 0;
    gMusicTime = 0;
    gRecordTime = now() + kRecordButtonMs;
}

// A child's side printed; the print fills the area white and redraws only
// the figure, so the screen is drawn again.
void printChild(int16_t k)
{
    pressButton(int16_t(kPrintSlot + k));
    DoPrint(k == 0 ? kPrintLeftFigure : kPrintRightFigure);
    DrawBackgroundScreen(kBackground, kBackground);
    setupBackground();
    drawScreen();
    // Set again because the time taken by printing may have used up the delay set by pressButton.
    gButtonTime = now() + kButtonMs;
}

void randomDrawer(int16_t drawer)
{
    SoundStart(int16_t(kClickFirst + xRandom(5)));
    // A carried item goes back first, so no copy of the old item is left when the drawer changes
    // the offer.
    if (gDragIndx)
        dropObject();
    updateCostume(dress, drawer);
    showItem();
}

int16_t areaAt(int16_t x, int16_t y)
{
    // The display area is left out because onItem has already tested the item itself.
    for (int16_t a = kAreaChild0; a <= kAreaMiddle; ++a)
        if (a != kAreaDisplay && cFrameSelected(&hot[a], x, y))
            return a;
    return -1;
}

void costumeMouse()
{
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (talking() || talk.speaking) {
        stopTalk();
        // The click that cuts off a welcome, help or comment is then handled as an ordinary click
        // below.
        if (animSeq == 1 || animSeq == 3)
            animSeq = 4;
    }
    FRAME exitSign{};
    if (image(kExitImage) && cGetAnimFrame(&exitSign, image(kExitImage), 1, kExitX, kExitY) >= 0 &&
        cFrameSelected(&exitSign, x, y)) {
        exitActivity();
        return;
    }
    gElapsedTime = now() + kIdleMs;
    if (animSeq == 7)
        SoundStop();
    // The exit sign works before this point in every state from 0 up; all other targets need state
    // 4.
    if (animSeq != 4)
        return;
    if (gDragIndx) {
        // A negative count means the copy has not been made yet, so the click is ignored.
        if (gDragCount >= 0)
            releaseObject(x, y);
        return;
    }
    if (onItem(x, y)) {
        startCarry(x, y);
        return;
    }
    if (recordAllowed()) {
        if (gRecordAvail && hit(kRecordSlot, x, y)) {
            record();
            return;
        }
        if (gPlaybackAvail && hit(kPlaybackSlot, x, y)) {
            playback();
            return;
        }
    }
    if (printAllowed()) {
        for (int16_t k = 0; k < 2; ++k) {
            if (hit(int16_t(kPrintSlot + k), x, y)) {
                printChild(k);
                return;
            }
        }
    }
    const int16_t area = areaAt(x, y);
    if (area == kAreaChild0) {
        gPromptIndx = 1;
        // The first click on child 0 makes its prompt due at once, the second gives help, and so
        // on in turn.
        gHelpFlag = int16_t(!gHelpFlag);
        if (!gHelpFlag)
            nextHelp();
        else
            gElapsedTime = now();
        return;
    }
    if (area == kAreaChild1) {
        gPromptIndx = 2;
        gElapsedTime = now();
        return;
    }
    if (area >= kAreaDrawer0 && area < kAreaDrawer0 + 3) {
        randomDrawer(int16_t(area - kAreaDrawer0));
        return;
    }
    // A click that hits none of the areas (-1) also gives help; the middle area alone does
    // nothing.
    if (area != kAreaMiddle)
        nextHelp();
}

void toChild(int16_t k)
{
    if (!gDragIndx)
        SoundStart(int16_t(kClickFirst + xRandom(5)));
    // The child's own corner is passed as the drop point, so the key follows the same path as a
    // mouse drop.
    releaseObject(hot[k].xL, hot[k].yT);
}

void costumeKey()
{
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    gElapsedTime = now() + kIdleMs;
    if (talking() || talk.speaking) {
        stopTalk();
        if (animSeq == 1 || animSeq == 3)
            animSeq = 4;
    }
    // Taken after speech has been stopped, so a key pressed during a welcome acts straight away.
    const bool ready = animSeq == 4;
    if (animSeq == 7)
        SoundStop();
    switch (gEventCode) {
    case kCtrlP:
        QMXMusicStop();
        gPopNewProc = PopDriver;
        break;
    case kEscape:
        exitActivity();
        break;
    case kSpace:
        if (ready)
            randomDrawer(xRandom(3));
        break;
    case kKeyLeft:
        if (ready)
            toChild(0);
        break;
    case kKeyRight:
        if (ready)
            toChild(1);
        break;
    case '1':
    case kKeyF1:
        if (ready)
            nextHelp();
        break;
    default:
        break;
    }
}

void costumeDispose()
{
    QMXMusicStop();
    QMXMusicFree();
    ResetHandlers();
    FreeLIPS();
    // Emptied before the images are freed, so the draw list no longer lists objects that use them.
    gAnimCount = 0;
    cFreeImages();
    talk = HostTalk{};
}

} // namespace

void startCostume()
{
    QMXTrace("CostumeDriver");
    DrawBackgroundScreen(kBackground, kBackground);
    gMusicID = gMusicID != kMusicB ? kMusicB : kMusicA;
    // Zero deadlines are already past, so the button states are refreshed on the first full frame.
    gElapsedTime = gButtonTime = gRecordTime = gMusicTime = 0;
    gMusicLoaded = false;
    gRecPlay = 0;
    animSeq = -1;
    // The list must be empty before loading, since the image constants are positions counted from
    // 0.
    cFreeImages();
    for (int16_t id : aoRes)
        cLoadImage(id);
    gPromptIndx = 0;
    gPromptFlag = -1;
    gHelpFlag = 0;
    gHelpIndx = -1;
    whimseyFlag = 0;
    gTimer = 0;
    gSpeaker = -1;
    gBlink[0] = gBlink[1] = 0;
    talk = HostTalk{};
    initLights();
    setupScreen();
    SetupRecording();
    SetupPrinting();
    drawScreen();
    // Installed last, once every slot and field the handlers use has been set.
    SetupHandlers(costumeKey, costumeMouse, costumeDispose, costumeIdle);
}

} // namespace costume

void InitCostume()
{
    // The next visit then opens with the long welcome, list 0.
    costume::gWelcomeFlag = -1;
    costume::gMusicID = 30607;
}

void CostumeDriver()
{
    costume::startCostume();
}
