#pragma once
// Inside the SDL back-end, on the program's thread: what the program's
// windows ask of the native window (sdl_display.cpp) and the native input
// the display thread hands over (sdl_events.cpp). Nothing here calls SDL's
// video: the display thread does (host/ui/sdl/sdl_video.h).
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "host/ui/first_frame.h"
#include "host/ui/message.h"
#include "host/ui/screen_watch.h"
#include "host/ui/sdl/sdl_display.h"
#include "host/ui/sdl/sdl_link.h"
#include "host/ui/sdl/sdl_screen_image.h"
#include "host/ui/sdl/sdl_video.h"

namespace host {

struct SdlDisplay::State {
    SdlOptions options;
    std::shared_ptr<SdlVideo> video;
    // What the program asked of the native window, as last handed over.
    SdlWishes wishes;
    // The window as the display thread last told it, with the events taken.
    SdlFacts facts;

    // What was last composed, and whether it must be composed again.
    PixelBuffer composed;
    ScreenWatch watch;
    FirstFrameNote firstFrame;
    SdlScreenImage image;
    bool handed = false;

    // The clock's time at the last pass.
    uint32_t lastPass = 0;
    // Input being delivered: a window procedure that polls meanwhile must
    // not take later events ahead of the current one.
    bool delivering = false;
    // The virtual key each held key went down as (0: up), so that it goes
    // up as the same key whatever the layout does meanwhile.
    std::array<uint8_t, SDL_NUM_SCANCODES> heldKeys{};
    std::array<bool, 3> heldButtons{};

    // sdl_display.cpp
    // Hands the wishes over after a change.
    void sendWishes();
    // The engine's cursor into the wishes; true when it changed.
    bool takeCursor();
    void followProgram();
    // Composes the screen when it may have changed and hands the rows that
    // changed over; true when there were some.
    bool handFrame();
    void present();

    // sdl_events.cpp
    // Delivers the native events handed over (only the mouse and key events
    // with inputOnly), unless input is being delivered already.
    void takeEvents(bool inputOnly);
    void handleEvent(const SDL_Event& e);
    void handleKey(const SDL_KeyboardEvent& key);
    void handleWindowEvent(const SDL_WindowEvent& w);
    void releaseHeldInput();
    // The screen point under a window position (SDL's window coordinates).
    POINT screenPointAt(int32_t x, int32_t y) const;
    // The window position (SDL's window coordinates) of a screen point's
    // pixel centre; the inverse of screenPointAt.
    POINT windowPointOf(int32_t x, int32_t y) const;

    // Whether the program has visible top-level windows and all of them are
    // minimised.
    static bool programIsMinimized();
};

} // namespace host
