#pragma once
// Host settings and SDL's audio driver (SDL_AUDIODRIVER) for a scope, both
// restored at its end: the sound devices' choice reads them.
#include <cstdlib>
#include <map>
#include <string>

#include "host/system/settings.h"

namespace hosttest {

// The settings of the pairs and the driver (null: none named).
class SettingsScope {
public:
    SettingsScope(const std::map<std::string, std::string>& pairs, const char* sdlDriver)
        : previous_(host::settings())
    {
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            driver_ = old;
        host::useSettings(host::Settings::fromPairs(pairs));
        if (sdlDriver)
            ::setenv("SDL_AUDIODRIVER", sdlDriver, 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }
    ~SettingsScope()
    {
        host::useSettings(previous_);
        if (driver_.empty())
            ::unsetenv("SDL_AUDIODRIVER");
        else
            ::setenv("SDL_AUDIODRIVER", driver_.c_str(), 1);
    }

private:
    host::Settings previous_;
    std::string driver_;
};

} // namespace hosttest
