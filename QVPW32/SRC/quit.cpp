// QUIT: the quit overlay, in both programs' looks: a panel with a yes and a
// no button over the frozen screen, the question spoken, and on yes the
// goodbye sound before the program ends.
#include "quit.h"

#include "dispatch.h"
#include "keycodes.h"
#include "popup.h"
#include "progbuild.h"

#include "animlist.h"
#include "asequtil.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxtrace.h"
#include "resutil.h"
#include "wapplic.h"
#include "wsndfile.h"

#include "host/system/ending.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kQuitFont = 1014;
constexpr int16_t kPanel = 22002;
constexpr int16_t kFirstColour = 255;
constexpr int16_t kLineColour = 252;
constexpr int kQuestionLines = 4;
constexpr int16_t kLineSpacing = 15;
constexpr int kLineSize = 256;

// Where the two programs' overlays differ.
struct QuitLook {
    int16_t noButton;
    int16_t yesButton;
    // Between a button's bottom and the panel's.
    int16_t buttonMargin;
    int16_t questionSound;
    int16_t goodbyeSound;
    // The first question line's baseline above the panel's bottom.
    int16_t textRise;
};

constexpr QuitLook kPreschoolLook = {22001, 22000, 15, 21135, 21006, 195};
constexpr QuitLook kLauncherLook = {22011, 22010, 10, 21024, 21099, 190};

// The preschool program's texts: the two keys meaning yes, the two meaning
// no, the question's lines.
constexpr int16_t kYesKeys = 4012;
constexpr int16_t kNoKeys = 4013;
constexpr int16_t t[kQuestionLines] = {4014, 4015, 4016, 4017};
// The launcher's one line and fixed keys.
constexpr const char* kLauncherQuestion = "Do you want to stop playing?";
constexpr const char kLauncherYes[2] = {'y', 'Y'};
constexpr const char kLauncherNo[2] = {'n', 'N'};

enum : int { kPanelSlot = 0, kNoSlot = 1, kYesSlot = 2, kSlots = 3 };

ACT gObject[kSlots];
int16_t gFont;
int16_t gBye;
int16_t gPrevCursorType;
int16_t gPrevCursorIndx;
QMXPROC gPrevKeyboardHandler;
QMXPROC gPrevMouseHandler;

bool launcher()
{
    return ProgramBuild().launcherQuitOverlay;
}

const QuitLook& look()
{
    return launcher() ? kLauncherLook : kPreschoolLook;
}

// A TEXT resource's characters up to the first below 32 (at most size - 1
// of them, and a zero); empty when no data file holds it.
void loadText(int16_t number, char* into, size_t size)
{
    into[0] = 0;
    uint32_t length = 0;
    const auto* text = static_cast<const char*>(QMXLoadResource(number, "TEXT", &length));
    if (!text)
        return;
    size_t n = 0;
    while (n + 1 < size && n < length && uint8_t(text[n]) >= 32) {
        into[n] = text[n];
        ++n;
    }
    into[n] = 0;
    QMXFreeResource(number, "TEXT");
}

// Whether the key is one of the two characters (as unsigned bytes).
bool isKeyOf(const char* keys, size_t count, int16_t key)
{
    for (size_t i = 0; i < count && keys[i]; ++i)
        if (key == int16_t(uint8_t(keys[i])))
            return true;
    return false;
}

bool hits(const ACT& object, int16_t x, int16_t y)
{
    if (!object.anim || !object.curr)
        return false;
    const FRAME& f = object.curr->f;
    return x >= f.xL && x < f.xR && y >= f.yT && y < f.yB;
}

void setupScreen()
{
    const QuitLook& l = look();
    gFont = fntNew(kQuitFont);
    A* panel = LoadAnimatingObject(kPanel);
    const int16_t w = GetFrameWidth(panel, 0);
    const int16_t h = GetFrameHeight(panel, 0);
    const int16_t x0 = int16_t((kStageWidth - w) / 2);
    const int16_t y0 = int16_t((kStageHeight - h) / 2 - 20);
    gObject[kPanelSlot] = ACT();
    cInitImage(&gObject[kPanelSlot], panel, x0, y0, 1);

    A* no = LoadAnimatingObject(l.noButton);
    gObject[kNoSlot] = ACT();
    cInitImage(&gObject[kNoSlot], no, int16_t(x0 + w - 60 - GetFrameWidth(no, 0)),
               int16_t(y0 + h - l.buttonMargin - GetFrameHeight(no, 0)), 0);
    A* yes = LoadAnimatingObject(l.yesButton);
    gObject[kYesSlot] = ACT();
    cInitImage(&gObject[kYesSlot], yes, int16_t(x0 + 60), int16_t(y0 + h - l.buttonMargin - GetFrameHeight(yes, 0)),
               0);
}

