#include "host/ui/sdl/sdl_subsystems.h"

#include <SDL.h>

#include <mutex>

namespace host {

namespace {

struct Subsystems {
    std::mutex lock;
    // The events subsystem's reference kept to the end was taken.
    bool eventsHeld = false;
};

// Leaked on purpose: the display's end runs from exit handlers.
Subsystems& subsystems()
{
    static Subsystems& s = *new Subsystems();
    return s;
}

} // namespace

int startSdlSubsystem(uint32_t flags)
{
    Subsystems& s = subsystems();
    std::lock_guard<std::mutex> held(s.lock);
    if (!s.eventsHeld) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
            return -1;
        s.eventsHeld = true;
    }
    return SDL_InitSubSystem(flags);
}

void quitSdlSubsystem(uint32_t flags)
{
    Subsystems& s = subsystems();
    std::lock_guard<std::mutex> held(s.lock);
    SDL_QuitSubSystem(flags);
}

} // namespace host
