#include "host/ui/sdl/sdl_subsystems.h"

#include <SDL.h>

#include <mutex>

namespace host {

namespace {

// Leaked on purpose: the display's end runs from exit handlers.
std::mutex& subsystems()
{
    static std::mutex& lock = *new std::mutex();
    return lock;
}

} // namespace

int startSdlSubsystem(uint32_t flags)
{
    std::lock_guard<std::mutex> held(subsystems());
    return SDL_InitSubSystem(flags);
}

void quitSdlSubsystem(uint32_t flags)
{
    std::lock_guard<std::mutex> held(subsystems());
    SDL_QuitSubSystem(flags);
}

} // namespace host
