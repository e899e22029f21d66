#include "host/audio/sdl/sdlaudio.h"

#include <SDL.h>

#include <alsa/error.h>

namespace host {

namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

} // namespace

bool startSdlAudio(std::string& error)
{
    // SDL loads the same libasound the process already holds (the music
    // synthesizer links it), so the handler stays for every later open.
    snd_lib_error_set_handler(quietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace host
