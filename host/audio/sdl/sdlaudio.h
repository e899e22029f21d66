#pragma once
// SDL's audio driver, started for the output and the capture device, and
// the calls into it that wait on something outside the process: the sound
// server's connection as the driver starts, a device's open and close
// (a server that takes the connection and never answers, a device file that
// nobody reads, holds them for ever).
#include <memory>
#include <string>

namespace host {

// How long the program waits on the sound system: for a call below, and for
// a playing device to take data (host/audio/sdl/sdlwavedevice.h).
inline constexpr unsigned kSoundSystemWaitSeconds = 3;

// SDL's audio driver, started for the output and the capture device each
// and stopped when the last of them ends: SDL_AudioInit and SDL_AudioQuit,
// counted here, one at a time. Not SDL's audio subsystem: its start and end
// change SDL's subsystem counts, the events subsystem's among them, which
// the display's thread changes too (host/ui/sdl/sdl_subsystems.h), and it
// starts SDL's events and their session-bus connection. So the sound and
// the display share nothing as they start and end, and a sound call that
// hangs inside SDL holds nothing the display waits for. Only calls made for
// the sound system (SoundSystemCall) start and stop it.
//
// The start quiets ALSA's own error printing: where no sound server runs
// SDL falls back to ALSA, which prints a dozen lines to the terminal on a
// machine without a sound card. SDL's error says what failed (the caller
// logs it). False, with SDL's reason in error, when the driver cannot
// start.
bool startSdlAudio(std::string& error);
// One start ended; the last one's stops the driver.
void stopSdlAudio();

// A call into SDL's audio that may wait on the sound server or the device.
// It holds what it reads and writes: it may come back after its caller has
// gone on. One that comes back after its caller gave up on it is kept, with
// what it holds, to the process's end: what it made (the driver started, a
// device opened late) is left as it is, since nothing calls into SDL's
// audio after a give-up.
class SoundSystemCall {
public:
    virtual ~SoundSystemCall() = default;
    // The calls, on a thread of their own. A run of several calls makes
    // each one after the first only while soundSystemAnswers(): once its
    // caller gave up on it, it stops where it is. The look and the call
    // it allows are not one step: a give-up that comes between them lets
    // that one call through, on this thread, as if the give-up had come a
    // moment later, while the call was inside SDL; the run stops after it.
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
// into SDL's audio, for any device (but the one call a run had been let
// make, see SoundSystemCall): a pause, a lock, a device count or a
// dequeue may wait behind the call left inside it as much as an open may.
// The output device plays on the null device, the capture device records
// nothing. (The format converters, SDL_AudioStream, are memory of this
// process and reach no device.)
bool soundSystemAnswers();

} // namespace host
