#pragma once
// Inside the SDL back-end: the native window's state, shared by the
// presenting side (sdl_display.cpp) and the input side (sdl_events.cpp).
#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/ui/first_frame.h"
#include "host/ui/message.h"
#include "host/ui/sdl/sdl_connection.h"
#include "host/ui/sdl/sdl_cursor.h"
#include "host/ui/sdl/sdl_display.h"
#include "host/ui/sdl/sdl_screen_image.h"
#include "host/ui/sdl/sdl_viewport.h"
#include "host/ui/screen_watch.h"

namespace host {

struct SdlDisplay::State {
    SdlOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Lost, nothing more is asked of the window, the renderer or the
    // cursor: not even to go away.
    DisplayConnection connection;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    uint32_t windowId = 0;

    // What was last composed, and whether it must be composed again.
    PixelBuffer composed;
    ScreenWatch watch;
    FirstFrameNote firstFrame;
    SdlScreenImage image;
    SdlCursor cursor;
    Viewport viewport;
    // The whole window must be drawn again (shown, exposed, resized).
    bool redraw = true;
    bool shown = false;
    // The program runs full screen (the native window is full screen where
    // that can be had).
    bool fullScreen = false;
    // The program's windows were all minimised at the last pass.
    bool programMinimized = false;
    std::string title;

    // The clock's time at the last pass.
    uint32_t lastPass = 0;
    // The event that ended a wait, handled first on the next pass.
    std::optional<SDL_Event> waited;
    // The last wait ended with SDL's queue pumped and empty: the next pass
    // need not ask the window system again.
    bool pumpedEmpty = false;
    // Input being delivered: a window procedure that polls meanwhile must
    // not take later events ahead of the current one.
    bool delivering = false;
    // The virtual key each held key went down as (0: up), so that it goes
    // up as the same key whatever the layout does meanwhile.
    std::array<uint8_t, SDL_NUM_SCANCODES> heldKeys{};
    std::array<bool, 3> heldButtons{};

    ~State();

    // sdl_display.cpp
    // Waits at most timeout ms for a native event, kept in waited; true
    // when one is there.
    bool waitForEvent(uint32_t timeout);
    void followProgram();
    void present();
    bool refreshTexture();
    void draw();
    void applyCursor();

    // sdl_events.cpp
    void pumpEvents();
    // Only the mouse and key events, outside a pass.
    void pumpInput();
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
