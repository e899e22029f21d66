// Numbered dialogs: the hand-over to the stage, the system dialog box and
// its procedure, and the exclusive display mode around it.
#include "omdialog.h"

#include <algorithm>

#include "host/system/screen.h"
#include "host/ui/dialog.h"
#include "host/ui/legacy_window.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcolor.h"
#include "omcursor.h"
#include "omlink.h"
#include "omutil.h"

int16_t stageDialogsEnabled = 0;
int32_t lastDialogResult = 0;
int32_t lastDialogId = 0;

namespace {

constexpr int32_t kCheckBoxId = 1601;
constexpr int32_t kCancelId = 2;

OMStageDialogs* gStageDialogs = nullptr;
// No second system dialog is started while one is up.
bool gSystemDialogActive = false;
int32_t* gCheckFlag = nullptr;

// The display mode kept while a system dialog is up.
struct SavedMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool cursorHidden = false;
};
SavedMode gSavedMode;

bool usingDirectDraw()
{
    return OMApp::getApp() && OMApp::usingDirectDraw();
}

// A stage dialog was dismissed: its button becomes the last answer.
void stageDialogDismissed(OMLinkArgument)
{
    if (gStageDialogs)
        lastDialogResult = mapDialogButton(gStageDialogs->getResult());
}

// Centred on the desktop, never above or left of its corner.
void centreOnDesktop(host::HWND dialog)
{
    const host::RECT desktop = host::getDesktopRect();
    const host::RECT rect = host::getWindowRect(dialog);
    const int32_t left = std::max(0, desktop.left + (desktop.right - desktop.left - (rect.right - rect.left)) / 2);
    const int32_t top = std::max(0, desktop.top + (desktop.bottom - desktop.top - (rect.bottom - rect.top)) / 2);
    host::setWindowPos(dialog, nullptr, left, top, 0, 0, host::SWP_NOSIZE | host::SWP_NOZORDER | host::SWP_NOACTIVATE);
}

host::INT_PTR systemDialogProc(host::HWND dialog, uint32_t message, host::WPARAM wParam, host::LPARAM)
{
    switch (message) {
    case host::WM_INITDIALOG:
        centreOnDesktop(dialog);
        return 1;
    case host::WM_COMMAND:
        switch (int32_t(host::loWord(wParam))) {
        case 1:
        case 1001:
            host::endDialog(dialog, 2);
            return 1;
        case 1002:
            host::endDialog(dialog, 1);
            return 1;
        case kCancelId:
            host::endDialog(dialog, 0);
            return 1;
        case kCheckBoxId:
            if (gCheckFlag)
                *gCheckFlag ^= 1;
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

int32_t runSystemDialog(int32_t number)
{
    if (gSystemDialogActive)
        return 0;
    gSystemDialogActive = true;
    leaveExclusiveMode();
    // The program's one application object owns the dialog when there is
    // one; a second one would leave none behind once deleted.
    OMApp* temporary = nullptr;
    host::HWND owner = nullptr;
    if (OMApp* app = OMApp::getApp()) {
        owner = app->getFrame();
    } else if (!stageDialogsEnabled) {
        temporary = new OMApp(2, getScreenRect(0), OMColor(0, 0, 0), getColorDepth());
        owner = temporary->getFrame();
        host::setActiveWindow(owner);
    }
    const host::INT_PTR result =
        host::dialogBoxParam(OMApp::getInstanceHandle(), number, owner, &systemDialogProc, 0);
    delete temporary;
    restoreExclusiveMode();
    gSystemDialogActive = false;
    return int32_t(result);
}

} // namespace

void setStageDialogs(OMStageDialogs* stageDialogs)
{
    gStageDialogs = stageDialogs;
}

OMStageDialogs* getStageDialogs()
{
    return gStageDialogs;
}

int32_t runDialog(int32_t number)
{
    if (!stageDialogsEnabled || isSystemOnlyDialog(number) || !gStageDialogs)
        return runSystemDialog(number);
    // A stage dialog already up keeps its own dismissal; the new one is not
    // built.
    if (gStageDialogs->create(number)) {
        gStageDialogs->disableDrag();
        const OMFunctionLink completion(&stageDialogDismissed, 0);
        gStageDialogs->setDismissLink(&completion);
    }
    return lastDialogResult;
}

int32_t showDialog(int32_t number)
{
    lastDialogId = number;
    return runDialog(number) - 1;
}

int32_t showNoticeDialog(int32_t number)
{
    runDialog(number);
    return 0;
}

int32_t runDialogNumber(int32_t number)
{
    runDialog(number);
    return number;
}

void setDialogCheckFlag(int32_t* flag)
{
    gCheckFlag = flag;
}

void leaveExclusiveMode()
{
    if (!usingDirectDraw())
        return;
    const host::ScreenFormat format = host::screenFormat();
    gSavedMode.width = format.width;
    gSavedMode.height = format.height;
    gSavedMode.bitsPerPixel = format.bitsPerPixel;
    gSavedMode.cursorHidden = OMCursor::isHidden();
    OMCursor::showCursor();
}

void restoreExclusiveMode()
{
    if (!usingDirectDraw())
        return;
    if (gSavedMode.cursorHidden)
        OMCursor::hideCursor();
}
