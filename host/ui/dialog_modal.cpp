// Modal dialogs: the loop (and the headless answers), the owner and the
// event log.
#include "host/ui/dialog.h"

#include <memory>

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"
#include "host/ui/dialog_answers.h"
#include "host/ui/dialog_template.h"
#include "host/ui/dialog_window.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"

namespace host {

namespace {

void logDialog(const DialogState& state, INT_PTR result)
{
    std::string detail = state.logSubject;
    if (!state.pressed.empty()) {
        detail += " pressed";
        for (int id : state.pressed)
            detail += " " + std::to_string(id);
    }
    detail += " -> " + std::to_string(result);
    logEvent(state.logKind, detail);
}

// A headless dialog is drawn before it is answered, and captured when the
// run keeps captures.
void showHeadless(HWND dialog, const DialogState& state)
{
    redrawWindow(dialog, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    auto* headless = dynamic_cast<HeadlessDisplay*>(&display());
    if (headless && !settings().get("capture-dir", "").empty())
        headless->capture("dialog-" + state.answerKey);
}

// Under the headless back-end the dialog is answered (answerDialog) once it
// has waited the setting's time; while its loop waits for messages the
// display wakes it then.
class HeadlessAnswer {
public:
    explicit HeadlessAnswer(HWND dialog) : headless_(dynamic_cast<HeadlessDisplay*>(&display())), dialog_(dialog)
    {
        // Without a wait the clock is not read: the stepping clock counts
        // reads, and a dialog that answers as it shows leaves it as it was.
        waits_ = headless_ && dialogWaitMs() > 0;
        if (waits_)
            due_ = clock().milliseconds() + dialogWaitMs();
    }

    bool due() const { return headless_ && (!waits_ || int32_t(clock().milliseconds() - due_) >= 0); }

    // The loop's wait for its next message, woken when the answer falls
    // due (a WM_NULL, which the loop drops). Only that wait: the wake-up
    // never reaches a loop that runs inside one of its messages.
    bool getMessage(MSG& msg) const
    {
        if (!headless_)
            return host::getMessage(msg, nullptr, 0, 0);
        const std::optional<HeadlessDisplay::Wake> before = headless_->setWake(HeadlessDisplay::Wake{due_, dialog_});
        const bool got = host::getMessage(msg, nullptr, 0, 0);
        headless_->setWake(before);
        return got;
    }
    bool isWakeUp(const MSG& msg) const { return headless_ && msg.message == WM_NULL && msg.hwnd == dialog_; }

private:
    HeadlessDisplay* headless_;
    HWND dialog_;
    bool waits_ = false;
    uint32_t due_ = 0;
};

void modalLoop(HWND dialog)
{
    const HeadlessAnswer headless(dialog);
    for (;;) {
        DialogState* state = dialogState(dialog);
        if (!state || state->ended || !isWindow(dialog))
            return;
        if (headless.due()) {
            answerDialog(dialog);
            continue;
        }
        MSG msg;
        if (!headless.getMessage(msg)) {
            postQuitMessage(int(msg.wParam));
            return;
        }
        if (headless.isWakeUp(msg))
            continue;
        if (isDialogMessage(dialog, msg))
            continue;
        // The owner is disabled: input for other windows goes nowhere.
        const bool input = isMouseMessage(msg.message) || isNonClientMouseMessage(msg.message) ||
                           isKeyMessage(msg.message);
        if (input)
            continue;
        translateMessage(msg);
        dispatchMessage(msg);
    }
}

} // namespace

INT_PTR runModalDialog(HWND dialog, HWND owner)
{
    DialogState* state = dialogState(dialog);
    if (!state)
        return -1;
    // This call frees the state now, after the window is gone.
    state->modal = true;
    std::unique_ptr<DialogState> owned(state);
    HWND ownerTop = owner ? getAncestor(owner) : nullptr;
    const bool disableOwner = ownerTop && !(getWindowStyle(ownerTop) & WS_DISABLED);
    if (disableOwner)
        setWindowStyle(ownerTop, getWindowStyle(ownerTop) | WS_DISABLED);

    if (!state->ended) {
        showWindow(dialog, SW_SHOWNORMAL);
        if (dialogsAnswerThemselves())
            showHeadless(dialog, *state);
        modalLoop(dialog);
    }
    const INT_PTR result = state->ended ? state->result : 0;

    if (disableOwner && isWindow(ownerTop))
        setWindowStyle(ownerTop, getWindowStyle(ownerTop) & ~uint32_t(WS_DISABLED));
    if (isWindow(ownerTop) && getActiveWindow() == dialog)
        setActiveWindow(ownerTop);
    if (isWindow(dialog))
        destroyWindow(dialog);
    logDialog(*state, result);
    return result;
}

INT_PTR dialogBoxIndirectParam(const uint8_t* data, size_t size, HWND owner, DLGPROC procedure, LPARAM param,
                               int32_t number)
{
    const std::string label = number ? std::to_string(number) : "template";
    const std::optional<DialogTemplate> t = parseDialogTemplate(data, size);
    HWND dialog = t ? createDialogWindow(*t, owner, procedure, param, true) : nullptr;
    DialogState* state = dialogState(dialog);
    if (!state) {
        logEvent("dialog", label + " cannot be shown");
        return -1;
    }
    state->logKind = "dialog";
    state->logSubject = label + " " + quotedForLog(t->title);
    state->answerKey = label;
    return runModalDialog(dialog, owner);
}

INT_PTR dialogBoxParam(const Instance* instance, int32_t number, HWND owner, DLGPROC procedure, LPARAM param)
{
    const std::optional<std::vector<uint8_t>> bytes = loadDialogResource(instance, number);
    if (!bytes) {
        logEvent("dialog", std::to_string(number) + " cannot be shown");
        return -1;
    }
    return dialogBoxIndirectParam(bytes->data(), bytes->size(), owner, procedure, param, number);
}

} // namespace host
