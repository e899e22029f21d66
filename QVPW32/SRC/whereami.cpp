// The hide-and-seek activity: the host's arrival and welcome on the menu of
// five pictures, the jump into the chosen one, finding the character in its
// place and the way back, the invitations and calls, printing, the music
// and the keys and mouse.
#include "activities.h"
#include "actslots.h"
#include "shipshape.h"
#include "whereami.h"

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
#include "wscreen.h"
#include "wsndfile.h"

#include <algorithm>
#include <iterator>

namespace whereami {

using namespace actslots;

// Runs the hide-and-seek game as a state machine on animSeq: whereIdle works on the current state
// once a frame, while the mouse and key handlers move the state, start sounds or leave. States 0
// to 4 bring the host in, welcome the child and wait for a choice; 5 to 8 play the jump; 9 is the
// search inside a picture; 10 to 12 lead back to 2. gPictureFlag says whether menu or picture is
// showing, and drawing, music and input depend on it. InitWhereQV loads the saved places that
// WhereQVDriver's game then uses.
int16_t gAgainFlag;
// The two menu tunes alternate from here, so a first start after InitWhereQV plays 30609.
int16_t gMusicID = 30602;
// Counted up before use: -1 becomes 0 and picks welcome0, and after that it stays at 1 for
// welcome1.
int16_t gWelcomeFlag = -1;
// Index 0 is unused, as pictures count from 1.
int16_t gPictureCount[kPictures + 1];

namespace {

const int16_t pic[kPictures + 1] = {0, 2120, 2150, 2110, 2140, 2130};
const int16_t jump[kPictures + 1] = {0, 2129, 2159, 2119, 2149, 2139};
const int16_t music[kPictures + 1] = {0, 30603, 30606, 30605, 30601, 30604};

} // namespace

int16_t PlaceBackground(int16_t p, int16_t n)
{
    // Places from 5 on lie in a second background 1000 higher: picture 1 shows 2120 for place 3
    // and 3120 for place 7.
    return n < 5 ? pic[p] : int16_t(pic[p] + 1000);
}

int16_t PlaceAnimation(int16_t p, int16_t n)
{
    // The offset starts over at place 5: picture 1 uses 2124 for place 3 and 3123 for place 7.
    return n < 5 ? int16_t(pic[p] + 1 + n) : int16_t(pic[p] + 1000 + 1 + (n - 5));
}

namespace {

constexpr int16_t kMenuBackground = 2100;
constexpr int16_t kMenuMusicA = 30602;
constexpr int16_t kMenuMusicB = 30609;
constexpr int16_t kLeaveTransition = 26;
constexpr int16_t kLeaveSound = 32019;
constexpr int16_t kClickFirst = 7103;
constexpr int16_t kArrival = 2105;
constexpr int16_t kArrivalSound = 15971;
constexpr int16_t kJumpSound = 15970;
constexpr uint32_t kButtonMs = 200;
constexpr uint32_t kIdleMs = 20000;
constexpr int16_t kHalf = 480;
constexpr int16_t kExitX = 550;
constexpr int16_t kExitY = 415;
constexpr int16_t kBackX = 562;
constexpr int16_t kBackY = 423;

// Loaded in this order into entries 0 to 7, with 956 and kArrival following as 8 and 9, so the
// order must match the enum below.
const int16_t aoRes[] = {212, 2104, 2106, 2107, 2102, 2103, 2108, 2101};
enum : int16_t {
    kExitImage = 0,
    kBackImage = 1,
    kStandBodyImage = 2,
    kStandHeadImage = 3,
    kPoseBodyImage = 4,
    kPoseHeadImage = 5,
    kLeaveImage = 6,
    kHiliteImage = 7,
    kPrintImage = 8,
    kArrivalImage = 9,
    kKeptImages = 10, // the jump or the hiding place after these
};

// Inside a picture kHeadSlot holds the hiding place's animation instead of the host's head.
enum : int16_t { kHiliteSlot = 2, kBodySlot = 9, kHeadSlot = 10, kPrintSlot = 20 };

// Entry 0 is filler; a click on picture p is tested against hot[p].
const FRAME hot[kPictures + 1] = {{0, 0, 0, 0},         {68, 25, 210, 134},   {259, 25, 403, 134},
                                  {450, 25, 593, 134},  {165, 157, 310, 266}, {349, 157, 492, 266}};
// Body and head: standing, then the second pose.
const int16_t pos[2][2][2] = {{{350, 281}, {371, 139}}, {{345, 273}, {365, 135}}};

const int16_t welcome0[] = {1, 22205, 22206, 22207, 0};
const int16_t welcome1[] = {1, 22206, 22207, 22204, 0};
const int16_t againList[] = {1, 22202, 0};
const int16_t inviteList[] = {22208, 22209, 22210, 22211, 22213, 22214, 22215};
const int16_t qvWrongSpeech[] = {22231, 22232, 22233, 22235, 22236, 22239, 22240, 22256, 22258};
const int16_t jovWrongSpeech[] = {22216, 22217, 22218, 22219, 22221, 22222, 22223,
                                  22224, 22225, 22226, 22227, 22228, 22229, 22230};
const int16_t rightAnsList[] = {22243, 22244, 22245, 22246, 22247, 22248, 22249,
                                22250, 22251, 22252, 22253, 22254, 22255};

// -1 holds everything back until SoundTest reports silence.
int16_t animSeq = -1;
int16_t gPictureFlag;
int16_t gPictureSelected;
int16_t gBodyFlag;
int16_t gHilite;
// 0 makes call use the first set of sounds and 1 the second; call flips it each time.
int16_t gSpeechFlag;
// 1 while one animation stands for the whole host, which keeps mouth and blink off the head slot.
int16_t whimseyFlag;
int16_t gBlink;
int16_t gLastInvite;
int16_t gFound;
bool gMusicDue;
int16_t gMusicNow;
// A deadline, not a duration: the time from which the next unasked invitation or call may come.
uint32_t gElapsedTime;
uint32_t gMusicTime;
uint32_t gButtonTime;
HostTalk talk;
// Lives outside sayLine because talk keeps a pointer to it.
int16_t lineList[4];

uint32_t now()
{
    return timerGetMilliSecondCount();
}

bool printAllowed()
{
    return gUser && gUser->print != 0;
}

// Loads one animation after the kept ones, freeing the one before.
void loadExtra(int16_t id)
{
    SetWatchCursor();
    // Cuts the list back to the ten kept images, so the new one becomes entry 10.
    ship::unloadEntriesFrom(kKeptImages);
    cLoadImage(id);
    SetArrowCursor();
}

// ---- Host ----

void standing(int16_t flag)
{
    gBodyFlag = flag;
    gBlink = 0;
    place(kBodySlot, flag ? kPoseBodyImage : kStandBodyImage, pos[flag][0][0], pos[flag][0][1], 1);
    place(kHeadSlot, flag ? kPoseHeadImage : kStandHeadImage, pos[flag][1][0], pos[flag][1][1], 1);
    // Gives mouth and blink the head slot back.
    whimseyFlag = 0;
}

// A whole-host animation on the body slot over the host's frame; the head
// slot empty.
void wholeHost(int16_t n)
{
    // The frames of body and head are joined before either slot changes, then added to the new
    // animation's current frame. That way it covers the places where both parts stood.
    FRAME all{0, 0, 0, 0};
    for (int16_t s : {kBodySlot, kHeadSlot}) {
        if (placed(slot(s)) && slot(s).curr && slot(s).curr->cel >= 0) {
            FRAME u;
            cUnionFrame(&u, &all, &slot(s).curr->f);
            all = u;
        }
    }
    hide(kHeadSlot);
    place(kBodySlot, n, 0, 0, 1);
    if (placed(slot(kBodySlot)) && slot(kBodySlot).curr) {
        FRAME u;
        cUnionFrame(&u, &all, &slot(kBodySlot).curr->f);
        slot(kBodySlot).curr->f = u;
        slot(kBodySlot).curr->cel = -2;
    }
    whimseyFlag = 1;
}

// True at the slot's animation's event (or when it shows nothing).
bool animEnded(int16_t s)
{
    ACT& o = slot(s);
    // Steps the animation as it asks, so a second call in one frame would run it faster. An empty
    // or hidden slot counts as ended and can't hold up a state.
    return !placed(o) || o.next->cel < 0 || cProcessAnim(&o) != 0;
}

bool hostAnimEnded()
{
    return animEnded(kBodySlot);
}

void mouth(int16_t m)
{
    // In a picture the head slot is no head, and during a whole-host animation it is hidden.
    if (gPictureFlag || whimseyFlag)
        return;
    setStep(kHeadSlot, int16_t(1 + m));
}

void blink()
{
    if (gPictureFlag || whimseyFlag || talk.list || talk.speaking)
        return;
    // Counts down to the call that puts step 1 back: 10 calls in the second pose, 20 when
    // standing.
    if (gBlink > 0) {
        if (--gBlink == 0)
            setStep(kHeadSlot, 1);
        return;
    }
    if (step(kHeadSlot) == 1 && xRandom(5) == 0) {
        setStep(kHeadSlot, gBodyFlag ? 10 : 15);
        gBlink = gBodyFlag ? 10 : 20;
    }
}

int16_t talkCode(int16_t entry)
{
    // 1-10 name the speaker's slot, 10 + entry - 1: the head on the menu.
    (void)entry;
    return 0;
}

const ActivityTalkHook kTalkHook{talkCode, nullptr};

bool talking()
{
    return talk.list != nullptr;
}

void startTalk(const int16_t* list)
{
    talk = HostTalk{};
    talk.list = list;
}

void stopTalk()
{
    // A plain sound with no talk going is left to play, so callers that want silence also call
    // SoundStop.
    if (talking() || talk.speaking)
        SoundStop();
    talk = HostTalk{};
    mouth(0);
}

void sayLine(int16_t line)
{
    lineList[0] = 1;
    lineList[1] = line;
    lineList[2] = 0;
    startTalk(lineList);
}

void invite()
{
    int16_t n;
    // Draws again until the line differs from the last one; the -1 set at the start rules none
    // out.
    do
        n = xRandom(int16_t(std::size(inviteList)));
    while (n == gLastInvite && std::size(inviteList) > 1);
    gLastInvite = n;
    sayLine(inviteList[n]);
}

// A call from the hidden characters: a plain sound, the two sets in turn.
void call()
{
    stopTalk();
    if (gSpeechFlag == 0)
        SoundStart(qvWrongSpeech[xRandom(int16_t(std::size(qvWrongSpeech)))]);
    else
        SoundStart(jovWrongSpeech[xRandom(int16_t(std::size(jovWrongSpeech)))]);
    gSpeechFlag = int16_t(!gSpeechFlag);
}

// ---- Screen ----

void setupBackground()
{
    // The sign is drawn in both 480-line halves, so the exit is at 415 and at 895.
    for (int16_t ys : {int16_t(0), kHalf}) {
        if (gPictureFlag == 0 && image(kExitImage))
            AODrawCel(image(kExitImage), 0, kExitX, int16_t(kExitY + ys));
        if (gPictureFlag != 0 && image(kBackImage))
            AODrawCel(image(kBackImage), 0, kBackX, int16_t(kBackY + ys));
    }
}

void drawFrame()
{
    // The draw list is rebuilt on each call, so not adding the highlight slot is enough to leave
    // it out.
    gAnimCount = 0;
    if (gPictureFlag == 0) {
        if (gHilite > 0)
            add(kHiliteSlot);
        add(kBodySlot);
        add(kHeadSlot);
    } else {
        add(kHeadSlot);
    }
    // With printing off the button shows its disabled cel.
    add(kPrintSlot);
    // The update is limited to the upper half, and afterwards the limit goes back to both halves.
    gClipBottom = kHalf;
    cUpdateAnim();
    gClipBottom = 2 * kHalf;
}

void drawScreen()
{
    ShowFullNewScreen();
    for (int16_t s : {kHiliteSlot, kBodySlot, kHeadSlot, kPrintSlot})
        redraw(s);
    drawFrame();
}

void nextMusic(int16_t id)
{
    // The old tune ends now, but the new one is only marked as due; playMusic loads it on a later
    // frame, when the new screen is up.
    QMXMusicStop();
    QMXMusicFree();
    gMusicNow = id;
    gMusicDue = true;
}

void setupPrintButton()
{
    place(kPrintSlot, kPrintImage, 590, 5, printAllowed() ? 1 : 3);
}

// Between the menu and a picture (gPictureFlag says which).
void setupHideAndSeek()
{
    SetWatchCursor();
    stopTalk();
    if (gPictureFlag == 0) {
        gMusicID = gMusicID == kMenuMusicB ? kMenuMusicA : kMenuMusicB;
        nextMusic(gMusicID);
    } else {
        nextMusic(music[gPictureFlag]);
    }
    const int16_t p = gPictureFlag;
    const int16_t n = p ? gPictureCount[p] : int16_t(0);
    gAnimCount = 0;
    // Cleared before entries are unloaded, since a slot may still point at the animation about to
    // be freed.
    for (int16_t s : {kHiliteSlot, kBodySlot, kHeadSlot, kPrintSlot})
        slot(s) = ACT{};
    if (p)
        loadExtra(PlaceAnimation(p, n));
    else
        ship::unloadEntriesFrom(kKeptImages);
    TransitionEffect(kTransitionErase);
    const int16_t background = p ? PlaceBackground(p, n) : kMenuBackground;
    DrawBackgroundScreen(background, background);
    setupBackground();
    if (p) {
        place(kHeadSlot, kKeptImages, 0, 0, 1);
    } else {
        // The host comes back in the second pose, which is the one state 2 plays the leaving
        // animation from.
        standing(1);
        // Placed on step 1 even without a choice; drawFrame leaves it out while gHilite is 0.
        place(kHiliteSlot, kHiliteImage, 0, 0, gHilite > 0 ? gHilite : 1);
    }
    setupPrintButton();
    drawScreen();
    SetArrowCursor();
}

void exitActivity()
{
    gTransitionFlag = kLeaveTransition;
    // One of five sounds, 32019 to 32023.
    gTransitionSound = int16_t(kLeaveSound + xRandom(5));
    gMainNewProc = SceneDriver;
}

// The picture's place steps and is kept in the record.
void stepPlace()
{
    const int16_t p = gPictureFlag;
    if (p < 1 || p > kPictures)
        return;
    // Kept here as well as in the record, so the places also step when there is no user.
    gPictureCount[p] = NextPlace(gPictureCount[p]);
    if (gUser) {
        gUser->puzzle[p] = gPictureCount[p];
        MarkPlayerRec();
    }
}

void playMusic()
{
    if (gMusicDue) {
        gMusicDue = false;
        SetWatchCursor();
        QMXMusicLoad(gMusicNow);
        SetArrowCursor();
        QMXMusicStart(gMusicNow);
        gMusicTime = now();
        return;
    }
    // Starts the tune again when it has run out, and also after Ctrl-P has stopped it.
    if (!QMXMusicIsPlaying()) {
        QMXMusicStart(gMusicNow);
        gMusicTime = now();
    }
}

void buttons()
{
    if (now() < gButtonTime)
        return;
    gButtonTime = now() + kButtonMs;
    // Puts the button back after a press and follows a change in the print permission.
    setStep(kPrintSlot, printAllowed() ? 1 : 3);
}

// ---- The frame ----

void whereIdle()
{
    if (animSeq < 0) {
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    buttons();
    playMusic();
    if (UpdateBackground())
        setupBackground();
    blink();
    drawFrame();
    StepActivityTalk(talk, mouth, kTalkHook);
    // Outside the two waiting states the deadline keeps moving, so in 4 and 9 the 20 seconds count
    // from about when the state was entered.
    if (animSeq != 4 && animSeq != 9)
        gElapsedTime = now() + kIdleMs;
    switch (animSeq) {
    case 0:
        // Step 2 of the arrival is the cue; the sound test keeps it from being started over while
        // it plays.
        if (step(kBodySlot) == 2 && !SoundTest())
            SoundStart(kArrivalSound);
        if (hostAnimEnded()) {
            standing(1);
            animSeq = 1;
        }
        break;
    case 1:
        if (++gWelcomeFlag > 1)
            gWelcomeFlag = 1;
        startTalk(gWelcomeFlag == 0 ? welcome0 : welcome1);
        animSeq = 2;
        break;
    case 2:
        if (!talking()) {
            // The welcome is spoken in the second pose; this animation takes the host to the
            // standing one.
            wholeHost(kLeaveImage);
            animSeq = 3;
        }
        break;
    case 3:
        if (hostAnimEnded()) {
            standing(0);
            animSeq = 4;
        }
        break;
    case 4:
        if (!talking() && !SoundTest() && now() >= gElapsedTime) {
            invite();
            gElapsedTime = now() + kIdleMs;
        }
        break;
    case 5:
        // The jump takes entry 10, which the hiding place takes over after state 8.
        loadExtra(jump[gPictureSelected]);
        // A choice made during state 2 finds the host still in the second pose, so he leaves that
        // before he jumps.
        if (gBodyFlag) {
            wholeHost(kLeaveImage);
            animSeq = 6;
        } else {
            animSeq = 7;
        }
        break;
    case 6:
        if (hostAnimEnded()) {
            standing(0);
            animSeq = 7;
        }
        break;
    case 7:
        wholeHost(kKeptImages);
        SoundStart(kJumpSound);
        animSeq = 8;
        break;
    case 8:
        if (hostAnimEnded()) {
            // Has to be set before setupHideAndSeek, which picks music, images and signs from it.
            gPictureFlag = gPictureSelected;
            gHilite = 0;
            setupHideAndSeek();
            animSeq = 9;
        }
        break;
    case 9:
        if (!talking() && !SoundTest() && now() >= gElapsedTime) {
            call();
            gElapsedTime = now() + kIdleMs;
        }
        break;
    case 10:
        if (animEnded(kHeadSlot)) {
            // Said in the picture: no mouth to move.
            SoundStart(rightAnsList[xRandom(int16_t(std::size(rightAnsList)))]);
            animSeq = 11;
        }
        break;
    case 11:
        // Lets the last sound finish; a click can end it early through whereMouse.
        if (!talking() && !SoundTest()) {
            gPictureFlag = 0;
            setupHideAndSeek();
            animSeq = 12;
        }
        break;
    case 12:
        // The againList line comes once after InitWhereQV, and only after a find. State 2 then
        // waits for it, or goes straight on when nothing is said.
        if (gFound && !gAgainFlag) {
            gAgainFlag = 1;
            startTalk(againList);
        }
        gFound = 0;
        animSeq = 2;
        break;
    default:
        break;
    }
}

// ---- Input ----

bool onSign(int16_t n, int16_t x0, int16_t y0, int16_t x, int16_t y)
{
    FRAME f{};
    // Callers pass the position setupBackground draws at, so the clickable area stays with the
    // sign; if one moves, both must.
    return image(n) && cGetAnimFrame(&f, image(n), 1, x0, y0) >= 0 && cFrameSelected(&f, x, y);
}

void print()
{
    ACT& b = slot(kPrintSlot);
    if (!placed(b) || !b.curr)
        return;
    const FRAME f = b.curr->f;
    AODrawCel(b.anim, 1, f.xL, f.yT);
    cViewAnim(&f);
    cEraseAnim(&f);
    DoPrint(kPrintStage);
    AODrawCel(b.anim, 0, f.xL, f.yT);
    cViewAnim(&f);
    // Holds off buttons for another 200 ms after printing.
    gButtonTime = now() + kButtonMs;
}

bool ready()
{
    // In the other states an animation or a change of screen is under way, and a choice would
    // break into it.
    return animSeq == 2 || animSeq == 4 || animSeq == 9;
}

void choosePicture(int16_t p)
{
    stopTalk();
    gPictureSelected = p;
    animSeq = 5;
}

void speakNow()
{
    gSpeechFlag = 1;
    if (gPictureFlag)
        call();
    else
        invite();
}

void whereMouse()
{
    if (animSeq < 0) {
        // Ending the sound is all a click does here; whereIdle then finds silence and goes to
        // state 0.
        SoundStop();
        return;
    }
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    gElapsedTime = now() + kIdleMs;
    if (printAllowed() && placed(slot(kPrintSlot)) && slot(kPrintSlot).curr &&
        cFrameSelected(&slot(kPrintSlot).curr->f, x, y)) {
        print();
        return;
    }
    if (gPictureFlag == 0 && onSign(kExitImage, kExitX, kExitY, x, y)) {
        exitActivity();
        return;
    }
    // The click is used up whatever the state, so one on the sign doesn't count as a miss.
    if (gPictureFlag != 0 && onSign(kBackImage, kBackX, kBackY, x, y)) {
        if (animSeq == 9) {
            stopTalk();
            stepPlace();
            animSeq = 11;
        }
        return;
    }
    stopTalk();
    // Only stops the closing sound, so that state 11 can change to the menu on a following frame.
    if (animSeq == 11) {
        SoundStop();
        return;
    }
    if (!ready())
        return;
    if (gPictureFlag == 0) {
        for (int16_t p = 1; p <= kPictures; ++p) {
            if (cFrameSelected(&hot[p], x, y)) {
                choosePicture(p);
                return;
            }
        }
        // A click beside the pictures asks for an invitation, but only once the host is in the
        // standing pose.
        if (!whimseyFlag && gBodyFlag == 0) {
            gSpeechFlag = 1;
            invite();
        }
        return;
    }
    // This local name hides the place function from here to the end of whereMouse.
    ACT& place = slot(kHeadSlot);
    // A negative cel shows nothing and can't be hit, so a click then counts as a miss.
    if (animSeq == 9 && placed(place) && place.curr && place.curr->cel >= 0 && cFrameSelected(&place.curr->f, x, y)) {
        SoundStop();
        SoundStart(int16_t(kClickFirst + xRandom(5)));
        // Done while gPictureFlag still names the picture, since state 11 sets it to 0.
        stepPlace();
        gFound = 1;
        animSeq = 10;
        return;
    }
    if (animSeq == 9)
        call();
}

void whereKey()
{
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    gElapsedTime = now() + kIdleMs;
    switch (gEventCode) {
    case kEscape:
        if (gPictureFlag) {
            if (animSeq == 9) {
                stopTalk();
                animSeq = 11;
            }
        } else {
            exitActivity();
        }
        break;
    case kEnter:
    case kCtrlC:
        // A picture can be entered by key only after the space bar has highlighted one, as 0 means
        // no highlight.
        if (ready() && gPictureFlag == 0 && gHilite > 0)
            choosePicture(gHilite);
        break;
    case kCtrlP:
        QMXMusicStop();
        gPopNewProc = PopDriver;
        break;
    case kSpace:
        if (gPictureFlag == 0) {
            // Goes round the pictures: 0 gives 1, 1 gives 2, and 5 gives 1 again.
            gHilite = int16_t(gHilite % kPictures + 1);
            place(kHiliteSlot, kHiliteImage, 0, 0, gHilite);
        }
        break;
    case '1':
    case kKeyF1:
        if (ready()) {
            stopTalk();
            speakNow();
        }
        break;
    default:
        break;
    }
}

void whereDispose()
{
    QMXMusicStop();
    QMXMusicFree();
    ResetHandlers();
    FreeLIPS();
    gAnimCount = 0;
    cFreeImages();
    talk = HostTalk{};
}

} // namespace

void startWhereQV()
{
    QMXTrace("WhereQVDriver");
    gPictureFlag = 0;
    DrawBackgroundScreen(kMenuBackground, kMenuBackground);
    gMusicID = gMusicID == kMenuMusicA ? kMenuMusicB : kMenuMusicA;
    gMusicNow = gMusicID;
    gMusicDue = true;
    animSeq = -1;
    // Empties the list first, so that the images loaded next take the entries the enum names.
    cFreeImages();
    for (int16_t id : aoRes)
        cLoadImage(id);
    cLoadImage(956);
    cLoadImage(kArrival);
    for (int16_t s : {kHiliteSlot, kBodySlot, kHeadSlot, kPrintSlot})
        slot(s) = ACT{};
    gHilite = 0;
    gSpeechFlag = 0;
    gFound = 0;
    gLastInvite = -1;
    talk = HostTalk{};
    // standing clears whimseyFlag, so it has to come before the arrival takes over the body slot
    // and sets the flag to 1.
    standing(1);
    place(kHiliteSlot, kHiliteImage, 0, 0, 1);
    // The host arrives: the whole-host animation, the head slot empty.
    place(kBodySlot, kArrivalImage, 0, 0, 1);
    hide(kHeadSlot);
    whimseyFlag = 1;
    setupPrintButton();
    setupBackground();
    gElapsedTime = now() + kIdleMs;
    gButtonTime = now();
    drawScreen();
    // Hooked up last, when the slots, images and timers the handlers use are ready.
    SetupHandlers(whereKey, whereMouse, whereDispose, whereIdle);
}

} // namespace whereami

void InitWhereQV()
{
    whereami::gAgainFlag = 0;
    whereami::gMusicID = 30602;
    whereami::gWelcomeFlag = -1;
    // Without a user record the pictures start at place 0.
    for (int16_t p = 1; p <= whereami::kPictures; ++p)
        whereami::gPictureCount[p] = gUser ? gUser->puzzle[p] : int16_t(0);
}

void WhereQVDriver()
{
    whereami::startWhereQV();
}
