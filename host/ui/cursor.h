#pragma once
// Mouse cursors: the system's shapes and cursors made from CURSOR resources
// (the hot spot followed by a device-independent bitmap twice the cursor's
// height: the colour image and, below it, the 1-bit AND mask), the current
// cursor and the show counter (the cursor is shown while it is 0 or more).
// The display back-end draws them; the headless one only keeps the state.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct Cursor;
using HCURSOR = Cursor*;

// System cursor ids.
enum : int {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
};

// A system cursor (the arrow for unknown ids); never destroyed.
HCURSOR loadSystemCursor(int id);
// The system id of a cursor, 0 for one made from a resource.
int systemCursorId(HCURSOR cursor);

// A cursor from the data of a CURSOR image resource; null when the data is
// not one (every field and the bits are checked against the size).
HCURSOR createCursorFromResource(const uint8_t* data, size_t size);
// The id of the image that suits the screen best in a cursor directory (a
// cursor group resource): the entry nearest to 32 x 32 pixels, the first of
// equals. 0 when the data is not a cursor directory.
int lookupCursorIdFromDirectory(const uint8_t* data, size_t size);
// Destroys a cursor made from a resource (system cursors stay). A current
// cursor that goes leaves no cursor current.
void destroyCursor(HCURSOR cursor);

// The cursor's picture for a back-end: ARGB pixels, top row first; a pixel
// of the AND mask with a set colour bit (screen inversion) is opaque black.
struct CursorImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> argb;
};
// Empty for system cursors.
const CursorImage& cursorImage(HCURSOR cursor);

// Returns the previous cursor.
HCURSOR setCursor(HCURSOR cursor);
HCURSOR getCursor();
// Adds 1 (show) or takes 1 (hide) from the show counter; returns the new count.
int showCursor(bool show);
int cursorShowCount();
// Whether the cursor is on screen: a cursor is set and the counter is 0 or more.
bool isCursorVisible();

// Windows' SetCursorPos: puts the pointer on a screen point. The point is at
// once the asynchronous mouse position and so where the next mouse message
// happens; the SDL window moves its native pointer there. Logged
// "pointer X Y" in the event log.
void setCursorPos(int32_t x, int32_t y);

// Back to no cursor, counter 0 (tests).
void resetCursors();

} // namespace host