void drawLine(const char* text, int16_t y, int16_t colour)
{
    const int16_t x = int16_t((kStageWidth - fntStringLength(gFont, text)) / 2);
    fntDrawString(gFont, text, x, y, colour);
}

void displayScreen()
{
    for (ACT& object : gObject)
        cDrawAnim(&object);
    const ACT& panel = gObject[kPanelSlot];
    const int16_t bottom = panel.curr ? panel.curr->f.yB : 0;
    int16_t y = int16_t(bottom - look().textRise);
    if (launcher()) {
        drawLine(kLauncherQuestion, y, kFirstColour);
        return;
    }
    for (int i = 0; i < kQuestionLines; ++i) {
        char line[kLineSize];
        loadText(t[i], line, sizeof line);
        drawLine(line, y, i == 0 ? kFirstColour : kLineColour);
        y = int16_t(y + kLineSpacing);
    }
}

// The answers tell the host too, so that a close a signal asked for ends
// the program or is forgotten.
void sayGoodbye()
{
    host::answerClose(true);
    gBye = 1;
    SoundStart(look().goodbyeSound);
}

// The overlay closes and the child stays.
void stay()
{
    host::answerClose(false);
    gQuitFlag = 0;
    gHelpNewProc = nullptr;
}

void idleProc()
{
    for (int slot : {kNoSlot, kYesSlot}) {
        ACT& object = gObject[slot];
        if (!object.anim || !object.curr)
            continue;
        cProcessAnim(&object);
        *object.curr = *object.next;
        cDrawAnim(&object);
        cViewAnim(&object.curr->f);
        object.wait = 0;
    }
    if (gBye == 1 && SoundTest() == 0) {
        // The launcher ends at once; the preschool program's dispose ends
        // it after dropping the overlays and the screen.
        gQuitFlag = launcher() ? -1 : -2;
        gHelpNewProc = nullptr;
    }
}

void keyEventHandler()
{
    if (gBye == 1)
        return;
    const int16_t key = gEventCode;
    if (launcher()) {
        if (isKeyOf(kLauncherYes, 2, key))
            sayGoodbye();
        else if (key == kEscape || isKeyOf(kLauncherNo, 2, key))
            stay();
        return;
    }
    char yes[3];
    char no[3];
    loadText(kYesKeys, yes, sizeof yes);
    loadText(kNoKeys, no, sizeof no);
    if (isKeyOf(yes, 2, key))
        sayGoodbye();
    if (gBye != 1 && (key == kEscape || isKeyOf(no, 2, key)))
        stay();
}

// Any click but one on the yes button means no. gQuitFlag stays 1 while
// the goodbye plays, so a window close then ends the program rather than
// asking again.
void screenHandler()
{
    if (gBye == 1)
        return;
    if (hits(gObject[kYesSlot], gMouseX, gMouseY)) {
        sayGoodbye();
        return;
    }
    stay();
}

void disposeProc()
{
    SoundStop();
    gCursorType = gPrevCursorType;
    gCursorIndx = gPrevCursorIndx;
    gKeyboardHandler = gPrevKeyboardHandler;
    gMouseHandler = gPrevMouseHandler;
    cSetCursorImage(gCursorIndx);
    gHelpIdleProc = nullptr;
    gHelpDisposeProc = nullptr;
    for (int slot = kSlots - 1; slot >= 0; --slot) {
        UnloadAnimatingObject(gObject[slot].anim);
        gObject[slot] = ACT();
    }
    fntDispose(gFont);
    if (gQuitFlag != -1 && gQuitFlag != -2) {
        if (gPopNewProc) {
            RestorePop();
        } else {
            GetBackgroundScreen();
            RestoreBackground();
            ShowFullNewScreen();
        }
    }
    if (gQuitFlag == -2) {
        gPopNewProc = nullptr;
        gPopIdleProc = nullptr;
        gPopDisposeProc = nullptr;
        gMainDisposeProc = nullptr;
        gQuitFlag = -1;
    }
}

void start()
{
    QMXMusicStop();
    SoundStop();
    gBye = 0;
    cEraseCursor();
    // Over the progress overlay the saved screen stays the one below it.
    if (!gPopNewProc)
        SetBackgroundScreen();
    setupScreen();
    displayScreen();
    cDrawCursor();
    ShowFullNewScreen();
    SoundStart(look().questionSound);
    gPrevCursorType = gCursorType;
    gPrevCursorIndx = gCursorIndx;
    gPrevKeyboardHandler = gKeyboardHandler;
    gPrevMouseHandler = gMouseHandler;
    gCursorType = 0;
    cSetCursorImage(0);
    gKeyboardHandler = keyEventHandler;
    gMouseHandler = screenHandler;
    gHelpDisposeProc = disposeProc;
    gHelpIdleProc = idleProc;
}

} // namespace

void QuitProc()
{
    QMXTrace("QuitProc");
    start();
}
