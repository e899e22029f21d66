#pragma once
// The dialogs of the resource lookup: 4011 (the program CD cannot be read;
// Retry and Exit) and 4012 (not enough memory; Exit). They are always
// system dialogs. The lookup shows them through this one hook, which is the
// engine's dialog function (runDialog, omdialog.h) unless a test installs
// its own answers. Answers are the dialog function's: 2 for Retry, 1 for
// Exit, 0 for cancel.
#include <cstdint>

inline constexpr int32_t kDialogCDUnreadable = 4011;
inline constexpr int32_t kDialogNoMemory = 4012;
inline constexpr int32_t kDialogAnswerRetry = 2;
inline constexpr int32_t kDialogAnswerExit = 1;

using OMResourceDialogHook = int32_t (*)(int32_t dialogNumber);

// Installs the hook (null restores the default) and returns the previous one.
// The default shows the program's DIALOG resource (omdialog.h).
OMResourceDialogHook setResourceDialogHook(OMResourceDialogHook hook);

// Shows a dialog of the resource lookup and returns its answer.
int32_t runResourceDialog(int32_t dialogNumber);

// Ends the program at once after a resource could not be had: exit code -1
// (255 to the parent), no module clean-up; the runtime's exit handlers run,
// after the ending hook has told the program why.
[[noreturn]] void exitForMissingResource();

// Called by exitForMissingResource just before the program ends (null:
// none), so that the program's exit handlers know it ends for want of its
// data. Returns the previous hook.
using OMMissingResourceHook = void (*)();
OMMissingResourceHook setMissingResourceHook(OMMissingResourceHook hook);
