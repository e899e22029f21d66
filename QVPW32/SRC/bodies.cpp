// The bodies activity: the host's welcome and ask lines, building the
// figure with the six selectors, the comments on mixed figures, the figure
// coming alive and the rewards in their fixed order, the fidgets and
// blinks, recording and playing back the child's voice, printing, the
// music and the keys and mouse.
#include "activities.h"
#include "actslots.h"
#include "shipshape.h"
#include "bodies.h"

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
#include <cstddef>

namespace bodies {

bool gVoiceRecorded;

// Stays -1 until the first welcome starts. bodiesIdle then steps it 0, 1, 2, 3, 4 and back to 1,
// so welcome0 and the two introduction animations that hang on 0 come once after InitBodies.
int16_t gWelcomeFlag = -1;
int16_t gDirectionFlag;
// Position in gRewardAvail of the last reward shown, 0 to 8, or -1 before the first; startReward
// steps it before using it.
int16_t gRewardIndx;

namespace {

constexpr int16_t kBackground = 2300;
constexpr int16_t kMusic = 30611;
constexpr int16_t kLeaveTransition = 29;
constexpr int16_t kLeaveSound = 32000;
constexpr int16_t kFirstHostAnim = 2365;
constexpr int16_t kSequelFidget = 2370;
constexpr int16_t kListFidget = 2372;
constexpr int16_t kHost = 2362;
constexpr int16_t kClickFirst = 7103;
constexpr uint32_t kButtonMs = 200;
constexpr uint32_t kIdleMs = 5000;
constexpr uint32_t kCommentMs = 2000;
constexpr uint32_t kRewardPauseMs = 1000;
// Marker in gMusicTime for music not loaded yet. There 0 means start the loaded music again, and
// other values are the time it was started.
constexpr uint32_t kMusicToLoad = 0xFFFFFFFF;
constexpr int16_t kHalf = 480;
constexpr int16_t kExitX = 560;
constexpr int16_t kExitY = 435;
constexpr int16_t kFidgetRunning = 20;
constexpr int16_t kFidgetOver = -1;
constexpr int16_t kRewardEnding = -2;

// The image list: aoRes in order, then the buttons; later loads after.
const int16_t aoRes[] = {212,  2362, 2360, 2322, 2325, 2326, 2301, 2310, 2311, 2312, 2313, 2314, 2315, 4100, 4200,
                         4300, 4400, 4500, 4600, 4700, 4800, 2380, 2381, 2382, 2383, 2384, 2385, 2386, 2387};
constexpr int16_t kResCount = int16_t(std::size(aoRes));
// Positions in the image list, which hold because startBodies empties the list and then loads in
// this order. The 29 entries of aoRes take 0 to 28, the buttons 29 to 31, and a fidget or reward
// picture lands at kKeptImages, 32. Adding to aoRes in the middle shifts the constants after that
// point.
enum : int16_t {
    kExitImage = 0,
    kHostImage = 1,
    kSecondHostImage = 2,
    kAmbientImage = 3,
    kHiliteImage = 6,
    kSelectorImage = 7,
    kPartImage = 13,
    kAliveImage = 21,
    kPrintImage = kResCount,
    kRecordImage = kResCount + 1,
    kPlaybackImage = kResCount + 2,
    kKeptImages = kResCount + 3,
};

// gObject's slots.
enum : int16_t {
    // The figure's parts use the slots below 10. setupScreen clears the slots up to kPlaybackSlot,
    // so that one has to stay the highest in this list.
    kSelectorSlot = 10,
    kAliveSlot = 16,
    kSecondHostSlot = 19,
    kHostSlot = 20,
    kAmbientSlot = 25,
    kHiliteSlot = 29,
    kPrintSlot = 36,
    kRecordSlot = 37,
    kPlaybackSlot = 38,
};

const int16_t selectorPos[kGroups][2] = {{224, 178}, {343, 157}, {207, 246}, {339, 257}, {236, 357}, {322, 362}};
// Neighbouring frames overlap slightly at their borders. bodiesMouse takes the first match, so the
// selector with the lower index wins there.
const FRAME selection[kGroups] = {{202, 154, 308, 238}, {307, 154, 419, 239}, {201, 237, 307, 323},
                                  {307, 237, 417, 324}, {208, 323, 306, 415}, {306, 323, 409, 415}};
const int16_t ambientPos[3][2] = {{180, 19}, {494, 414}, {192, 431}};

// Talk lists: 1 the host speaks, 2-10 a fidget, -n a pause, 0 the end.
const int16_t welcome0[] = {1, 20021, 20022, 15984, 20008, 0};
const int16_t welcome1[] = {1, 20022, -4, 20024, 20075, 20025, 15984, 0};
const int16_t welcome2[] = {1, 20023, 5, -2, 1, -2, 0};
const int16_t welcome3[] = {1, 20022, -4, 20026, 15984, 0};
const int16_t welcome4[] = {1, 20023, -4, 20028, 20010, 15984, 0};
const int16_t* const welcomeList[5] = {welcome0, welcome1, welcome2, welcome3, welcome4};
const int16_t welcomeList1b[] = {1, 20009, 20010, 5, -2, 1, -2, 0};
// sayLine writes its line into the second entry, so the host speaks it and a pause follows. The
// array is shared by the single lines: a new one overwrites the one still running, and a line
// number of 0 would end the list at once.
int16_t invitationList[] = {1, 0, -4, 0};

// Ask lines of characters 1-8, then their completed lines.
const int16_t bodyList[16] = {20034, 20030, 20031, 20029, 20036, 20035, 20033, 20032,
                              20040, 20037, 20043, 20044, 20042, 20041, 20039, 20038};
const int16_t helpList[4] = {20027, 20011, 20012, 20013};
// Per selector three comments: the part differs from the head's, or not.
const int16_t partList[kGroups][3] = {{20068, 20069, 20070}, {20059, 20060, 20061}, {20056, 20057, 20058},
                                      {20071, 20072, 20073}, {20062, 20063, 20064}, {20065, 20066, 20067}};
// The draw is xRandom(3), so a repeated entry weights it: in the third row 20058 comes twice as
// often as 20057.
const int16_t partList2[kGroups][3] = {{20070, 20070, 20070}, {20061, 20061, 20061}, {20057, 20058, 20058},
                                       {20073, 20073, 20073}, {20064, 20064, 20064}, {20066, 20067, 20067}};

// Rewards: the order, then each one's (step, sound) pairs.
const int16_t gRewardAvail[9] = {5, 2, 4, 3, 8, 6, 1, 7, 9};
const int16_t reward1[] = {2, 20085, 10, 15981, 0};
const int16_t reward2[] = {2, 20094, 9, 20095, 0};
const int16_t reward3[] = {2, 20091, 26, 20090, 0};
const int16_t reward4[] = {2, 20096, 26, 20097, 0};
const int16_t reward5[] = {2, 20088, 9, 15993, 17, 15990, 0};
const int16_t reward6[] = {2, 20088, 9, 15993, 17, 15991, 0};
const int16_t reward7[] = {2, 20088, 9, 15993, 17, 15992, 0};
const int16_t reward8[] = {2, 20001, 9, 15988, 0};
const int16_t reward9[] = {2, 20002, 9, 15989, 0};
const int16_t* const rewardSounds[9] = {reward1, reward2, reward3, reward4, reward5,
                                        reward6, reward7, reward8, reward9};

// The host's fidgets and their sounds.
const int16_t figitList[7] = {2366, 2367, 2368, 2369, 2373, 2374, 2375};
const int16_t figit2366[] = {4, 15994, 0};
const int16_t figit2367[] = {5, 15996, 0};
const int16_t figit2369[] = {6, 15997, 0};
const int16_t noSounds[] = {0};

// The screen's state.
int16_t animSeq = -1;
// Character 1 to 8 per selector, 0 while that part is not chosen. The figure test needs all six
// filled.
int16_t gBodyType[kGroups];
int16_t gBodyAvail[kGroups][kCharacters + 1];
// The character asked for, counted from 0, while gBodyType counts from 1; -1 before the first.
// Type 2 is character 3: its ask line is bodyList[2], 20031, and its completed line bodyList[10],
// 20043.
int16_t gSearchType;
int16_t gSearchAvail[kCharacters];
// Above 0 while the asked-for figure is on show and picks are refused; building counts it up and
// clears the figure when it passes 2.
int16_t gShowBody;
int16_t gBodySelected;
// Picks still to be made before another comment on a mixed figure. It is set to 6 by a comment and
// counted down by selectBody, so a child who changes one part at a time is not commented on after
// each.
int16_t gCompletedPart;
int16_t gClickPrompt;
int16_t figgetFlag;   // figgetFlag
int16_t gFigitIndx;   // gFigitIndx
// 0 when the host is at rest, kFidgetRunning while a loaded animation plays, kFidgetOver until
// hostBack restores the usual host, and kRewardEnding during the pause that closes a reward.
int16_t whimseyFlag;
int16_t gHelpFlag;
int16_t gHilite;
int16_t gRewardCount;
int16_t gReward;
int16_t gRewardEvents;
int16_t gRewardStep;
int16_t gBlink;
int16_t gHostAnim;
const int16_t* gFidgetSounds;
// One timer for several waits: when the comment on a mixed figure falls due (0 for none), and the
// pause at a reward's end. Code that sets it for one purpose moves the other as well.
uint32_t gSelectionTime;
uint32_t gElapsedTime;
uint32_t gButtonTime;
uint32_t gMusicTime;
int32_t gFreeSpace;
int16_t gRecordAvail;
int16_t gPlaybackAvail;
int16_t gRecPlay;
bool gInReward;
bool gPrintPressed;
HostTalk talk;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

using actslots::hide;
using actslots::image;
using actslots::place;
using actslots::placed;
using actslots::setStep;
using actslots::slot;

bool hidden(const ACT& o)
{
    return !placed(o) || o.next->cel < 0;
}

bool printAllowed()
{
    return gUser && gUser->print != 0;
}

bool recordAllowed()
{
    return gUser && gUser->record != 0;
}

// Every picture loaded after the ones kept for the visit.
void freeHost()
{
    ship::unloadEntriesFrom(kKeptImages);
}

// ---- The figure ----

int16_t partHeight(int16_t code)
{
    // The hundreds of a part code name the character: 4401 / 100 - 40 is 4, whose picture is
    // kPartImage + 3, entry 16 of aoRes (4400). A code outside the characters, or a picture
    // without a frame for the step, has height 0.
    const int16_t c = int16_t(code / 100 - 40);
    const A* anim = c >= 1 && c <= kCharacters ? image(int16_t(kPartImage + c - 1)) : nullptr;
    FRAME f{};
    if (!anim || cGetAnimFrame(&f, anim, PartStep(code), 0, 0) < 0)
        return 0;
    return int16_t(f.yB - f.yT);
}

void setupPart(int16_t s, int16_t x, int16_t y, int16_t code)
{
    const int16_t c = int16_t(code / 100 - 40);
    A* anim = c >= 1 && c <= kCharacters ? image(int16_t(kPartImage + c - 1)) : nullptr;
    if (!anim)
        return;
    if (!placed(slot(s)))
        cInitImage(&slot(s), anim, x, y, PartStep(code));
    else
        cSetAnimPos(&slot(s), anim, PartStep(code), x, y);
    slot(s).x = x;
    slot(s).y = y;
    if (slot(s).curr)
        slot(s).curr->cel = -1;
}

void setupBodies()
{
    PartPlace out[kParts];
    LayoutFigure(gBodyType, partHeight, out);
    for (int16_t s = 0; s < kParts; ++s) {
        if (out[s].shown)
            setupPart(s, out[s].x, out[s].y, out[s].code);
        else
            hide(s);
    }
}

void clearFigure()
{
    std::fill(gBodyType, gBodyType + kGroups, int16_t(0));
    for (int16_t s = 0; s < kParts; ++s)
        hide(s);
    gShowBody = 0;
}

void showSelector(int16_t g)
{
    setStep(int16_t(kSelectorSlot + g), CycleNext(gBodyAvail[g]));
}

void initSearch()
{
    // gSearchType of -1 gives previous 0, meaning no character was asked for before. PickSearch's
    // answer counts from 1 and is stored less 1.
    const int16_t previous = int16_t(gSearchType + 1);
    const int16_t c = PickSearch(gSearchAvail, previous);
    gSearchType = int16_t(c - 1);
    gShowBody = 1;
    gBodySelected = 0;
    gCompletedPart = 0;
    std::fill(gBodyType, gBodyType + kGroups, c);
    setupBodies();
}

void selectBody(int16_t g)
{
    gBodySelected = int16_t(g + 1);
    SoundStart(int16_t(kClickFirst + xRandom(5)));
    // The character is taken from the cycle before showSelector runs, so the selector goes on to
    // show the one that the next click will bring.
    gBodyType[g] = CycleTake(gBodyAvail[g]);
    setupBodies();
    showSelector(g);
    // Each pick restarts the two-second wait, so a mixed figure is commented on after the child
    // pauses and not between quick clicks.
    gSelectionTime = now() + kCommentMs;
    figgetFlag = 0;
    if (gCompletedPart > 0)
        --gCompletedPart;
    if (gClickPrompt > 0)
        --gClickPrompt;
}

// ---- Talk ----

void mouth(int16_t m)
{
    // Mouth positions are steps of the usual host picture. While a fidget or reward animation is
    // in the slot, setting them would throw that animation off its place.
    if (gHostAnim == kHost)
        setStep(kHostSlot, int16_t(1 + m));
}

void hostBack()
{
    // Frees the fidget's pictures, then points both host slots back at pictures kept for the
    // visit. The second host returns at step 1, so a caller that wants another step sets it
    // afterwards.
    freeHost();
    gHostAnim = kHost;
    place(kHostSlot, kHostImage, 0, 82, 1);
    place(kSecondHostSlot, kSecondHostImage, 0, 160, 1);
}

// The host plays a loaded animation from step 1; the second host object
// is hidden meanwhile.
void setupFigget(int16_t id)
{
    SetWatchCursor();
    // The earlier extra pictures go first, so that the new one lands at kKeptImages, where place
    // looks for it. The sequel's second picture then follows at kKeptImages + 1, for the second
    // host.
    freeHost();
    cLoadImage(id);
    if (id == kSequelFidget)
        cLoadImage(int16_t(id + 1));
    SetArrowCursor();
    gHostAnim = id;
    place(kHostSlot, kKeptImages, 0, 82, 1);
    hide(kSecondHostSlot);
    whimseyFlag = kFidgetRunning;
    gFidgetSounds = id == 2366 ? figit2366 : id == 2367 || id == 2368 ? figit2367 : id == 2369 ? figit2369 : noSounds;
}

int16_t talkCode(int16_t entry)
{
    if (entry == 1) {
        // Entry 1 follows a fidget in some lists, as in welcome2 with 5, -2, 1. The usual host
        // comes back here, but not while the fidget is still playing.
        if (gHostAnim != kHost && whimseyFlag != kFidgetRunning)
            hostBack();
        return 0;
    }
    if (entry >= 2 && entry <= 10)
        setupFigget(kListFidget);
    return 0;
}

bool fidgetRunning()
{
    return whimseyFlag == kFidgetRunning;
}

const ActivityTalkHook kTalkHook{talkCode, fidgetRunning};

void startTalk(const int16_t* list)
{
    talk = HostTalk{};
    talk.list = list;
}

void sayLine(int16_t line)
{
    invitationList[1] = line;
    startTalk(invitationList);
}

bool talking()
{
    return talk.list != nullptr;
}

void stopTalk()
{
    // Sound is cut only when it belongs to the talk, so a click sound or effect plays on. Emptying
    // the talk makes talking() false, which is how a click moves bodiesIdle on to its next step.
    if (talking() || talk.speaking)
        SoundStop();
    talk = HostTalk{};
    mouth(0);
}

void doTalk()
{
    StepActivityTalk(talk, mouth, kTalkHook);
}

void blink()
{
    if (talking() || whimseyFlag == kFidgetRunning || gHostAnim != kHost)
        return;
    // Step 6 is set with gBlink at 11 and held until the count has run down to 0, 11 frames later,
    // when step 1 returns. At rest a blink starts with a chance of 1 in 5 per frame.
    if (gBlink > 0) {
        if (--gBlink == 0)
            setStep(kHostSlot, 1);
        return;
    }
    if (xRandom(5) == 0) {
        setStep(kHostSlot, 6);
        gBlink = 11;
    }
}

// ---- Screen ----

void setupBackground(int16_t ys)
{
    if (image(kExitImage))
        AODrawCel(image(kExitImage), 0, kExitX, int16_t(kExitY + ys));
}

void setupScreen()
{
    // Slots are emptied first because a return from a reward finds them holding objects from
    // before, including one for a reward picture already freed.
    for (int16_t s = 0; s <= kPlaybackSlot; ++s)
        slot(s) = ACT{};
    ShuffleCycles(gBodyAvail);
    for (int16_t g = 0; g < kGroups; ++g) {
        place(int16_t(kSelectorSlot + g), int16_t(kSelectorImage + g), selectorPos[g][0], selectorPos[g][1], 1);
        showSelector(g);
    }
    // The parts wait without pictures until a character is asked for.
    for (int16_t s = 0; s < kParts; ++s)
        setupPart(s, 0, 0, int16_t(4400 + 1));
    // initSearch lays out a whole figure, and clearFigure takes it away again so that the screen
    // opens with an empty stage. The character that is really asked for is picked in step 5 of
    // bodiesIdle, with this one as its previous.
    initSearch();
    clearFigure();
    gHostAnim = kHost;
    place(kHostSlot, kHostImage, 0, 82, 1);
    place(kSecondHostSlot, kSecondHostImage, 0, 160, gWelcomeFlag < 0 ? 1 : 2);
    for (int16_t i = 0; i < 3; ++i)
        place(int16_t(kAmbientSlot + i), int16_t(kAmbientImage + i), ambientPos[i][0], ambientPos[i][1], 0);
    place(kHiliteSlot, kHiliteImage, 0, 0, gHilite > 0 ? gHilite : 1);
    place(kPrintSlot, kPrintImage, 527, 5, printAllowed() ? 1 : 3);
    place(kRecordSlot, kRecordImage, 10, 10, 1);
    place(kPlaybackSlot, kPlaybackImage, 92, 10, 1);
    setupBackground(0);
    setupBackground(kHalf);
}

void SetupRecording()
{
    gFreeSpace = GetDiskSpace();
    gRecordAvail = RecordingOffered(gFreeSpace) ? 1 : 0;
    gPlaybackAvail = VoiceRecorded() ? 1 : 0;
    setStep(kRecordSlot, gRecordAvail ? 1 : 3);
    setStep(kPlaybackSlot, gPlaybackAvail ? 1 : 3);
}

void SetupPrinting()
{
    setStep(kPrintSlot, printAllowed() ? 1 : 3);
}

void exitActivity()
{
    gTransitionFlag = kLeaveTransition;
    gTransitionSound = int16_t(kLeaveSound + xRandom(6));
    gMainNewProc = SceneDriver;
    SetVolume(0);
}

void drawFrame()
{
    // The list is rebuilt for each frame, and the order of adding is the order of drawing: later
    // objects cover earlier ones. During a reward just the host slot is added, since it then holds
    // the reward's animation.
    gAnimCount = 0;
    auto add = [](int16_t s) {
        if (placed(slot(s)))
            cAddAnim(&slot(s));
    };
    if (!gInReward) {
        add(kPrintSlot);
        if (gHilite > 0)
            add(kHiliteSlot);
        for (int16_t i = 0; i < 3; ++i)
            add(int16_t(kAmbientSlot + i));
        // The head pair over the torso, or over the head for character 6.
        const bool pairOverHead = gBodyType[kHead] == 6;
        // Slots 2 and 3 are passed over at their own turn and added after slot 8, or after slot 9
        // when the head is character 6, so the pair is still added once.
        for (int16_t s = 0; s < kParts; ++s) {
            if (s == 2 || s == 3)
                continue;
            add(s);
            if ((s == 8 && !pairOverHead) || (s == 9 && pairOverHead)) {
                add(2);
                add(3);
            }
        }
        for (int16_t g = 0; g < kGroups; ++g)
            add(int16_t(kSelectorSlot + g));
        add(kSecondHostSlot);
    }
    add(kHostSlot);
    if (!gInReward) {
        add(kAliveSlot);
        if (recordAllowed()) {
            add(kRecordSlot);
            add(kPlaybackSlot);
        }
    }
    // Limits the drawing to the working half, so that no object spills into the clean background
    // kept below it; the full height is restored for other drawing.
    gClipBottom = kHalf;
    cUpdateAnim();
    gClipBottom = 2 * kHalf;
}

void drawScreen()
{
    ShowFullNewScreen();
    gAnimCount = 0;
    drawFrame();
}

void playMusic()
{
    // Nothing restarts the music while a voice is being recorded or played. Otherwise the first
    // frame loads and starts it, and when it has run out one frame sets the time to 0 and the next
    // starts it again without loading.
    if (gRecPlay)
        return;
    if (gMusicTime == kMusicToLoad) {
        SetWatchCursor();
        QMXMusicLoad(kMusic);
        SetArrowCursor();
        QMXMusicStart(kMusic);
        gMusicTime = now();
        return;
    }
    if (!QMXMusicIsPlaying()) {
        if (gMusicTime == 0) {
            QMXMusicStart(kMusic);
            gMusicTime = now();
        } else {
            gMusicTime = 0; // restarted on the next frame
        }
    }
}

void buttons()
{
    // Runs when the last press is 200 ms old and then at that interval, putting pressed buttons
    // back to step 1, or to step 3 when they cannot be used.
    if (now() < gButtonTime)
        return;
    gButtonTime = now() + kButtonMs;
    // The print button's pressed cel was drawn over the object: back to
    // its normal cel, or over the reward's picture: that picture again.
    if (gPrintPressed && placed(slot(kPrintSlot)) && slot(kPrintSlot).curr) {
        const FRAME f = slot(kPrintSlot).curr->f;
        if (gInReward)
            cEraseAnim(&f);
        else
            AODrawCel(slot(kPrintSlot).anim, 0, f.xL, f.yT);
        cViewAnim(&f);
    }
    gPrintPressed = false;
    setStep(kPrintSlot, printAllowed() ? 1 : 3);
    if (recordAllowed()) {
        setStep(kRecordSlot, gRecordAvail ? 1 : 3);
        setStep(kPlaybackSlot, gPlaybackAvail ? 1 : 3);
    }
}

// ---- Figure test and idle ----

void checkBodyType()
{
    // One empty part ends the test, so neither praise nor a mixed comment comes before the figure
    // is whole.
    for (int16_t g = 0; g < kGroups; ++g)
        if (gBodyType[g] == 0)
            return;
    const int16_t c = gBodyType[0];
    if (std::all_of(gBodyType, gBodyType + kGroups, [c](int16_t t) { return t == c; })) {
        gCompletedPart = 6;
        SoundStart(20098);
        // Six equal parts count even when another character was asked for. gSearchType is moved to
        // the one built, so that comeAlive shows and names that figure; the mark in gSearchAvail
        // records it as built on this visit.
        gSearchType = int16_t(c - 1);
        gSearchAvail[c - 1] = 1;
        animSeq = 13;
        return;
    }
    // A mixed figure is commented on once the wait after the last pick is over and six picks have
    // been made since the last comment. Zeroing the time keeps it from firing again on the next
    // frame.
    if (gCompletedPart == 0 && gSelectionTime && now() >= gSelectionTime) {
        gSelectionTime = 0;
        gCompletedPart = 6;
        const bool sameTop = gBodyType[kHead] == gBodyType[kTorso];
        // With head and torso alike the line is one of 20053 to 20055; otherwise 20051 and 20052
        // can come too.
        sayLine(int16_t(sameTop ? 20053 + xRandom(3) : 20051 + xRandom(5)));
        animSeq = 9;
    }
}

void partComment()
{
    // The part picked last is preferred. Without one, a filled part is drawn at random, and with
    // an empty stage a general line from 20014 to 20020 is said instead.
    int16_t g = int16_t(gBodySelected - 1);
    if (g < 0 || gBodyType[g] == 0) {
        int16_t with[kGroups];
        int16_t n = 0;
        for (int16_t i = 0; i < kGroups; ++i)
            if (gBodyType[i])
                with[n++] = i;
        if (n == 0) {
            sayLine(int16_t(20014 + xRandom(7)));
            return;
        }
        g = with[xRandom(n)];
    }
    const bool differs = gBodyType[kHead] == 0 || gBodyType[g] != gBodyType[kHead];
    sayLine((differs ? partList : partList2)[g][xRandom(3)]);
}

void idleAction()
{
    if (gClickPrompt >= 1 && gClickPrompt <= 98) {
        gClickPrompt = 0;
        sayLine(20013);
        animSeq = 8;
        return;
    }
    // Idle turns go round in threes: a fidget, a comment on a part, a general line. selectBody
    // sets the turn back to 0, so the first idle turn after a pick is a fidget unless the prompt
    // above comes first.
    const int16_t what = figgetFlag;
    figgetFlag = int16_t((figgetFlag + 1) % 3);
    if (what == 0) {
        gFigitIndx = xRandom(int16_t(std::size(figitList)));
        setupFigget(figitList[gFigitIndx]);
        return;
    }
    if (what == 1)
        partComment();
    else
        sayLine(int16_t(20014 + xRandom(7)));
    animSeq = 8;
}

bool askedFigureShown()
{
    return gShowBody > 0;
}

void building()
{
    // When a key or click cuts the ask line short, the shown figure is still up with the count at
    // 1. This frame makes it 2, the next 3, and then the figure is cleared and building can start.
    if (askedFigureShown()) {
        if (++gShowBody > 2)
            clearFigure();
        return;
    }
    if (whimseyFlag == kFidgetOver) {
        whimseyFlag = 0;
        hostBack();
    }
    // The idle turn comes before the figure test and ends the frame, so a host line started here
    // is not replaced by a mixed comment in the same frame.
    if (whimseyFlag != kFidgetRunning && !talking() && now() > gElapsedTime) {
        gElapsedTime = now() + kIdleMs;
        idleAction();
        return;
    }
    checkBodyType();
}

// The figure comes alive where its head and head pair are.
void comeAlive()
{
    const int16_t c = int16_t(gSearchType + 1);
    FRAME f{32767, 32767, 0, 0};
    // The corner is the smallest left and top among the visible head and head pair, which are
    // hidden so that the living picture replaces them. With none of them visible it goes to 0, 0.
    for (int16_t s : {int16_t(9), int16_t(2), int16_t(3)}) {
        if (hidden(slot(s)))
            continue;
        f.xL = std::min(f.xL, slot(s).next->f.xL);
        f.yT = std::min(f.yT, slot(s).next->f.yT);
        hide(s);
    }
    if (f.xL == 32767)
        f.xL = f.yT = 0;
    place(kAliveSlot, int16_t(kAliveImage + c - 1), f.xL, f.yT, 0);
    sayLine(bodyList[kCharacters + c - 1]);
}

// ---- Reward ----

void startReward()
{
    SetWatchCursor();
    if (++gRewardIndx > 8)
        gRewardIndx = 0;
    if (gUser) {
        // Stored one higher, so that 0 in the record can mean no reward yet. Position 2 is kept as
        // 3, InitBodies turns it back into 2, and the next reward is gRewardAvail[3].
        gUser->puzzle[0] = int16_t(gRewardIndx + 1);
        MarkPlayerRec();
    }
    gReward = gRewardAvail[gRewardIndx];
    ++gRewardCount;
    freeHost();
    gInReward = true;
    // Backgrounds and animations are numbered in pairs: reward 3 uses picture 2336 and animation
    // 2337.
    const int16_t picture = int16_t(2330 + 2 * gReward);
    DrawBackgroundScreen(picture, 0);
    cLoadImage(int16_t(picture + 1));
    gHostAnim = int16_t(picture + 1);
    place(kHostSlot, kKeptImages, 0, 0, 0);
    gRewardEvents = 0;
    gRewardStep = -1;
    drawScreen();
    SetArrowCursor();
}

// True once the reward is over.
bool stepReward()
{
    ACT& host = slot(kHostSlot);
    // The last phase: the reward is over when the one-second pause has passed and the sound has
    // ended, whichever is later.
    if (whimseyFlag == kRewardEnding) {
        if (now() < gSelectionTime || SoundTest())
            return false;
        return true;
    }
    // After the animation's first finish it is held until the sound stops. The next finish brings
    // the count to 2 and starts the closing pause.
    if (gRewardEvents == 1 && SoundTest())
        return false;
    // Each step's sound once, also while the animation waits on its last.
    if (placed(host) && host.next->seqPos != gRewardStep) {
        gRewardStep = host.next->seqPos;
        sndEffect(rewardSounds[gReward - 1], gRewardStep);
    }
    if (!placed(host) || cProcessAnim(&host)) {
        if (++gRewardEvents >= 2 || !placed(host)) {
            whimseyFlag = kRewardEnding;
            gSelectionTime = now() + kRewardPauseMs;
        }
    }
    return false;
}

void endReward()
{
    // Has to be cleared before drawScreen, which would otherwise draw the host slot alone.
    // SetupRecording and SetupPrinting follow setupScreen because they set steps on the buttons it
    // places.
    gInReward = false;
    whimseyFlag = 0;
    freeHost();
    DrawBackgroundScreen(kBackground, kBackground);
    setupScreen();
    SetupRecording();
    SetupPrinting();
    drawScreen();
}

// ---- The frame ----

void bodiesIdle()
{
    // Nothing moves until the sound that was playing on arrival has ended; a key or click stops it
    // and so brings the welcome forward.
    if (animSeq < 0) {
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    buttons();
    playMusic();
    if (!gInReward && UpdateBackground())
        setupBackground(kHalf);
    blink();
    drawFrame();
    // wait holds the living figure on its last step after one run, until step 5 empties the slot
    // for the next search.
    if (placed(slot(kAliveSlot)) && !slot(kAliveSlot).wait && cProcessAnim(&slot(kAliveSlot)))
        slot(kAliveSlot).wait = 1;
    if (!gInReward)
        for (int16_t i = 0; i < 3; ++i)
            if (placed(slot(int16_t(kAmbientSlot + i))))
                cProcessAnim(&slot(int16_t(kAmbientSlot + i)));
    doTalk();
    // Steps 2 and 4 advance the host's animation themselves; without this exclusion it would run
    // twice as fast there and its sounds could be missed.
    if (whimseyFlag == kFidgetRunning && !gInReward && animSeq != 2 && animSeq != 4) {
        ACT& host = slot(kHostSlot);
        if (placed(host)) {
            sndEffect(gFidgetSounds, host.next->seqPos);
            if (host.next->seqPos == 6 && gHostAnim == kListFidget)
                SoundStart(20006);
        }
        if (!placed(host) || cProcessAnim(&host)) {
            whimseyFlag = kFidgetOver;
            gSelectionTime = now() + 1000;
        }
    }
    // The idle time is pushed on in every frame except while the child is building and no fidget
    // runs, so the five seconds count from the end of the last talk or animation.
    if (!(animSeq == 10 && whimseyFlag != kFidgetRunning))
        gElapsedTime = now() + kIdleMs;
    switch (animSeq) {
    case 0:
        if (++gWelcomeFlag > 4)
            gWelcomeFlag = 1;
        startTalk(welcomeList[gWelcomeFlag]);
        animSeq = 1;
        break;
    case 1:
        if (!talking()) {
            if (gWelcomeFlag == 0) {
                setupFigget(kFirstHostAnim);
                animSeq = 2;
            } else {
                animSeq = 5;
            }
        }
        break;
    case 2: {
        ACT& host = slot(kHostSlot);
        if (placed(host) && host.next->seqPos == 8)
            SoundStart(15980);
        if (!placed(host) || cProcessAnim(&host)) {
            whimseyFlag = 0;
            hostBack();
            startTalk(welcomeList1b);
            animSeq = 3;
        }
        break;
    }
    case 3:
        if (!talking()) {
            setupFigget(kSequelFidget);
            // Must come after setupFigget, which hides the second host and loads the picture used
            // here. Both animations then run side by side in step 4, and the host's end decides
            // when it is over.
            place(kSecondHostSlot, int16_t(kKeptImages + 1), 0, 0, 1);
            animSeq = 4;
        }
        break;
    case 4: {
        ACT& host = slot(kHostSlot);
        if (placed(host) && host.next->seqPos == 10)
            SoundStart(20007);
        if (placed(slot(kSecondHostSlot)))
            cProcessAnim(&slot(kSecondHostSlot));
        if (!placed(host) || cProcessAnim(&host)) {
            whimseyFlag = 0;
            hostBack();
            setStep(kSecondHostSlot, 2);
            startTalk(welcomeList1b);
            animSeq = 5;
        }
        break;
    }
    case 5:
        if (talking())
            break;
        // The living figure of the last round goes before initSearch shows the next character in
        // its parts.
        slot(kAliveSlot) = ACT{};
        initSearch();
        gDirectionFlag = 0;
        sayLine(bodyList[gSearchType]);
        animSeq = 6;
        break;
    case 6:
        if (!talking()) {
            SoundStart(15987);
            clearFigure();
            animSeq = 10;
        }
        break;
    case 7:
        // The flag goes 1, 2, 0 over successive requests, so the first one repeats the character
        // asked for and the next two give help lines, which rotate through the four of helpList.
        if (gDirectionFlag == 1) {
            sayLine(bodyList[gSearchType]);
        } else {
            sayLine(helpList[gHelpFlag]);
            gHelpFlag = int16_t((gHelpFlag + 1) % 4);
        }
        animSeq = 8;
        break;
    case 8:
        if (!talking())
            animSeq = 10;
        break;
    case 9:
        if (!talking()) {
            SoundStart(int16_t(xRandom(2) ? 15985 : 15983));
            animSeq = 10;
        }
        break;
    case 10:
        building();
        break;
    case 13:
        // Waits for the sound that checkBodyType started, so that the completed line from
        // comeAlive does not cut it off.
        if (!SoundTest()) {
            comeAlive();
            animSeq = 14;
        }
        break;
    case 14:
        if (!talking()) {
            SoundStart(15984);
            animSeq = 15;
        }
        break;
    case 15:
        if (!SoundTest()) {
            sayLine(int16_t(xRandom(2) ? 20045 : 20084));
            animSeq = 16;
        }
        break;
    case 16:
        if (!talking()) {
            whimseyFlag = kFidgetOver;
            gSelectionTime = now();
            animSeq = 17;
        }
        break;
    case 17:
        if (now() >= gSelectionTime) {
            whimseyFlag = 0;
            startReward();
            animSeq = 18;
        }
        break;
    case 18:
        if (stepReward()) {
            endReward();
            animSeq = 21;
        }
        break;
    case 21:
        sayLine(int16_t(20047 + xRandom(4)));
        animSeq = 22;
        break;
    case 22:
        if (!talking())
            animSeq = 5;
        break;
    default:
        break;
    }
}

// ---- Input ----

bool hit(int16_t s, int16_t x, int16_t y)
{
    return placed(slot(s)) && slot(s).curr && cFrameSelected(&slot(s).curr->f, x, y);
}

void pressButton(int16_t s)
{
    setStep(s, 2);
    // Drawn at once because recording or playback follows before the next frame could show the
    // pressed button.
    drawFrame();
    gButtonTime = now() + kButtonMs;
}

void record()
{
    pressButton(kRecordSlot);
    gRecPlay = 1;
    gPlaybackAvail = RecordVoice() ? 1 : 0;
    gRecPlay = 0;
    // The music was stopped for the voice; 0 makes playMusic start it again on a following frame
    // without loading it.
    gMusicTime = 0;
}

void playback()
{
    pressButton(kPlaybackSlot);
    gRecPlay = 1;
    PlayVoice();
    gRecPlay = 0;
    gMusicTime = 0;
}

void print()
{
    // Relies on the caller having found the button with hit, which makes sure curr is there. The
    // pressed cel is drawn directly because drawFrame leaves the button out during a reward, when
    // printing still works.
    const FRAME f = slot(kPrintSlot).curr->f;
    AODrawCel(slot(kPrintSlot).anim, 1, f.xL, f.yT);
    cViewAnim(&f);
    gPrintPressed = true;
    DoPrint(kPrintStage);
    gButtonTime = now() + kButtonMs;
}

bool readyForBuilding()
{
    // A press during a host line ends it. After a comment or help line the same press counts as a
    // pick; after the ask line it does not, since the asked-for figure is still on show.
    if (animSeq == 6 || animSeq == 8) {
        stopTalk();
        animSeq = 10;
    }
    return animSeq == 10 && !askedFigureShown();
}

void besideSelectors()
{
    gDirectionFlag = int16_t((gDirectionFlag + 1) % 3);
    animSeq = 7;
    // A time long past makes a pending mixed comment due at once. checkBodyType may then replace
    // step 7 with the comment or with the completed figure, so it has to run after animSeq is set.
    gSelectionTime = 1;
    checkBodyType();
}

void bodiesMouse()
{
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    FRAME exitSign{};
    if (image(kExitImage) && cGetAnimFrame(&exitSign, image(kExitImage), 1, kExitX, kExitY) >= 0 &&
        cFrameSelected(&exitSign, x, y)) {
        exitActivity();
        return;
    }
    // The exit sign and these buttons are tested before the reward and fidget checks below, so
    // they answer during both.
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
    if (printAllowed() && hit(kPrintSlot, x, y)) {
        print();
        return;
    }
    if (gInReward) {
        SoundStop();
        return;
    }
    if (whimseyFlag == kFidgetRunning) {
        // In the introduction a click skips the animation: emptying the slot makes bodiesIdle
        // treat it as finished on its next frame. Clicks during later fidgets are ignored.
        if (animSeq >= 2 && animSeq <= 4) {
            SoundStop();
            slot(kHostSlot) = ACT{};
        }
        return;
    }
    if (animSeq != 13 || now() >= gSelectionTime)
        stopTalk();
    gElapsedTime = now() + kIdleMs;
    if (!readyForBuilding())
        return;
    for (int16_t g = 0; g < kGroups; ++g) {
        if (cFrameSelected(&selection[g], x, y)) {
            selectBody(g);
            return;
        }
    }
    besideSelectors();
}

void bodiesKey()
{
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    gElapsedTime = now() + kIdleMs;
    // During a reward other keys just cut the sound, which shortens the waits in stepReward;
    // leaving and the pop-up still work.
    if (gInReward && gEventCode != kEscape && gEventCode != kCtrlP) {
        SoundStop();
        return;
    }
    switch (gEventCode) {
    case kEscape:
        exitActivity();
        break;
    case kEnter:
    case kCtrlC:
        if (gHilite > 0 && whimseyFlag != kFidgetRunning && readyForBuilding())
            selectBody(int16_t(gHilite - 1));
        break;
    case kCtrlP:
        QMXMusicStop();
        gPopNewProc = PopDriver;
        break;
    case kSpace:
        // Goes 0, 1 up to 6 and back to 1, so once shown the highlight stays on some selector.
        // Enter picks the selector numbered one less.
        gHilite = int16_t(gHilite % kGroups + 1);
        setStep(kHiliteSlot, gHilite);
        break;
    case '1':
    case kKeyF1:
        if (whimseyFlag != kFidgetRunning && readyForBuilding()) {
            stopTalk();
            besideSelectors();
        }
        break;
    default:
        break;
    }
}

void bodiesDispose()
{
    // Music is stopped before it is freed, and handlers are reset before the images go, so no
    // frame or click of this screen can reach a freed picture. gWelcomeFlag is kept for the next
    // visit.
    QMXMusicStop();
    QMXMusicFree();
    ResetHandlers();
    FreeLIPS();
    gAnimCount = 0;
    cFreeImages();
    talk = HostTalk{};
    gInReward = false;
}

} // namespace

bool RecordVoice()
{
    QMXMusicStop();
    // The earlier recording is replaced only by a new one saved whole.
    if (RecordingMade(GetDiskSpace())) {
        // The sound system is closed around the recording and opened again whether or not it
        // succeeds. A failed try leaves gVoiceRecorded as it was, so an earlier recording can
        // still be played.
        smEnd();
        if (RecordToFile(-1, 0))
            gVoiceRecorded = true;
        smInit();
    }
    return VoiceRecorded();
}

bool VoiceRecorded()
{
    // Needs both the flag set by a successful recording and the file itself, so a file found on
    // disk alone does not enable playback.
    return gVoiceRecorded && RecordedPageExists();
}

void PlayVoice()
{
    QMXMusicStop();
    smEnd();
    PlayFromFile(-1, 0);
    smInit();
}

void startBodies()
{
    QMXTrace("BodiesDriver");
    DrawBackgroundScreen(kBackground, kBackground);
    gMusicTime = kMusicToLoad;
    gRecPlay = 0;
    gClickPrompt = 99;
    // The state is reset while no handler of this screen is installed; SetupHandlers comes last,
    // when images, slots and timers are ready.
    animSeq = -1;
    cFreeImages();
    for (int16_t id : aoRes)
        cLoadImage(id);
    cLoadImage(956);
    cLoadImage(952);
    cLoadImage(955);
    gBodySelected = 0;
    gRewardCount = 0;
    std::fill(gSearchAvail, gSearchAvail + kCharacters, int16_t(0));
    gSearchType = -1;
    gHilite = 0;
    gHelpFlag = 0;
    figgetFlag = 0;
    whimseyFlag = 0;
    gBlink = 0;
    gInReward = false;
    talk = HostTalk{};
    setupScreen();
    SetupRecording();
    SetupPrinting();
    gElapsedTime = now() + kIdleMs;
    gButtonTime = now();
    gSelectionTime = 0;
    drawScreen();
    SetupHandlers(bodiesKey, bodiesMouse, bodiesDispose, bodiesIdle);
}

} // namespace bodies

void InitBodies()
{
    // Reads gUser, so the child's record has to be loaded first. Without a record the position is
    // -1 and the first reward is gRewardAvail[0], number 5.
    bodies::gWelcomeFlag = -1;
    bodies::gDirectionFlag = 0;
    // The record holds the last reward's position + 1.
    bodies::gRewardIndx = int16_t(gUser && gUser->puzzle[0] > 0 ? gUser->puzzle[0] - 1 : -1);
}

void BodiesDriver()
{
    bodies::startBodies();
}
