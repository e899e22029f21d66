#pragma once
// What the older library's main window needs from the system beyond
// host/ui/window.h: the single-instance guard by window class and title, the
// desktop's rectangle and the place where a window covering it shows the
// whole stage, and the window's title and cursor from the program's own
// resources (host/system/program_resources.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/system/instance.h"
#include "host/system/program.h"
#include "host/ui/cursor.h"
#include "host/ui/message.h"

namespace host {

// One copy of a program per window class and title: the lock is taken for
// both together and held while the caller keeps it; null when another live
// process holds it.
std::unique_ptr<InstanceLock> lockClassAndTitle(std::string_view className, std::string_view title);

// The desktop window's rectangle: the screen.
RECT getDesktopRect();

// Where a window of this size goes so that its centre is the screen's. The
// library's window is a little wider than the desktop and centres its stage
// in its client area; at the desktop's corner the stage's last column would
// fall off a screen of the stage's width.
POINT centredWindowOrigin(int32_t width, int32_t height);

// A STRING resource of the program (one string under its own number), cut
// at its first zero and to maxLength characters; empty when it has none.
std::string loadProgramString(const Instance* instance, uint16_t id, size_t maxLength);
// A cursor from a CURSOR resource of the program; null when it has none.
HCURSOR loadProgramCursor(const Instance* instance, uint16_t id);

} // namespace host
