#pragma once
// SDL's audio subsystem, started for the output and the capture device.
#include <string>

namespace host {

// SDL_InitSubSystem(SDL_INIT_AUDIO) with ALSA's own error printing quieted:
// where no sound server runs SDL falls back to ALSA, which prints a dozen
// lines to the terminal on a machine without a sound card. SDL's error says
// what failed (the caller logs it). False, with SDL's reason in error, when
// the subsystem cannot start.
bool startSdlAudio(std::string& error);

} // namespace host
