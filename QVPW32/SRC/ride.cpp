// RIDE: the reward ride. The ride's picture is the background, picture + 1
// its animated object, stepped once a frame until the ride's sound ends; in
// scene 2 pictures + 1 to + 108 are shown one a frame instead. The ride
// opens and closes with a circle at the screen's centre.
#include "ride.h"

#include "dispatch.h"
#include "gateway.h"
#include "keycodes.h"
#include "mapdriver.h"

#include "animlist.h"
#include "asequtil.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxtrace.h"
#include "resutil.h"
#include "transitn.h"
#include "wapplic.h"
#include "wsndfile.h"

#include "formats/bytes.h"

namespace {

constexpr int kRideScenes = 5;
constexpr int kRides = 4;
constexpr int16_t kSlideShowScene = 2;
constexpr int16_t kSlides = 108;
constexpr int16_t kCircleX = 320;
constexpr int16_t kCircleY = 240;
// The ride's frames are 124 ms.
constexpr int16_t kSpeedChange = 1;

const int16_t screenRes[kRideScenes][kRides] = {{13410, 13420, 13430, 13440},
                                                {13010, 13020, 13030, 13040},
                                                {29000, 29120, 29240, 29360},
                                                {13210, 13220, 13230, 13240},
                                                {13810, 13820, 13830, 13840}};
const int16_t sndRes[kRideScenes] = {30713, 30711, 30714, 30712, 30715};

int16_t indx = 0;
int16_t screenID;
int16_t ssMovie;
int16_t animSeq;
int16_t animCount;
int16_t objectCount;
// The ride's animation, as the image list loaded it (null: none).
A* rideAnim;
// Without sound output the ride keeps to its sound's length on the clock.
bool silent;
uint32_t silentEnd;
bool ended;

int16_t scene()
{
    return gCurrScene >= 0 && gCurrScene < kRideScenes ? gCurrScene : 0;
}

// The WAVE's length in ms (its data over its rate); 0 when it cannot be had.
uint32_t waveMs(int16_t id)
{
    uint32_t size = 0;
    const void* data = QMXLoadResource(id, "WAVE", &size);
    if (!data)
        return 0;
    const formats::ByteView bytes{static_cast<const uint8_t*>(data), size};
    const auto rate = formats::readU32(bytes, 24);
    const auto length = formats::readU32(bytes, 40);
    QMXFreeResource(id, "WAVE");
    if (!rate || !length || *rate == 0)
        return 0;
    return uint32_t(uint64_t(*length) * 1000 / *rate);
}

void startSound(int16_t id)
{
    silent = gSoundFlag == 0 || (sndAvailable & 1) == 0;
    silentEnd = timerGetMilliSecondCount() + (silent ? waveMs(id) : 0);
    SoundStart(id);
}

void stopSound()
{
    SoundStop();
    silentEnd = timerGetMilliSecondCount();
}

bool soundPlays()
{
    if (silent)
        return int32_t(silentEnd - timerGetMilliSecondCount()) > 0;
    return SoundTest() != 0;
}

void exitRide()
{
    if (ended)
        return;
    ended = true;
    gTransitionFlag = kTransitionErase;
    gToGWfrom = 2;
    CircleIn(kCircleX, kCircleY, 0, 0);
    gMainNewProc = GateWayDriver;
    SoundStop();
}

// One step on for each object not stopped: a restart mark goes back to step
// 1, any other control entry stops the object on the step after it.
void updateObject()
{
    for (int k = 0; k < objectCount; ++k) {
        ACT& object = gObject[k];
        if (!object.anim || !object.next || object.wait != 0)
            continue;
        int16_t p = int16_t(object.next->seqPos + 1);
        FRAME f{};
        int16_t cel = cGetAnimFrame(&f, object.anim, p, object.x, object.y);
        if (cel == kStepRestart) {
            p = 1;
        } else if (cel < 0) {
            object.wait = 1;
            ++p;
        }
        cel = cGetAnimFrame(&f, object.anim, p, object.x, object.y);
        if (cel >= 0)
            *object.next = IMAGE{p, cel, f};
    }
}

void animatedStep()
{
    if (!soundPlays()) {
        exitRide();
        return;
    }
    if (animSeq == 0) {
        cEraseCursor();
        gObject[0] = ACT{};
        if (rideAnim) {
            cInitImage(&gObject[0], rideAnim, gOffsetDX, gOffsetDY, 0);
            cDrawAnim(&gObject[0]);
        }
        ShowFullNewScreen();
        updateObject();
        animSeq = 1;
        animCount = 0;
        return;
    }
    gAnimCount = 0;
    if (rideAnim)
        cAddAnim(&gObject[0]);
    cUpdateAnim();
    updateObject();
}

// Slide n of the show, drawn at its first picture step and shown.
void showSlide(int16_t id)
{
    A* slide = AnimHeld(id) ? LoadAnimatingObject(id) : nullptr;
    if (!slide)
        return;
    const int16_t count = slide->CurrentSeq ? slide->CurrentSeq->Count : 0;
    for (int16_t p = 0; p < count; ++p) {
        FRAME f{};
        const int16_t cel = cGetAnimFrame(&f, slide, p, gOffsetDX, gOffsetDY);
        if (cel >= 0) {
            AODrawCel(slide, cel, f.xL, f.yT);
            cViewAnim(&f);
            break;
        }
    }
    UnloadAnimatingObject(slide);
}

void slideStep()
{
    ++animCount;
    if (animCount <= kSlides) {
        showSlide(int16_t(screenID + animCount));
        return;
    }
    exitRide();
}

void rideIdle()
{
    if (gMainNewProc || ended)
        return;
    if (ssMovie)
        slideStep();
    else
        animatedStep();
}

void rideKey()
{
    if (gMainNewProc || ended)
        return;
    switch (gEventCode) {
    case kEscape:
        CheckTerminate();
        return;
    case kEnter:
    case kCtrlC:
        if (!ssMovie || animCount == 0)
            stopSound();
        else
            exitRide();
        return;
    case kSpace:
        exitRide();
        return;
    default:
        return;
    }
}

void rideMouse()
{
    if (gMainNewProc || ended)
        return;
    stopSound();
    exitRide();
}

void driverDispose()
{
    QMXMusicStop();
    QMXMusicFree();
    ResetHandlers();
    SetDefaultSpeed();
    gAnimCount = 0;
    cFreeImages();
}

void PrepareScreen(int16_t picture)
{
    SetSpecialSpeed(kSpeedChange);
    animSeq = 0;
    animCount = 0;
    ended = false;
    DrawBackgroundScreen(picture, picture);
    const int16_t before = aoCount;
    cLoadImage(int16_t(picture + 1));
    rideAnim = aoCount > before ? aoList[aoCount - 1] : nullptr;
    objectCount = 1;
    SetupHandlers(rideKey, rideMouse, driverDispose, rideIdle);
}

} // namespace

void RideDriver()
{
    QMXTrace("RideDriver");
    gDeltaAnim = 1;
    const int16_t s = scene();
    screenID = screenRes[s][indx];
    indx = int16_t((indx + 1) % kRides);
    ssMovie = s == kSlideShowScene ? 1 : 0;
    TransitionEffect(kTransitionErase);
    PrepareScreen(screenID);
    startSound(sndRes[s]);
    CircleOut(kCircleX, kCircleY, 0, 0);
}

int16_t NextRidePicture(int16_t scene)
{
    return screenRes[scene >= 0 && scene < kRideScenes ? scene : 0][indx];
}
