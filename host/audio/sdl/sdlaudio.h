#pragma once
// SDL's audio subsystem, started for the output and the capture device, and
// the calls into it that wait on something outside the process: the sound
// server's connection as the subsystem starts, a device's open and close
// (a server that takes the connection and never answers, a device file that
// nobody reads, holds them for ever).
#include <memory>
#include <string>

namespace host {

// How long the program waits on the sound system: for a call below, and for
// a playing device to take data (host/audio/sdl/sdlwavedevice.h).
inline constexpr unsigned kSoundSystemWaitSeconds = 3;

// SDL_InitSubSystem(SDL_INIT_AUDIO) with ALSA's own error printing quieted:
// where no sound server runs SDL falls back to ALSA, which prints a dozen
// lines to the terminal on a machine without a sound card. SDL's error says
// what failed (the caller logs it). False, with SDL's reason in error, when
// the subsystem cannot start.
bool startSdlAudio(std::string& error);

// A call into SDL's audio that may wait on the sound server or the device.
// It holds what it reads and writes: it may come back after its caller has
// gone on. One that comes back after its caller gave up on it is kept, with
// what it holds, to the process's end: what it made (a subsystem started, a
// device opened late) is left as it is, since nothing calls into SDL's
// audio after a give-up.
class SoundSystemCall {
public:
    virtual ~SoundSystemCall() = default;
    // The calls, on a thread of their own. A run of several calls makes
    // each one after the first only while soundSystemAnswers(): once its
    // caller gave up on it, it stops where it is.
    virtual void run() = 0;
};

// Runs the call on a thread of its own and waits for it at most
// kSoundSystemWaitSeconds, and not once the program's end is under way (an
// end that begins meanwhile stops the wait). True when it came back; else
// false with why in reason, and the sound system counts as not answering
// from then on: later calls are not made (false at once), so that none waits
// behind the one left inside it.
bool callSoundSystem(const std::shared_ptr<SoundSystemCall>& call, std::string& reason);

// False once a call was given up on. From then on nothing in this run calls
// into SDL's audio, for any device: a pause, a lock, a device count or a
// dequeue may wait behind the call left inside it as much as an open may.
// The output device plays on the null device, the capture device records
// nothing. (The format converters, SDL_AudioStream, are memory of this
// process and reach no device.)
bool soundSystemAnswers();

} // namespace host
