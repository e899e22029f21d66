#pragma once
// Inside host/ui: the headless answers of modal dialogs and message boxes,
// from the host setting "dialog-answers" (documented in host/ui/dialog.h).
#include <cstdint>
#include <optional>
#include <string>

#include "host/ui/message.h"

namespace host {

// Whether dialogs are answered by the setting and their default button:
// the display back-end in use is the headless one, where nobody clicks.
bool dialogsAnswerThemselves();

// How long a headless dialog waits in its loop before it answers itself:
// the host setting "dialog-wait" in milliseconds, 0 when unset or
// malformed.
uint32_t dialogWaitMs();

// The next id the setting gives for the key ("4011", "box"), or nothing
// once its ids are used up.
std::optional<int> takeDialogAnswer(const std::string& key);

// The dialog's exit or cancel button: the enabled push button labelled
// Exit, Cancel, Abort, No, OK, Close or Quit (in that order of
// preference), else IDCANCEL (Escape).
int defaultDialogAnswer(HWND dialog);

// Presses a control as a click would (its own click for a button, else
// the command the dialog would get for the id, as Escape sends IDCANCEL).
void pressDialogControl(HWND dialog, int id);

// Presses the setting's ids, then the default, until the dialog ends;
// gives up after kMaxDialogPresses with result -1.
inline constexpr int kMaxDialogPresses = 100;
void answerDialog(HWND dialog);

// Forgets the ids taken so far; the setting is read again at the next
// dialog (tests).
void resetDialogAnswers();

} // namespace host
