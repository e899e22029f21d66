// POPUP: the grown-ups' progress overlay: its pages, buttons, host and
// actions. The overlay's objects are its own 40 slots, not the library's
// gObject; the host reacts to presses, and a press's action waits for the
// reaction's end.
#include "popup.h"

#include "dispatch.h"
#include "mapdriver.h"
#include "playerrec.h"
#include "quit.h"
#include "syscheck.h"
#include "syspaths.h"
#include "zntprogress.h"

#include "animlist.h"
#include "asequtil.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxhooks.h"
#include "qmxtrace.h"
#include "resutil.h"
#include "wapplic.h"
#include "wscreen.h"

#include <cstring>
#include <string>
#include <vector>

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

namespace {

constexpr int kSlots = 40;
constexpr int kMainButtons = 12;
constexpr int16_t kEscape = 27;
// The library's sound switch calls the key handler with this event.
constexpr int16_t kSoundToggleEvent = -1;
constexpr int16_t kTextColour = 6;
constexpr int16_t kHeadingColour = 62;
constexpr uint32_t kFirstIdleWait = 10000;
constexpr uint32_t kIdleWait = 5000;
// The wait field: low 7 bits the program's counter, 0x80 the draw hook.
constexpr int16_t kWaitCount = 0x7F;
constexpr int16_t kWaitHook = 0x80;

enum : int { kPanelSlot = 0, kHostSlot = 1, kBackSlot = 2, kFirstButton = 3 };
// Text pages: section buttons, previous, next, the movement animation.
enum : int { kSectionSlot = 3, kPrevSlot = 6, kNextSlot = 7, kMovementSlot = 8 };
// Progress picture and board.
enum : int { kPictureSlot = 3, kPrintSlot = 4 };

// Host reactions.
enum : int16_t { kReactBack = 1, kReactPress = 7, kReactIdle = 14 };

// Action codes.
enum : int16_t {
    kToMain = -1,
    kToQuit = 1,
    kToMap = 2,
    kToStudio = 3,
    kToProgress = 4,
    kToFocus = 5,
    kToLevels = 6,
    kToMovement = 7,
    kTextFirst = 103,
    kTextSection = 104,
    kTextPrev = 107,
    kTextNext = 108,
    kToBoard = 200,
};

constexpr int16_t kPanel = 22301;
constexpr int16_t kHost = 22300;
constexpr int16_t kBackButton = 22320;
constexpr int16_t kFocusText = 1001;
constexpr int16_t kMovementText = 1002;
constexpr int16_t kLevelsTitle = 4009;
constexpr int16_t kBoardHeading = 22378;
constexpr int16_t kBoardPalette = 22374;
constexpr int16_t kFont12 = 1012;
constexpr int16_t kFont14 = 1014;
constexpr int16_t kFont18 = 1018;
// The level marks of font 1018.
constexpr char kMarkEmpty = 31;
constexpr char kMarkSet = 30;

constexpr int16_t popButton[kMainButtons] = {22302, 22377, 22303, 22304, 22305, 22308,
                                             22312, 22313, 22310, 22306, 22307, 22309};
constexpr int16_t sndButton[kMainButtons] = {1237, 1240, 1210, 1234, 1233, 1239, 1242, 1244, 1231, 1235, 0, 0};
constexpr int16_t edButton[5] = {22322, 22321, 22323, 22330, 22331};
constexpr int16_t activity[kGames] = {1, 2, 0, 3, 4};
constexpr int16_t title[kGames] = {4001, 4002, 4003, 4004, 4005};

struct PLACE {
    int16_t x;
    int16_t y;
    int16_t id;
};
constexpr int kMovementPages = 12;
constexpr PLACE movementPos[kMovementPages] = {
    {0, 0, 0},         {0, 0, 0},         {0, 0, 0},         {374, 140, 22353}, {362, 126, 22352}, {378, 122, 22351},
    {0, 0, 0},         {271, 174, 22354}, {279, 178, 22355}, {384, 138, 22356}, {398, 130, 22357}, {0, 0, 0}};
constexpr PLACE progrBoard[3] = {{532, 392, 22375}, {0, 0, 22374}, {444, 392, 22376}};
constexpr PLACE progressPos[2] = {{540, 408, 22361}, {0, 0, 22360}};

// Main-page buttons by index.
constexpr int kButtonProgress = 0;
constexpr int kButtonBoard = 1;
constexpr int kButtonFocus = 2;
constexpr int kButtonLevels = 3;
constexpr int kButtonCaps = 4;
constexpr int kButtonSound = 5;
constexpr int kButtonRecord = 6;
constexpr int kButtonPrint = 7;
constexpr int kButtonMovement = 8;
constexpr int kButtonMap = 9;
constexpr int kButtonStudio = 10;
constexpr int kButtonQuit = 11;


// The option sounds: caps on / off, record, print; the sound switch.
constexpr int16_t kCapsOff = 1232;
constexpr int16_t kRecordOff = 1241;
constexpr int16_t kPrintOff = 1243;
constexpr int16_t kSoundOffMessage = 1238;
constexpr int16_t kSoundOnMessage = 1239;

ACT gObject[kSlots];
// What gEdFocus points into.
std::vector<char> gEdFocusText;
ACT* hostAnim = &gObject[kHostSlot];
int16_t gEyeBlink;
uint32_t gIdleTime;
int16_t xs;
int16_t ys;
int16_t xd;
int16_t yd;
int16_t gFont14 = kNoFont;
int16_t gFont18 = kNoFont;
int16_t gFont12 = kNoFont;
// The board changed the palette; the screen's comes back at close.
bool gBoardPalette;
int16_t gPrevCursorType;
int16_t gPrevCursorIndx;
QMXPROC gPrevKeyboardHandler;
QMXPROC gPrevMouseHandler;
void (*gPrevDrawProc)(ACT*);

uint32_t now()
{
    return timerGetMilliSecondCount();
}

bool later(uint32_t a, uint32_t b)
{
    return int32_t(a - b) > 0;
}

bool loaded(int slot)
{
    return gObject[slot].anim && gObject[slot].curr;
}

void loadSlot(int slot, int16_t id, int16_t x, int16_t y, int16_t step)
{
    gObject[slot] = ACT();
    A* anim = LoadAnimatingObject(id);
    if (anim)
        cInitImage(&gObject[slot], anim, x, y, step);
}

void unloadSlot(int slot)
{
    if (gObject[slot].anim)
        UnloadAnimatingObject(gObject[slot].anim);
    gObject[slot] = ACT();
}

// Unloads slots from..to, downwards.
void unloadSlots(int from, int to)
{
    for (int slot = from; slot >= to; --slot)
        unloadSlot(slot);
}

void drawSlot(int slot)
{
    const ACT& object = gObject[slot];
    if (loaded(slot) && object.curr->cel >= 0)
        AODrawCel(object.anim, object.curr->cel, object.curr->f.xL, object.curr->f.yT);
}

bool hits(int slot, int16_t x, int16_t y)
{
    if (!loaded(slot))
        return false;
    const FRAME& f = gObject[slot].curr->f;
    return x >= f.xL && x < f.xR && y >= f.yT && y < f.yB;
}

void loadFont(int16_t& index, int16_t number)
{
    if (index == kNoFont)
        index = fntNew(number);
}

void disposeFont(int16_t& index)
{
    if (index != kNoFont)
        fntDispose(index);
    index = kNoFont;
}

void freePageText()
{
    gEdFocusText.clear();
    gEdFocus = nullptr;
    gEdFocusID = 0;
}

// Everything the pages loaded: the page text, the fonts, the 40 slots.
void freeAll()
{
    freePageText();
    disposeFont(gFont12);
    disposeFont(gFont14);
    disposeFont(gFont18);
    SetPopTextFont(kNoFont);
    unloadSlots(kSlots - 1, 0);
}

void close()
{
    gPopNewProc = nullptr;
}

// The player's options as the buttons show them: true where the button
// shows its second state (step 4): caps on, sound off, record off, print
// off. Without a record, none.
bool optionAlternate(int button)
{
    if (!gUser)
        return false;
    switch (button) {
    case kButtonCaps:
        return gUser->caps != 0;
    case kButtonSound:
        return gUser->sound == 0;
    case kButtonRecord:
        return gUser->record == 0;
    case kButtonPrint:
        return gUser->print == 0;
    default:
        return false;
    }
}

bool printAllowed()
{
    return gUser && gUser->print != 0;
}

// A TEXT resource as a 0-terminated copy (the resource itself need not end
// in a 0); false when no data file holds it.
bool loadTextCopy(int16_t number, std::vector<char>& copy)
{
    copy.clear();
    if (!QMXResourceHeld("TEXT", number))
        return false;
    uint32_t length = 0;
    const auto* data = static_cast<const char*>(QMXLoadResource(number, "TEXT", &length));
    if (!data)
        return false;
    copy.assign(data, data + length);
    copy.push_back(0);
    QMXFreeResource(number, "TEXT");
    return true;
}

// A TEXT resource's first line.
std::string textLine(int16_t number)
{
    std::vector<char> text;
    if (!loadTextCopy(number, text))
        return std::string();
    char line[256];
    CopyStr(text.data(), line, sizeof line);
    return line;
}

void drawCentred(int16_t font, const std::string& text, int16_t x, int16_t y, int16_t colour)
{
    fntDrawString(font, text.c_str(), int16_t(x - fntStringLength(font, text.c_str()) / 2), y, colour);
}

// The main page: panel, host, back button and the twelve buttons.
void setupScreen()
{
    A* panel = LoadAnimatingObject(kPanel);
    const int16_t w = GetFrameWidth(panel, 0);
    const int16_t h = GetFrameHeight(panel, 0);
    xs = int16_t((kStageWidth - w) / 2);
    ys = int16_t((kStageHeight - h) / 2);
    gObject[kPanelSlot] = ACT();
    if (panel)
        cInitImage(&gObject[kPanelSlot], panel, xs, ys, 1);

    A* host = LoadAnimatingObject(kHost);
    gObject[kHostSlot] = ACT();
    if (host) {
        cInitImage(&gObject[kHostSlot], host, int16_t(xs + w + 5 - GetFrameWidth(host, 0)), int16_t(ys + 2), 1);
        // Still until the first reaction.
        gObject[kHostSlot].wait = 1;
    }

    A* back = LoadAnimatingObject(kBackButton);
    xd = int16_t(xs + w - 56 - GetFrameWidth(back, 0));
    yd = int16_t(ys + h - 30 - GetFrameHeight(back, 0));
    gObject[kBackSlot] = ACT();
    if (back)
        cInitImage(&gObject[kBackSlot], back, xd, yd, 1);

    int x = 0;
    int y = ys;
    int previousWidth = 0;
    int previousHeight = 20;
    for (int i = 0; i < kMainButtons; ++i) {
        x += previousWidth + 10;
        if (i % 4 == 0) {
            x = xs + 50;
            y += previousHeight + 10;
        }
        if (popButton[i] == 0)
            continue;
        const int16_t step = optionAlternate(i) ? 4 : 1;
        loadSlot(kFirstButton + i, popButton[i], int16_t(x), int16_t(y), step);
        previousWidth = GetFrameWidth(gObject[kFirstButton + i].anim, 0);
        previousHeight = GetFrameHeight(gObject[kFirstButton + i].anim, 0);
    }
    gIdleTime = now() + kFirstIdleWait;
}

void drawPrevNext()
{
    if (gCurrPage > gFirstPage)
        drawSlot(kPrevSlot);
    if (gCurrPage < gLastPage)
        drawSlot(kNextSlot);
}

void drawFocusPage()
{
    drawText(gEdFocus, gCurrPage);
    if (gCurrPage == 1) {
        for (int slot = kSectionSlot; slot < kSectionSlot + 3; ++slot)
            drawSlot(slot);
        return;
    }
    drawPrevNext();
}

// The movement text's pages stay within its animation table.
int16_t lastMovementPage()
{
    return int16_t(gEdPages[1] < kMovementPages - 1 ? gEdPages[1] : kMovementPages - 1);
}

void drawMovementPage()
{
    if (gCurrPage < gFirstPage || gCurrPage > gLastPage)
        gCurrPage = 1;
    drawText(gEdFocus, gCurrPage);
    gFirstPage = gEdPages[0];
    gLastPage = lastMovementPage();
    drawPrevNext();
    drawSlot(kMovementSlot);
}

int16_t markX(int k)
{
    return int16_t(324 + 32 * k);
}

int16_t rowY(int i)
{
    return int16_t(173 + 30 * i);
}

void drawLevelsPage()
{
    drawCentred(gFont18, textLine(kLevelsTitle), 320, 113, kTextColour);
    for (int k = 0; k < kGameLevels; ++k) {
        const char digit[2] = {char('1' + k), 0};
        fntDrawString(gFont18, digit, markX(k), 143, kTextColour);
    }
    for (int i = 0; i < kGames; ++i) {
        fntDrawString(gFont14, textLine(title[i]).c_str(), 164, rowY(i), kTextColour);
        const int16_t level = GetUserLevel(activity[i]);
        for (int k = 0; k < kGameLevels; ++k) {
            fntDrawChar(gFont18, kMarkEmpty, markX(k), rowY(i), kTextColour);
            if (k == level)
                fntDrawChar(gFont18, kMarkSet, markX(k), rowY(i), kTextColour);
        }
    }
}

void drawBoard()
{
    drawSlot(kPictureSlot);
    drawSlot(kPrintSlot);
    drawCentred(gFont18, textLine(kBoardHeading) + sGetUserName(), 320, 20, kHeadingColour);
    zntDrawBars();
}

void drawPage()
{
    drawSlot(kPanelSlot);
    drawSlot(kHostSlot);
    switch (gPopFlag) {
    case kPopMain:
        for (int slot = kFirstButton; slot < kFirstButton + kMainButtons; ++slot)
            drawSlot(slot);
        break;
    case kPopProgress:
        drawSlot(kPictureSlot);
        break;
    case kPopFocus:
        drawFocusPage();
        break;
    case kPopLevels:
        drawLevelsPage();
        break;
    case kPopMovement:
        drawMovementPage();
        break;
    case kPopBoard:
        drawBoard();
        break;
    default:
        break;
    }
    if (gPopFlag != kPopMain)
        drawSlot(kBackSlot);
}

void restoreScreen()
{
    if (gNeedToRestore) {
        EraseOffScreen();
        ShowFullNewScreen();
        RestorePalette();
        RestorePop();
        gNeedToRestore = 0;
    }
    cEraseCursor();
    drawPage();
    cDrawCursor();
    ShowFullNewScreen();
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
        gNextScreen = slot == kBackSlot && gCurrPage == 1 ? kToMain : int16_t(100 + gKeySelected);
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

// The movement animation of the page shown.
void setMovementAnimation()
{
    unloadSlot(kMovementSlot);
    if (gCurrPage < 0 || gCurrPage >= kMovementPages)
        return;
    const PLACE& place = movementPos[gCurrPage];
    if (place.id != 0)
        loadSlot(kMovementSlot, place.id, place.x, place.y, 1);
}

// Pages 2 and 4: the text, its fonts and buttons. False (and the overlay
// closes) when no data file holds the text.
bool setupTextPage(int16_t number)
{
    unloadSlots(11, 3);
    loadFont(gFont12, kFont12);
    loadFont(gFont18, kFont18);
    SetPopTextFont(gFont12);
    gFirstPage = 0;
    gLastPage = 0;
    gEdItem = 0;
    // One page until the text's table says more.
    for (int16_t& entry : gEdPages)
        entry = 1;
    freePageText();
    if (!loadTextCopy(number, gEdFocusText)) {
        close();
        return false;
    }
    gEdFocus = gEdFocusText.data();
    gEdFocusID = number;
    int16_t x = int16_t(xs + 24);
    for (int i = 0; i < 3; ++i) {
        loadSlot(kSectionSlot + i, edButton[i], x, yd, 1);
        x = int16_t(x + GetFrameWidth(gObject[kSectionSlot + i].anim, 0) + 4);
    }
    x = int16_t(xs + 54);
    loadSlot(kPrevSlot, edButton[3], x, yd, 1);
    x = int16_t(x + GetFrameWidth(gObject[kPrevSlot].anim, 0) + 4);
    loadSlot(kNextSlot, edButton[4], x, yd, 1);
    return true;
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
        if (!setupTextPage(code == kToFocus ? kFocusText : kMovementText))
            return;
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

void clearSlots()
{
    for (ACT& object : gObject)
        object = ACT();
}

} // namespace

void PopDriver()
{
    QMXTrace("PopDriver");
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

void RestorePop()
{
    GetBackgroundScreen();
    drawPage();
    cDrawCursor();
    ShowFullNewScreen();
}
