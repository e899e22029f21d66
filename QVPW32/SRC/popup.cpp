// POPUP: the grown-ups' progress overlay's input and actions: presses of
// its buttons, the host's reactions (a press's action waits for the
// reaction's end), the options of the player's record, the ways out, and
// the overlay's start and dispose.
#include "popstate.h"

#include "dispatch.h"
#include "mapdriver.h"
#include "opening.h"
#include "quit.h"
#include "syspaths.h"
#include "zntprogress.h"

#include "animlist.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxhooks.h"
#include "qmxtrace.h"
#include "wapplic.h"
#include "wscreen.h"

int16_t gPopFlag;
int16_t gNextScreen;
int16_t gKeySelected;
int16_t gKeyDown;
int16_t gNextSound;
char* gEdFocus;
int16_t gEdFocusID;
int16_t gEdPages[4];
int16_t gEdItem;
int16_t gFirstPage;
int16_t gLastPage;
int16_t gCurrPage;
int16_t gNeedToRestore;

namespace pop {

namespace {

int16_t gEyeBlink;
int16_t gPrevCursorType;
int16_t gPrevCursorIndx;
QMXPROC gPrevKeyboardHandler;
QMXPROC gPrevMouseHandler;
void (*gPrevDrawProc)(ACT*);

bool later(uint32_t a, uint32_t b)
{
    return int32_t(a - b) > 0;
}

void close()
{
    gPopNewProc = nullptr;
}

// The host's step: still while its counter is set; at the end of a
// sequence it stands (step 1) and its counter says so.
void updateObject(ACT* object)
{
    if (!object->anim || !object->next) {
        object->wait |= 1;
        return;
    }
    if (object->wait & kWaitCount)
        return;
    int16_t step = int16_t(object->next->seqPos + 1);
    if (cGetAnimFrame(nullptr, object->anim, step, object->x, object->y) < 0) {
        object->wait |= 1;
        step = 1;
    }
    cSetAnimPos(object, object->anim, step, object->x, object->y);
}

void BlinkEye(int16_t n)
{
    if (gEyeBlink)
        return;
    gEyeBlink = n;
    hostAnim->wait &= kWaitHook;
    if (hostAnim->anim)
        cSetAnimPos(hostAnim, hostAnim->anim, int16_t(n + 1), hostAnim->x, hostAnim->y);
    gIdleTime = now() + kIdleWait;
}

void prepareKey(int slot)
{
    gObject[slot].wait = 0;
    gKeySelected = int16_t(slot + 1);
    const bool back = slot == kBackSlot ||
                      (gPopFlag == kPopMain && (slot == kFirstButton + kButtonCaps ||
                                                slot == kFirstButton + kButtonSound ||
                                                slot == kFirstButton + kButtonMovement));
    BlinkEye(back ? kReactBack : kReactPress);
}

// An option of the record switched: the sound for on or off. Without a
// record nothing changes and the off sound plays.
int16_t switchOption(int16_t formats::USER_INFO::*field, int16_t onSound, int16_t offSound)
{
    if (!gUser)
        return offSound;
    gUser->*field = gUser->*field ? 0 : 1;
    MarkPlayerRec();
    return gUser->*field ? onSound : offSound;
}

// The main page's buttons: the action and the sound of a press.
void decideMain(int button)
{
    gNextSound = sndButton[button];
    switch (button) {
    case kButtonProgress:
        gNextScreen = kToProgress;
        break;
    case kButtonBoard:
        gNextScreen = kToBoard;
        break;
    case kButtonFocus:
        gNextScreen = kToFocus;
        break;
    case kButtonLevels:
        gNextScreen = kToLevels;
        break;
    case kButtonCaps:
        gNextSound = switchOption(&formats::USER_INFO::caps, sndButton[button], kCapsOff);
        break;
    case kButtonSound:
        if (gUser) {
            gUser->sound = gSoundFlag ? 0 : 1;
            MarkPlayerRec();
        }
        gNextSound = gSoundFlag ? kSoundOffMessage : kSoundOnMessage;
        break;
    case kButtonRecord:
        gNextSound = switchOption(&formats::USER_INFO::record, sndButton[button], kRecordOff);
        break;
    case kButtonPrint:
        gNextSound = switchOption(&formats::USER_INFO::print, sndButton[button], kPrintOff);
        break;
    case kButtonMovement:
        gNextScreen = kToMovement;
        break;
    case kButtonMap:
        SetWatchCursor();
        gNextScreen = kToMap;
        break;
    case kButtonStudio:
        SetWatchCursor();
        gNextScreen = kToStudio;
        break;
    case kButtonQuit:
        gNextScreen = kToQuit;
        break;
    default:
        break;
    }
}

void decideAction(int slot)
{
    gNextSound = 0;
    switch (gPopFlag) {
    case kPopMain:
        if (slot >= kFirstButton && slot < kFirstButton + kMainButtons)
            decideMain(slot - kFirstButton);
        break;
    case kPopProgress:
    case kPopLevels:
        gNextScreen = kToMain;
        break;
    case kPopFocus:
        gNextScreen = slot == kBackSlot && gCurrPage == 1 ? int16_t(kToMain) : int16_t(100 + gKeySelected);
        break;
    case kPopMovement:
        if (slot == kBackSlot)
            gNextScreen = kToMain;
        else if (slot == kPrevSlot)
            gNextScreen = kTextPrev;
        else if (slot == kNextSlot)
            gNextScreen = kTextNext;
        break;
    case kPopBoard:
        if (slot == kBackSlot)
            gNextScreen = kToMain;
        else if (slot == kPrintSlot)
            DoPrint(0);
        break;
    default:
        break;
    }
}

// The sound of a press; the sound switch's messages are heard whatever the
// switch says, and the "off" message leaves it off.
void playPressSound()
{
    if (!gNextSound)
        return;
    if (gNextSound == kSoundOffMessage || gNextSound == kSoundOnMessage) {
        gSoundFlag = 1;
        SoundStart(gNextSound);
        if (gNextSound == kSoundOffMessage)
            gSoundFlag = 0;
        return;
    }
    SoundStart(gNextSound);
}

// One frame of the pressed button; on the main page an option button
// coming back to rest shows its option's state.
void stepPressedButton()
{
    const int slot = gKeySelected - 1;
    ACT& button = gObject[slot];
    if (loaded(slot)) {
        cProcessAnim(&button);
        const int i = slot - kFirstButton;
        if (gPopFlag == kPopMain && button.next->seqPos == 1 && optionAlternate(i))
            cSetAnimPos(&button, button.anim, 4, button.x, button.y);
        *button.curr = *button.next;
        drawSlot(slot);
        cViewAnim(&button.curr->f);
    }
    if (gKeyDown == 1) {
        gKeySelected = 0;
        gKeyDown = 0;
        return;
    }
    SoundStop();
    decideAction(slot);
    playPressSound();
    gKeyDown = 1;
}

void backToMain()
{
    freeAll();
    gPopFlag = kPopMain;
    gNeedToRestore = 1;
    GetBackgroundScreen();
    setupScreen();
    restoreScreen();
}

void performAction(int16_t code)
{
    switch (code) {
    case kToMain:
        backToMain();
        return;
    case kToQuit:
        gQuitFlag = 1;
        gHelpNewProc = QuitProc;
        return;
    case kToMap:
        close();
        SetArrowCursor();
        if (gMapFlag != 1) {
            gCameToMenuFrom = 0;
            gMainNewProc = MapDriver;
        }
        return;
    case kToStudio:
        close();
        SetArrowCursor();
        launchStudio();
        gQuitFlag = -1;
        return;
    case kToProgress:
        unloadSlots(11, 2);
        loadFont(gFont18, kFont18);
        loadFont(gFont14, kFont14);
        loadSlot(kBackSlot, progressPos[0].id, progressPos[0].x, progressPos[0].y, 1);
        loadSlot(kPictureSlot, progressPos[1].id, progressPos[1].x, progressPos[1].y, 0);
        gPopFlag = kPopProgress;
        restoreScreen();
        return;
    case kToFocus:
    case kToMovement:
        // Without its text the overlay closes.
        if (!setupTextPage(code == kToFocus ? kFocusText : kMovementText)) {
            close();
            return;
        }
        gPopFlag = code == kToFocus ? kPopFocus : kPopMovement;
        gCurrPage = 1;
        if (gPopFlag == kPopMovement)
            setMovementAnimation();
        restoreScreen();
        return;
    case kToLevels:
        // The page's fonts (the page draws with 1014 and 1018).
        loadFont(gFont18, kFont18);
        loadFont(gFont14, kFont14);
        gPopFlag = kPopLevels;
        restoreScreen();
        return;
    case kTextFirst:
        gCurrPage = 1;
        restoreScreen();
        return;
    case kToBoard:
        unloadSlots(11, 2);
        EraseOffScreen();
        ShowFullNewScreen();
        SetupPalette(kBoardPalette);
        gBoardPalette = true;
        loadFont(gFont18, kFont18);
        loadSlot(kBackSlot, progrBoard[0].id, progrBoard[0].x, progrBoard[0].y, 1);
        loadSlot(kPictureSlot, progrBoard[1].id, progrBoard[1].x, progrBoard[1].y, 0);
        // Shown disabled (its second state) while printing is off.
        loadSlot(kPrintSlot, progrBoard[2].id, progrBoard[2].x, progrBoard[2].y, printAllowed() ? 1 : 4);
        gPopFlag = kPopBoard;
        gCurrPage = 0;
        restoreScreen();
        return;
    default:
        break;
    }
    if (code >= kTextSection && code < kTextSection + 3) {
        gEdItem = int16_t(code - kTextSection);
        gFirstPage = int16_t(gEdPages[gEdItem] + 1);
        gLastPage = gEdPages[gEdItem + 1];
        gCurrPage = gFirstPage;
        restoreScreen();
    } else if (code == kTextPrev || code == kTextNext) {
        gCurrPage = int16_t(gCurrPage + (code == kTextPrev ? -1 : 1));
        if (gPopFlag == kPopMovement)
            setMovementAnimation();
        restoreScreen();
    }
}

void idleProc()
{
    // 1. The host's reaction ends; after a while alone it plays its own.
    if ((hostAnim->wait & kWaitCount) == 1)
        gEyeBlink = 0;
    if (!gEyeBlink && later(now(), gIdleTime))
        BlinkEye(kReactIdle);

    // 2-3. The host (and on the text pages, the text over it and the
    // movement animation).
    const bool textPage = gPopFlag == kPopFocus || gPopFlag == kPopMovement;
    gAnimCount = 0;
    if (gPopFlag != kPopProgress && gPopFlag != kPopBoard)
        cAddAnim(hostAnim);
    if (textPage) {
        hostAnim->wait |= kWaitHook;
        if (loaded(kMovementSlot)) {
            drawSlot(kMovementSlot);
            cViewAnim(&gObject[kMovementSlot].curr->f);
        }
    }
    cUpdateAnim();
    updateObject(hostAnim);
    if (textPage) {
        hostAnim->wait &= ~kWaitHook;
        if (loaded(kMovementSlot)) {
            ACT& movement = gObject[kMovementSlot];
            updateObject(&movement);
            *movement.curr = *movement.next;
            movement.wait = 0;
        }
    }

    // 4. A pressed button.
    if (gKeySelected)
        stepPressedButton();

    // 5. The pending action, once the host and the button are done; the
    // ways out wait for the press's sound.
    if (gNextScreen && !gEyeBlink && !gKeySelected) {
        const int16_t code = gNextScreen;
        if ((code == kToMap || code == kToStudio) && SoundTest())
            return;
        gNextScreen = 0;
        performAction(code);
    }
}

// The draw hook: the page text again over the host.
void displayText(ACT*)
{
    if (gPopFlag == kPopFocus || gPopFlag == kPopMovement)
        drawText(gEdFocus, gCurrPage);
}

// The levels page: a mark other than the row's current level sets it.
bool levelClick(int16_t x, int16_t y)
{
    for (int i = 0; i < kGames; ++i) {
        for (int k = 0; k < kGameLevels; ++k) {
            const int16_t mx = markX(k);
            const int16_t my = rowY(i);
            if (x < mx - 5 || x >= mx + 20 || y < my - 20 || y >= my + 5)
                continue;
            if (k != GetUserLevel(activity[i])) {
                SetUserLevel(activity[i], int16_t(k));
                restoreScreen();
                BlinkEye(kReactPress);
            }
            return true;
        }
    }
    return false;
}

void screenHandler()
{
    if (gNextScreen || gKeySelected)
        return;
    SoundStop();
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (gPopFlag != kPopMain && hits(kBackSlot, x, y)) {
        prepareKey(kBackSlot);
        return;
    }
    switch (gPopFlag) {
    case kPopMain:
        for (int slot = kFirstButton + kMainButtons - 1; slot >= kFirstButton; --slot) {
            if (hits(slot, x, y)) {
                prepareKey(slot);
                return;
            }
        }
        break;
    case kPopProgress:
        return;
    case kPopFocus:
    case kPopMovement:
        // Only the buttons the page shows.
        if (gPopFlag == kPopFocus && gCurrPage == 1) {
            for (int slot = kSectionSlot; slot < kSectionSlot + 3; ++slot) {
                if (hits(slot, x, y)) {
                    prepareKey(slot);
                    return;
                }
            }
            break;
        }
        if (gCurrPage > gFirstPage && hits(kPrevSlot, x, y)) {
            prepareKey(kPrevSlot);
            return;
        }
        if (gCurrPage < gLastPage && hits(kNextSlot, x, y)) {
            prepareKey(kNextSlot);
            return;
        }
        break;
    case kPopLevels:
        if (levelClick(x, y))
            return;
        break;
    case kPopBoard:
        // The print button only while printing is on.
        if (printAllowed() && hits(kPrintSlot, x, y))
            prepareKey(kPrintSlot);
        else
            restoreScreen();
        return;
    default:
        return;
    }
    if (hits(kHostSlot, x, y) || !hits(kPanelSlot, x, y))
        close();
}

void keyEventHandler()
{
    if (gNextScreen)
        return;
    const int16_t key = gEventCode;
    if (key != kSoundToggleEvent)
        SoundStop();
    if (key == kEscape) {
        close();
        return;
    }
    // The library has switched the sound: switch it back and let the
    // button switch it with its message.
    if (key == kSoundToggleEvent && gPopFlag == kPopMain && !gKeySelected) {
        gSoundFlag = int16_t(1 - gSoundFlag);
        prepareKey(kFirstButton + kButtonSound);
    }
}

void disposeProc()
{
    SoundStop();
    gCursorType = gPrevCursorType;
    gCursorIndx = gPrevCursorIndx;
    gKeyboardHandler = gPrevKeyboardHandler;
    gMouseHandler = gPrevMouseHandler;
    gDrawProc = gPrevDrawProc;
    cSetCursorImage(gCursorIndx);
    gPopIdleProc = nullptr;
    gPopDisposeProc = nullptr;
    freeAll();
    if (gQuitFlag == -1 || gQuitFlag == -2 || gMainNewProc)
        return;
    if (gBoardPalette)
        RestorePalette();
    gBoardPalette = false;
    GetBackgroundScreen();
    RestoreBackground();
    cDrawCursor();
    ShowFullNewScreen();
}

// The overlay opens over the screen: the main page, the cursor and
// handlers saved and replaced.
void open()
{
    clearSlots();
    // Nothing left from an earlier opening.
    gKeySelected = 0;
    gKeyDown = 0;
    gEyeBlink = 0;
    gNeedToRestore = 0;
    gBoardPalette = false;
    SoundStop();
    gPopFlag = kPopMain;
    freePageText();
    gFont12 = kNoFont;
    gFont14 = kNoFont;
    gFont18 = kNoFont;
    SetPopTextFont(kNoFont);
    cEraseCursor();
    SetBackgroundScreen();
    gNextScreen = 0;
    setupScreen();
    restoreScreen();
    gPrevCursorType = gCursorType;
    gPrevCursorIndx = gCursorIndx;
    gPrevKeyboardHandler = gKeyboardHandler;
    gPrevMouseHandler = gMouseHandler;
    gPrevDrawProc = gDrawProc;
    gCursorType = 0;
    cSetCursorImage(0);
    gDrawProc = displayText;
    gKeyboardHandler = keyEventHandler;
    gMouseHandler = screenHandler;
    gPopDisposeProc = disposeProc;
    gPopIdleProc = idleProc;
}

} // namespace

} // namespace pop

void PopDriver()
{
    QMXTrace("PopDriver");
    pop::open();
}
