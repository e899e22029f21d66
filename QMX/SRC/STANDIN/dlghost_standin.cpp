// Stand-in for the modal dialog box, until host/'s dialogs show the
// program's dialog resources: a dialog of a fixed size on a fixed desktop,
// answered by the test's answers or by the way out of the dialog.
#include "standin.h"

#include "host/system/eventlog.h"

#include <utility>

namespace {

constexpr host::RECT kDefaultDesktop{0, 0, 640, 480};
constexpr int32_t kDefaultWidth = 320;
constexpr int32_t kDefaultHeight = 160;
// A procedure that never ends its dialog is given up on after this.
constexpr int kMaxClicks = 100;

struct ExitButton {
    int16_t number;
    int id;
};
// The Exit buttons of the library's dialogs; Escape (2) elsewhere.
constexpr ExitButton kExitButtons[] = {{3099, 1}, {4010, 1}, {4011, 2}};
constexpr int kEscape = 2;

host::RECT gDesktop = kDefaultDesktop;
int32_t gWidth = kDefaultWidth;
int32_t gHeight = kDefaultHeight;
DialogAnswer gAnswer;

int wayOut(int16_t number)
{
    for (const ExitButton& button : kExitButtons)
        if (button.number == number)
            return button.id;
    return kEscape;
}

} // namespace

void setDialogAnswers(DialogAnswer answer)
{
    gAnswer = std::move(answer);
}

void setStandInDesktop(const host::RECT& desktop)
{
    gDesktop = desktop;
}

void setStandInDialogSize(int32_t width, int32_t height)
{
    gWidth = width;
    gHeight = height;
}

void resetDialogStandIn()
{
    gAnswer = nullptr;
    gDesktop = kDefaultDesktop;
    gWidth = kDefaultWidth;
    gHeight = kDefaultHeight;
}

host::LRESULT xDialogBox(host::Instance* instance, int16_t number, host::HWND owner, DLGPROC procedure)
{
    standInCall("dialog " + std::to_string(number));
    if (!procedure)
        return kDialogFailed;
    DLGWINDOW dialog;
    dialog.number = number;
    dialog.rect = host::RECT{0, 0, gWidth, gHeight};
    procedure(&dialog, WM_INITDIALOG, 0, 0);
    std::string clicked;
    for (int click = 0; !dialog.ended && click < kMaxClicks; ++click) {
        const int id = gAnswer ? gAnswer(number) : wayOut(number);
        clicked += " " + std::to_string(id);
        procedure(&dialog, host::WM_COMMAND, host::WPARAM(uint16_t(id)), 0);
    }
    const host::LRESULT result = dialog.ended ? dialog.result : kDialogFailed;
    host::logEvent("dialog", std::to_string(number) + clicked + " -> " + std::to_string(result));
    return result;
}

host::RECT xGetWindowRect(HDLG dialog)
{
    return dialog ? dialog->rect : host::RECT{};
}

host::RECT xGetDesktopRect()
{
    return gDesktop;
}

void xMoveDialog(HDLG dialog, int32_t x, int32_t y)
{
    if (!dialog)
        return;
    dialog->rect = host::RECT{x, y, x + dialog->rect.right - dialog->rect.left,
                              y + dialog->rect.bottom - dialog->rect.top};
}

void xEndDialog(HDLG dialog, host::LRESULT result)
{
    if (!dialog)
        return;
    dialog->ended = true;
    dialog->result = result;
}
