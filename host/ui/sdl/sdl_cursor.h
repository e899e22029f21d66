#pragma once
// The mouse cursor over the SDL window: the engine's current cursor
// (host/ui/cursor.h) as an SDL colour cursor, scaled with the screen, shown
// while the engine's visibility rule says so. The system's shapes (arrow,
// hourglass, I-beam, cross) are drawn here at the size the programs knew, so
// that they scale like the programs' own cursors. The program's thread reads
// the engine's cursor (currentCursorPicture); the display thread makes the
// SDL cursor (SdlCursor).
#include "host/ui/cursor.h"

struct SDL_Cursor;

namespace host {

// The picture of a system cursor id (the arrow for unknown ids).
const CursorImage& systemCursorImage(int id);
// Each pixel becomes a square of scale x scale; the hot spot moves with it.
CursorImage scaleCursorImage(const CursorImage& image, int scale);
bool sameCursorImage(const CursorImage& a, const CursorImage& b);
// The engine's current cursor at the screen's size (the arrow for a cursor
// without a picture); visible says whether the engine shows it.
CursorImage currentCursorPicture(bool& visible);

class SdlCursor {
public:
    SdlCursor() = default;
    SdlCursor(const SdlCursor&) = delete;
    SdlCursor& operator=(const SdlCursor&) = delete;

    // Shows the picture at the scale, or hides the pointer. The SDL cursor
    // is made again only when its picture changes.
    void apply(bool visible, const CursorImage& picture, int scale);
    // The picture in use (empty before the first cursor).
    const CursorImage& shown() const { return shown_; }
    // Lets the SDL cursor go, the default one back. Left undone, nothing is
    // asked of the display (its connection is gone).
    void release();

private:
    SDL_Cursor* cursor_ = nullptr;
    CursorImage shown_;
};

} // namespace host
