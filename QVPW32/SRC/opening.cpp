// OPENING: the opening, introduction and closing screens, and the sign-in.
#include "opening.h"

#include "dispatch.h"
#include "gateway.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "playerrec.h"
#include "preassessment.h"
#include "syscheck.h"
#include "usersdb.h"
#include "zntprogress.h"

#include "animlist.h"
#include "asequtil.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxtrace.h"
#include "transitn.h"
#include "wapplic.h"
#include "wsndfile.h"

#include <string>

const int16_t menuIntSnd[kMenuIntroSounds][2] = {
    {5, 10002},   {60, 10003},  {85, 10004},  {123, 10005}, {157, 10006}, {201, 10007}, {249, 10008},
    {259, 10009}, {310, 10010}, {320, 10011}, {368, 10012}, {419, 10013}, {478, 10014},
};

int16_t gMenuIntrMovie;
int16_t gFont36 = kNoFont;
int16_t gCameToParadeFrom;
int16_t gCameToMenuFrom;

namespace {

constexpr int16_t kSignedIn = 99;
constexpr int16_t kNoEnd = 9999;
// The module's frames are 124 ms.
constexpr int16_t kSpeedChange = 1;
constexpr int16_t kCircleX = 320;
constexpr int16_t kCircleY = 240;

int16_t screenID;
int16_t animSeq;
int16_t animCount;
int16_t animMax;
int16_t objectCount;
int16_t musicID;

int16_t objectsOf(int16_t driverID)
{
    return driverID == kOpeningScreen ? 0 : 1;
}

int16_t musicOf(int16_t driverID)
{
    switch (driverID) {
    case kOpeningScreen:
        return 3901;
    case kClosingScreen:
        return 3902;
    case kClosingScreen2:
        return 3903;
    case kCreditsScreen:
        return 30999;
    default:
        return 0;
    }
}

// Ends the slide show or the introduction at the next frame.
void endScreen()
{
    SoundStop();
    animSeq = 2;
    animCount = kNoEnd;
    animMax = 0;
}

// One slide, drawn and shown; true when it is the show's last (its
// sequence starts with a control entry). A slide no data file holds draws
// nothing; one without a picture ends its walk at the sequence's end.
bool showSlide(int16_t id)
{
    A* slide = AnimHeld(id) ? LoadAnimatingObject(id) : nullptr;
    if (!slide)
        return false;
    const int16_t count = slide->CurrentSeq ? slide->CurrentSeq->Count : 0;
    FRAME f{};
    int16_t p = 0;
    int16_t cel = kStepEnd;
    for (; p < count; ++p) {
        cel = cGetAnimFrame(&f, slide, p, gOffsetDX, gOffsetDY);
        if (cel >= 0)
            break;
    }
    if (p < count) {
        AODrawCel(slide, cel, f.xL, f.yT);
        cViewAnim(&f);
    }
    UnloadAnimatingObject(slide);
    return count > 0 && p != 0;
}

void slideStep()
{
    if (animCount < animMax && showSlide(int16_t(screenID + animCount)))
        animMax = 0;
    if (animCount >= animMax)
        nextScreen();
}

// One sequence position further for the introduction's objects; a loop
// mark goes back to position 1, any other control entry stops the object;
// both end the introduction.
void advanceObjects()
{
    for (int k = 0; k < objectCount; ++k) {
        ACT& object = gObject[k];
        if (!object.anim || !object.next)
            continue;
        const int16_t p = int16_t(object.next->seqPos + 1);
        FRAME f{};
        const int16_t cel = cGetAnimFrame(&f, object.anim, p, object.x, object.y);
        if (cel == kStepRestart) {
            object.next->seqPos = 1;
            object.next->cel = cGetAnimFrame(&object.next->f, object.anim, 1, object.x, object.y);
            animMax = 0;
        } else if (cel < 0) {
            animMax = 0;
        } else {
            *object.next = IMAGE{p, cel, f};
        }
    }
}

void animationStep()
{
    if (animSeq == 0) {
        cEraseCursor();
        for (int k = 0; k < objectCount; ++k) {
            if (aoList[k]) {
                cInitImage(&gObject[k], aoList[k], gOffsetDX, gOffsetDY, 0);
                cDrawAnim(&gObject[k]);
            }
        }
        ShowFullNewScreen();
        advanceObjects();
        animSeq = 1;
        animCount = 0;
        animMax = kNoEnd;
        return;
    }
    gAnimCount = 0;
    for (int k = 0; k < objectCount; ++k)
        if (aoList[k])
            cAddAnim(&gObject[k]);
    cUpdateAnim();
    advanceObjects();
}

void introSounds()
{
    for (const auto& entry : menuIntSnd) {
        if (animCount == entry[0]) {
            SoundStop();
            SoundStart(entry[1]);
        }
    }
}

void screenHandler()
{
    switch (screenID) {
    case kCertificateScreen:
        return;
    case kIntroScreen:
        if (++animCount > animMax) {
            nextScreen();
            return;
        }
        introSounds();
        animationStep();
        return;
    default:
        if (++animCount == 1 && musicID)
            QMXMusicStart(musicID);
        slideStep();
        return;
    }
}

void keyEventHandler()
{
    if (gEventCode == kEscape) {
        CheckTerminate();
        return;
    }
    if (gEventCode != kEnter && gEventCode != kSpace && gEventCode != kCtrlC)
        return;
    if (screenID == kClosingScreen)
        endScreen();
    else if (screenID == kOpeningScreen && animCount == 0)
        SoundStop();
    else
        nextScreen();
}

void mouseEventHandler()
{
    if (screenID == kClosingScreen || screenID == kOpeningScreen || screenID == kIntroScreen)
        endScreen();
    else
        nextScreen();
}

void driverDispose()
{
    QMXMusicFree();
    musicID = 0;
    ResetHandlers();
    SetDefaultSpeed();
    gAnimCount = 0;
    cFreeImages();
    if (gFont36 != kNoFont) {
        fntDispose(gFont36);
        gFont36 = kNoFont;
    }
}

void PrepareScreen(int16_t driverID)
{
    SetSpecialSpeed(kSpeedChange);
    animSeq = 0;
    animCount = 0;
    animMax = kNoEnd;
    DrawBackgroundScreen(driverID, driverID);
    objectCount = objectsOf(driverID);
    for (int k = 1; k <= objectCount; ++k)
        cLoadImage(int16_t(driverID + k));
    SetupHandlers(keyEventHandler, mouseEventHandler, driverDispose, screenHandler);
}

void startScreen(int16_t driverID, bool blank)
{
    gDeltaAnim = 1;
    screenID = driverID;
    if (blank)
        TransitionEffect(kTransitionErase);
    musicID = musicOf(driverID);
    if (musicID)
        QMXMusicLoad(musicID);
    PrepareScreen(driverID);
}

// The pre-assessment's levels (gPreLevel) into the child's record, saved;
// when the save does not count the record stays as it was.
bool resultsIntoRecord()
{
    if (!gUser)
        return false;
    const USER_INFO kept = *gUser;
    zntApplyPreAssessment();
    if (WritePlayerRec() == 0)
        return true;
    *gUser = kept;
    SetupLevel();
    return false;
}

// The sign-in: the child's record, replaced by the pre-assessment's
// starting levels when they wait for this child and this record; the
// introduction for a new child.
void loadPlayer()
{
    // A players' file the start could not read: said once, over the window,
    // for the folder (the other file of a folder that cannot be read is not
    // said again), and no waiting results are looked at.
    const bool playersRead = playersNotRead().empty();
    if (!playersRead)
        RD_sayNotRead(playersNotRead());
    ReadDatFile();
    gMenuIntrMovie = ReadPlayerRec() == 0 ? 0 : 1;
    // Looked at now, not as the start found them: another program may have
    // signed a child in or kept results since. They are used up only with
    // the save of the record they replace: when either does not count
    // (said) the child plays on with their own record.
    if (playersRead && gTakePreAssessment(sGetUserNumber(), resultsIntoRecord) == PreAssessmentTaken::used)
        gMenuIntrMovie = 1;
    gSigninFlag = kSignedIn;
    gCurrScene = 0;
    gCameToMenuFrom = 0;
    gMainNewProc = gMenuIntrMovie == 1 ? MenuIntroDriver : MapDriver;
}

void circleIn()
{
    CircleIn(kCircleX, kCircleY, 0, 0);
}

} // namespace

