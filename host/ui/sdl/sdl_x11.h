#pragma once
// Whether the SDL window can go full screen. On X only a window manager
// carries a full-screen request out; SDL takes the request as done all the
// same and reports the display's size for a window that keeps its own, so
// that a picture laid out for that size shows cut. On a bare X server (a
// kiosk set-up, Xvfb alone) the window is better left as it is.
#include <SDL.h>

#include <string>

namespace host {

// False on X when no window manager has announced itself on the root
// window; true elsewhere.
bool fullScreenIsCarriedOut(SDL_Window* window);

// Why the X display of that name cannot be opened, naming it ("X display :9
// cannot be opened: Connection refused"); empty when it opens now.
std::string whyXDisplayFails(const char* name);

} // namespace host
