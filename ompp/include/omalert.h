#pragma once
// Alert boxes: a system message box (host/ui/dialog_message_box.h) with a
// text, the message box flags and a caption.
#include <cstdint>

// The answer of the box (the id of the button pressed). A null caption is
// "Alert". The box is owned by the application's frame window while an
// application object exists, else by no window.
int32_t alertBox(const char* text, uint32_t flags, const char* caption);
// The caption of an alert after which the program plays on (a save that
// failed): the program's name, as the application object has it from the
// program's version information; null ("Alert") without one.
const char* programAlertCaption();