void OpenScreenDriver()
{
    startScreen(kOpeningScreen, false);
}

void MenuIntroDriver()
{
    startScreen(kIntroScreen, false);
}

void ClosingSequence()
{
    startScreen(kClosingScreen, true);
}

void ClosingSequence2()
{
    startScreen(kClosingScreen2, false);
}

void CreditsDriver()
{
    startScreen(kCreditsScreen, true);
}

void CertificateDriver()
{
    gDeltaAnim = 1;
    screenID = kCertificateScreen;
    DrawBackgroundScreen(kCertificateScreen, kCertificateScreen);
    gFont36 = fntNew(kCertificateFont);
    const char* name = sGetUserName();
    fntDrawString(gFont36, name, int16_t(kCertificateNameX - fntStringLength(gFont36, name) / 2), kCertificateNameY,
                  kCertificateNameColour);
    ShowFullNewScreen();
    // Printed only when the child's print setting is on.
    if (gUser && gUser->print)
        DoPrint(0);
    SetupHandlers(keyEventHandler, mouseEventHandler, driverDispose, screenHandler);
}

void nextScreen()
{
    gTransitionFlag = kTransitionErase;
    switch (screenID) {
    case kIntroScreen:
        circleIn();
        gCurrScene = 0;
        gCameToMenuFrom = 0;
        gMainNewProc = MapDriver;
        break;
    case kCertificateScreen:
        if (gCameToParadeFrom == 1) {
            gToGWfrom = 2;
            gMainNewProc = GateWayDriver;
        } else {
            gCameToMenuFrom = 1;
            gMainNewProc = MapDriver;
        }
        break;
    case kClosingScreen:
        gMainNewProc = ClosingSequence2;
        gTransitionFlag = kTransitionNone;
        break;
    case kClosingScreen2:
        gMainNewProc = CreditsDriver;
        break;
    case kCreditsScreen:
        circleIn();
        gMainNewProc = CertificateDriver;
        break;
    default:
        loadPlayer();
        break;
    }
    QMXTrace("nextScreen " + std::to_string(screenID) + " transition " + std::to_string(gTransitionFlag));
    SoundStop();
}
