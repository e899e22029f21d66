// The zany zoom: its start and end, the whole picture and the close-ups
// with their dissolves and sounds, the narrator's welcome, idle and help
// lines, printing, the music and the keys and mouse.
#include "activities.h"
#include "shipshape.h"
#include "zoom.h"

#include "dispatch.h"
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
#include "transitn.h"
#include "wapplic.h"
#include "wscreen.h"
#include "wsndfile.h"

namespace zoom {

// Each entry is left, top, right, bottom on the stage, and spot n is entry n - 1. Some rectangles
// overlap, so their order matters to HotSpotAt.
const FRAME hot[kSpots] = {{0, 0, 151, 369},     {151, 0, 486, 90},    {151, 87, 486, 283}, {151, 283, 466, 369},
                           {0, 369, 154, 479},   {484, 0, 640, 168},   {466, 168, 640, 298}, {442, 298, 642, 339},
                           {295, 324, 640, 480}, {154, 369, 295, 480}};
// The first and second close-up of each spot. Each id names the still picture and id + 1 its
// animation; spots 8 and 10 share both pairs.
const int16_t hotID[kSpots][2] = {{2920, 2925}, {2910, 2915}, {2970, 2975}, {2940, 2945}, {2930, 2935},
                                  {2980, 2985}, {2960, 2965}, {2950, 2955}, {2990, 2995}, {2950, 2955}};
// zoomIn reads just the first two numbers, the x and y where the close-up is placed.
const int16_t pos[kSpots][3] = {{0, 43, 2920},    {144, 1, 2910},  {150, 36, 2970}, {109, 89, 2940},
                                {0, 154, 2930},   {309, 0, 2980},  {309, 63, 2960}, {309, 73, 2950},
                                {238, 154, 2990}, {58, 154, 2950}};

// The state that zoomIdle steps through: below 0 waits for the entry sound, 0 starts the first
// line, 1 waits for it to end, 2 rests on the whole picture, 3 zooms in, 4 rests on a close-up and
// 5 zooms out.
int16_t animSeq = -1;
// The spot being shown, 1 to 10, or 0 for the whole picture.
int16_t gZoomIndx;
// The zoom depth: 0 for the whole picture, 1 or 2 for the first or second close-up.
int16_t gZoomCount;
// The last spot visited. Unlike gZoomIndx it survives zoomOut, so the space bar can go on from
// there.
int16_t gZoomItem;
// 0 until a close-up animation has finished, 1 while the help line is due, 2 once it has been
// started.
int16_t gZoomFlag;
int16_t gClickCount;
// Kept from one visit to the next, since startZoom does not reset it; a return visit goes on with
// the short lines.
int16_t gWelcomeFlag = -1;

namespace {

// (step, sound) pairs ended by a 0 step.
const int16_t snd1a[] = {1, 15904, 0};
const int16_t snd2a[] = {1, 15921, 21, 15920, 43, 15921, 0};
const int16_t snd3a[] = {1, 15925, 0};
const int16_t snd4a[] = {3, 15928, 22, 15927, 43, 15928, 0};
const int16_t snd5a[] = {4, 15905, 0};
const int16_t snd6a[] = {1, 15913, 0};
const int16_t snd7a[] = {4, 15902, 62, 15903, 0};
const int16_t snd8a[] = {1, 15924, 0};
const int16_t snd9a[] = {1, 15923, 0};
const int16_t snd10a[] = {1, 15924, 0};
const int16_t snd1b[] = {1, 15912, 0};
const int16_t snd2b[] = {4, 15922, 0};
const int16_t snd3b[] = {1, 15901, 0};
const int16_t snd4b[] = {5, 15926, 0};
const int16_t snd5b[] = {7, 15910, 15, 15911, 29, 15932, 0};
const int16_t snd6b[] = {1, 15918, 31, 15919, 62, 15918, 92, 15919, 0};
const int16_t snd7b[] = {2, 15931, 12, 15929, 46, 15930, 0};
const int16_t snd8b[] = {1, 15908, 28, 15909, 0};
const int16_t snd9b[] = {13, 15906, 29, 15907, 53, 15906, 69, 15907, 0};
const int16_t snd10b[] = {1, 15908, 28, 15909, 0};
// First close-ups of spots 1-10, then second close-ups.
const int16_t* const animationSndList[2 * kSpots] = {snd1a, snd2a, snd3a, snd4a, snd5a, snd6a, snd7a,
                                                      snd8a, snd9a, snd10a, snd1b, snd2b, snd3b, snd4b,
                                                      snd5b, snd6b, snd7b, snd8b, snd9b, snd10b};

const int16_t* table(int16_t spot, int16_t level)
{
    if (spot < 1 || spot > kSpots || level < 1 || level > 2)
        return nullptr;
    // Second close-ups follow the ten first ones: spot 3 at level 2 gives index 10 + 3 - 1 = 12,
    // which is snd3b.
    return animationSndList[(level - 1) * kSpots + spot - 1];
}

} // namespace

int16_t HotSpotAt(int16_t x, int16_t y)
{
    // Searches from the last spot down, so the higher number wins where rectangles overlap: the
    // point (200, 88) lies in spots 2 and 3 and gives 3.
    for (int16_t spot = kSpots; spot >= 1; --spot)
        if (cFrameSelected(&hot[spot - 1], x, y))
            return spot;
    return 0;
}

namespace {

constexpr int16_t kBackground = 2900;
constexpr int16_t kWholePicture = 2902;
constexpr int16_t kExitSign = 212;
constexpr int16_t kPrintButton = 956;
constexpr int16_t kExitX = 550;
constexpr int16_t kExitY = 415;
constexpr int16_t kPrintX = 590;
constexpr int16_t kPrintY = 5;
constexpr int16_t kCursorImage = 8;
constexpr int16_t kMusic = 30610;
constexpr int16_t kLeaveTransition = 27;
constexpr int16_t kLeaveSound = 32037;
constexpr int16_t kClickSound = 7103;
constexpr uint32_t kButtonMs = 200;
constexpr uint32_t kIdleMs = 20000;
constexpr uint32_t kHelpMs = 2000;
constexpr uint32_t kMusicToLoad = 0xFFFFFFFF;
// The image list's entries kept for the whole visit.
constexpr int16_t kKeptImages = 2;
// The background copy of the stage starts this far below the visible one; drawing with this offset
// changes the copy and not the screen.
constexpr int16_t kHalf = 480;

// The objects' slots.
enum : int16_t { kCloseUpAnim = 0, kCloseUpPicture = 1, kWhole = 10, kPrint = 11 };

// Talk lists: sound ids ended by 0; -2 names no sound and takes one frame.
const int16_t welcome0[] = {22304, 22305, 22306, 22307, -2, 22309, 0};
const int16_t welcome1[] = {22308, 0};
const int16_t welcome2[] = {22309, 0};
const int16_t welcome3[] = {22310, 0};
const int16_t welcome4[] = {22311, 0};
const int16_t welcome5[] = {22312, 0};
const int16_t* const welcomeList[6] = {welcome0, welcome1, welcome2, welcome3, welcome4, welcome5};
const int16_t helpList[] = {22313, 0};

// Null when no list is running; idle, stopTalk and stepCloseUp use it to tell whether the narrator
// is talking.
const int16_t* talkList;
int16_t talkCount;
// The time after which idle may speak, not a duration. Activity pushes it forward.
uint32_t gElapsedTime;
uint32_t gButtonTime;
uint32_t gMusicTime;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

bool printAllowed()
{
    return gUser && gUser->print != 0;
}

ACT& slot(int16_t s)
{
    return gObject[s];
}

bool placed(const ACT& o)
{
    // Slots are blanked before they are filled, so an object whose picture did not load fails this
    // test and is skipped.
    return o.anim && o.curr && o.next;
}

void drawCurrent(const ACT& o, int16_t ys)
{
    if (placed(o) && o.curr->cel >= 0)
        AODrawCel(o.anim, o.curr->cel, o.curr->f.xL, int16_t(o.curr->f.yT + ys));
}

// Every picture loaded after the ones kept for the visit.
void freeHost()
{
    ship::unloadEntriesFrom(kKeptImages);
}

void loadAnim(int16_t id)
{
    // The old pictures must go first, so that the new ones take the entries right after the two
    // kept for the visit, where zoomIn and zoomOut look for them.
    freeHost();
    cLoadImage(id);
    // The whole picture is a single image; a close-up needs its animation as well.
    if (id != kWholePicture)
        cLoadImage(int16_t(id + 1));
}

void setupBackground(int16_t ys)
{
    if (aoList[0])
        AODrawCel(aoList[0], 0, kExitX, int16_t(kExitY + ys));
    if (gZoomCount)
        drawCurrent(slot(kCloseUpPicture), ys);
    if (printAllowed() && aoList[1])
        AODrawCel(aoList[1], 0, kPrintX, int16_t(kPrintY + ys));
}

void displayScreen(int16_t ys)
{
    drawCurrent(slot(kCloseUpAnim), ys);
    drawCurrent(slot(kPrint), ys);
    setupBackground(ys);
    // Drawing the stage also fills the background copy, so that both hold the same signs and
    // buttons.
    if (ys == 0)
        setupBackground(kHalf);
}

int16_t doTalk(const int16_t* list)
{
    // A sound still playing holds the list where it is, so the end is reported only after the last
    // sound has finished.
    if (SoundTest())
        return 0;
    const int16_t entry = list[talkCount];
    if (entry == 0)
        return 1;
    ++talkCount;
    if (entry > 0)
        SoundStart(entry);
    return 0;
}

void startTalk(const int16_t* list)
{
    talkList = list;
    talkCount = 0;
}

void stopTalk()
{
    // With no list running the sound is left alone, so a click does not cut off a sound effect.
    if (!talkList)
        return;
    talkList = nullptr;
    SoundStop();
}

// The next idle line; from -1 the first visit's welcome.
void nextLine()
{
    // Steps from -1 to the welcome at 0, then through 1 to 5 and back to 1, so the long welcome is
    // not repeated in the cycle.
    if (++gWelcomeFlag > 5)
        gWelcomeFlag = 1;
    startTalk(welcomeList[gWelcomeFlag < 0 ? 0 : gWelcomeFlag]);
}

void exitActivity()
{
    gTransitionFlag = kLeaveTransition;
    gTransitionSound = int16_t(kLeaveSound + xRandom(3));
    gMainNewProc = SceneDriver;
}

void setupPrintButton()
{
    slot(kPrint) = ACT{};
    if (aoList[1])
        cInitImage(&slot(kPrint), aoList[1], kPrintX, kPrintY, 1);
}

// The background half dissolved onto the screen; the drawn cursor is
// erased first and drawn again over the new screen.
void dissolveIn()
{
    cEraseCursor();
    dissolve(0, kHalf, kStageWidth, kStageHeight, 0, 0);
    if (gCursorAO) {
        cDrawCursor();
        cViewAnim(&gCursorAnim.next->f);
    }
}

void zoomIn()
{
    SetWatchCursor();
    SoundStart(int16_t(kClickSound + xRandom(5)));
    // Every third zoom-in, of either depth, makes the help line available again by returning
    // gZoomFlag to 0.
    if (++gClickCount >= 3) {
        gClickCount = 0;
        gZoomFlag = 0;
    }
    RestoreBackground();
    const int16_t spot = gZoomIndx >= 1 && gZoomIndx <= kSpots ? gZoomIndx : 1;
    const int16_t level = gZoomCount == 2 ? 2 : 1;
    const int16_t id = hotID[spot - 1][level - 1];
    loadAnim(id);
    // loadAnim has unloaded the pictures these slots referred to, so they are blanked before they
    // are filled or drawn again.
    slot(kCloseUpPicture) = ACT{};
    slot(kCloseUpAnim) = ACT{};
    slot(kWhole) = ACT{};
    const int16_t x = pos[spot - 1][0];
    const int16_t y = pos[spot - 1][1];
    if (aoList[kKeptImages])
        cInitImage(&slot(kCloseUpPicture), aoList[kKeptImages], x, y, 1);
    if (aoList[kKeptImages + 1])
        cInitImage(&slot(kCloseUpAnim), aoList[kKeptImages + 1], x, y, 0);
    // The still picture has to be in the background half before dissolveIn, which brings that half
    // onto the screen.
    setupBackground(kHalf);
    dissolveIn();
    setupPrintButton();
    SetArrowCursor();
}

void zoomOut()
{
    SetWatchCursor();
    SoundStop();
    // Cleared before any drawing, so that setupBackground leaves out the close-up and drawFrame
    // picks the whole picture.
    gZoomCount = 0;
    gZoomIndx = 0;
    RestoreBackground();
    loadAnim(kWholePicture);
    slot(kCloseUpPicture) = ACT{};
    slot(kCloseUpAnim) = ACT{};
    slot(kWhole) = ACT{};
    if (aoList[kKeptImages])
        cInitImage(&slot(kWhole), aoList[kKeptImages], 0, 0, 0);
    // The picture shows at once in the dissolve; the background half is
    // clean again after it.
    if (placed(slot(kWhole)))
        AODrawCel(slot(kWhole).anim, slot(kWhole).next->cel, slot(kWhole).next->f.xL,
                  int16_t(slot(kWhole).next->f.yT + kHalf));
    setupBackground(kHalf);
    dissolveIn();
    RestoreBackground();
    // RestoreBackground has also removed the exit sign and print button from the background half,
    // so they are drawn there again.
    setupBackground(kHalf);
    SetArrowCursor();
}

void playMusic()
{
    // Loading waits for the first idle call after the entry sound, so the picture is already up
    // when the music is read.
    if (gMusicTime == kMusicToLoad) {
        SetWatchCursor();
        QMXMusicLoad(kMusic);
        SetArrowCursor();
        QMXMusicStart(kMusic);
        gMusicTime = now();
        return;
    }
    // Starts the piece again whenever it has ended, which makes it loop.
    if (!QMXMusicIsPlaying()) {
        QMXMusicStart(kMusic);
        gMusicTime = now();
    }
}

void drawFrame()
{
    gAnimCount = 0;
    ACT& shown = slot(gZoomCount ? kCloseUpAnim : kWhole);
    if (placed(shown))
        cAddAnim(&shown);
    if (printAllowed() && placed(slot(kPrint)))
        cAddAnim(&slot(kPrint));
    // Limits the update to the visible half so that moving objects stay out of the background
    // copy. The full range must come back afterwards, since other drawing writes to that copy.
    gClipBottom = kHalf;
    cUpdateAnim();
    gClipBottom = 2 * kHalf;
}

void stepCloseUp()
{
    ACT& anim = slot(kCloseUpAnim);
    if (!placed(anim))
        return;
    // A stopped animation stays on its last step: its sound is not
    // started again on every frame.
    if (anim.wait)
        return;
    // The animation's own sounds keep silent while the narrator is talking.
    if (!talkList)
        sndEffect(table(gZoomIndx, gZoomCount), anim.next->seqPos);
    const int16_t event = cProcessAnim(&anim);
    if (!event)
        return;
    // The first animation to finish brings the help line forward to 2 seconds from now, ahead of
    // the usual 20.
    if (gZoomFlag == 0) {
        gZoomFlag = 1;
        gElapsedTime = now() + kHelpMs;
    }
    // A second close-up that reports -1 zooms out by itself; otherwise the animation stops on its
    // last step until a key or click.
    if (event == -1 && gZoomCount == 2)
        animSeq = 5;
    else
        anim.wait = 1;
}

void idle()
{
    if (talkList) {
        // Moved on during talk, so the 20 seconds of quiet are counted from the end of the last
        // line.
        gElapsedTime = now() + kIdleMs;
        return;
    }
    if (now() <= gElapsedTime)
        return;
    if (gZoomFlag == 1) {
        gZoomFlag = 2;
        startTalk(helpList);
    } else {
        nextLine();
    }
}

void zoomIdle()
{
    // Until the entry sound is over nothing else runs: no music, no animation, no talk.
    if (animSeq < 0) {
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    if (now() >= gButtonTime) {
        gButtonTime = now() + kButtonMs;
        if (aoList[1]) {
            // Redrawn every 200 ms with cel 0 when printing is allowed and cel 2 when it is not.
            const FRAME f{kPrintX, kPrintY, int16_t(kPrintX + GetFrameWidth(aoList[1], 0)),
                          int16_t(kPrintY + GetFrameHeight(aoList[1], 0))};
            AODrawCel(aoList[1], printAllowed() ? 0 : 2, kPrintX, kPrintY);
            cViewAnim(&f);
        }
    }
    playMusic();
    // A changed background no longer has the signs, the close-up and the button in it, so they are
    // drawn in again.
    if (UpdateBackground())
        setupBackground(kHalf);
    drawFrame();
    if (talkList && doTalk(talkList))
        talkList = nullptr;
    if (gZoomCount == 0)
        cProcessAnim(&slot(kWhole));
    else
        stepCloseUp();
    // Outside the two resting states the idle time is kept a full 20 seconds away.
    if (animSeq != 2 && animSeq != 4)
        gElapsedTime = now() + kIdleMs;
    switch (animSeq) {
    case 0:
        nextLine();
        animSeq = 1;
        break;
    case 1:
        if (!talkList)
            animSeq = 2;
        break;
    case 2:
    case 4:
        idle();
        break;
    // The handlers only ask for a zoom through animSeq; the loading and dissolving happen here,
    // after the frame has been drawn.
    case 3:
        zoomIn();
        animSeq = 4;
        break;
    case 5:
        zoomOut();
        animSeq = 2;
        break;
    default:
        break;
    }
}

// A spot zoomed into at this level.
void zoomTo(int16_t spot, int16_t level)
{
    gZoomIndx = gZoomItem = spot;
    gZoomCount = level;
    animSeq = 3;
}

void pressPrint()
{
    // The caller must have checked that the print slot is placed, since curr is used without a
    // test.
    const FRAME f = slot(kPrint).curr->f;
    // Neither the button nor the drawn cursor is part of the picture; the
    // cursor keeps what lies under it, so it goes first and comes back last.
    cEraseCursor();
    // The pressed button is shown briefly and then erased before DoPrint, so it does not appear on
    // the printed page.
    AODrawCel(slot(kPrint).anim, 1, f.xL, f.yT);
    cViewAnim(&f);
    cEraseAnim(&f);
    cViewAnim(&f);
    DoPrint(kPrintStage);
    AODrawCel(slot(kPrint).anim, 0, f.xL, f.yT);
    cDrawCursor();
    cViewAnim(&f);
    if (gCursorAO)
        cViewAnim(&gCursorAnim.next->f);
}

void zoomMouse()
{
    // Stopping the entry sound lets the next zoomIdle call move on, so the first click just skips
    // the wait.
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    stopTalk();
    gElapsedTime = now() + kIdleMs;
    // The drawn cursor's point, which the library keeps on the stage.
    const int16_t x = int16_t(gCursorX + 15);
    const int16_t y = int16_t(gCursorY + 15);
    FRAME exitSign{};
    // The exit sign and print button are tested before the spots, because they lie on top of spot
    // rectangles.
    if (aoList[0] && cGetAnimFrame(&exitSign, aoList[0], 1, kExitX, kExitY) >= 0 &&
        cFrameSelected(&exitSign, x, y)) {
        exitActivity();
        return;
    }
    if (printAllowed() && placed(slot(kPrint)) && cFrameSelected(&slot(kPrint).curr->f, x, y)) {
        pressPrint();
        return;
    }
    const ACT& closeUp = slot(kCloseUpPicture);
    if (gZoomCount && placed(closeUp) && cFrameSelected(&closeUp.curr->f, gMouseX, gMouseY)) {
        // Clicks on the close-up itself go one step deeper and then back out. Zooming out is
        // accepted only in state 4, once the zoom-in has been carried out.
        if (gZoomCount == 1)
            zoomTo(gZoomIndx, 2);
        else if (animSeq == 4)
            animSeq = 5;
        return;
    }
    const int16_t spot = HotSpotAt(x, y);
    if (spot == 0) {
        // A click on no spot makes the idle time run out at once, so the narrator answers with a
        // line.
        gElapsedTime = now();
        return;
    }
    // A different spot starts at its first close-up; the same spot goes from depth 1 to 2 and then
    // out.
    if (spot != gZoomIndx || gZoomCount == 0)
        zoomTo(spot, 1);
    else if (gZoomCount == 1)
        zoomTo(spot, 2);
    else if (animSeq == 4)
        animSeq = 5;
}

void zoomKey()
{
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    stopTalk();
    gElapsedTime = now() + kIdleMs;
    switch (gEventCode) {
    case kSpace:
        if (gZoomCount == 1) {
            zoomTo(gZoomIndx, 2);
        } else {
            // Counts on from the last spot and wraps after 9, so from 4 it goes to 5 and from 9 or
            // 10 to 1. Spot 10 shows the same pictures as 8.
            if (++gZoomItem > 9)
                gZoomItem = 1;
            zoomTo(gZoomItem, 1);
        }
        break;
    case '1':
    case kKeyF1:
        nextLine();
        break;
    case kCtrlP:
        // Only stopped, not freed, so playMusic can start it again once zoomIdle is running.
        QMXMusicStop();
        gPopNewProc = PopDriver;
        break;
    case kEscape:
        exitActivity();
        break;
    default:
        break;
    }
}

void zoomDispose()
{
    QMXMusicStop();
    QMXMusicFree();
    cSetCursorImage(0);
    ResetHandlers();
    FreeLIPS();
    gAnimCount = 0;
    cFreeImages();
    // Keeps a later stopTalk or idle from taking an old list for one still running.
    talkList = nullptr;
}

} // namespace

void startZoom()
{
    QMXTrace("ZanyZoomDriver");
    cSetCursorImage(kCursorImage);
    DrawBackgroundScreen(kBackground, kBackground);
    gMusicTime = kMusicToLoad;
    animSeq = -1;
    // The list must be empty here so that the exit sign becomes entry 0 and the print button entry
    // 1, the two that freeHost keeps.
    cFreeImages();
    cLoadImage(kExitSign);
    cLoadImage(kPrintButton);
    gZoomIndx = gZoomCount = gZoomItem = 0;
    gZoomFlag = gClickCount = 0;
    for (int16_t s = 0; s <= kPrint; ++s)
        slot(s) = ACT{};
    loadAnim(kWholePicture);
    if (aoList[kKeptImages])
        cInitImage(&slot(kWhole), aoList[kKeptImages], 0, 0, 0);
    talkList = nullptr;
    talkCount = 0;
    gElapsedTime = now() + kIdleMs;
    gButtonTime = now();
    // Has to precede displayScreen, which draws the button from its slot.
    setupPrintButton();
    displayScreen(0);
    // Installed last, since the handlers rely on the images, slots and times set above.
    SetupHandlers(zoomKey, zoomMouse, zoomDispose, zoomIdle);
}

} // namespace zoom

void InitZanyZoom()
{
    // Makes the next visit open with the full welcome, because nextLine steps from -1 to 0.
    zoom::gWelcomeFlag = -1;
}

void ZanyZoomDriver()
{
    zoom::startZoom();
}
