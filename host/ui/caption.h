#pragma once
// Inside host/ui: the caption bar of a window with WS_CAPTION, as the screen
// composition draws it over the window's frame: dark blue while the window
// is the active one, dark grey otherwise, with the title in white in the
// bold caption font, cut at the bar's end.
#include "host/drawing/pixels.h"
#include "host/drawing/region.h"

namespace host {

struct Window;

// clip: the part of the screen the window may cover.
void drawCaption(PixelBuffer& screen, const Window* w, const Region& clip);

} // namespace host
