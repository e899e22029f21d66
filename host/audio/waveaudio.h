#pragma once
// The "waveaudio" device as the programs drive it through commands: a new
// recording or a wave file is opened as a device; a recording captures from
// the wave input (host/audio/wavein.h) in the format set on it, up to an end
// position, without the caller waiting, and stops exactly there; the
// program's capture gain (host/audio/mixer.h) is applied to what it records.
// Saving writes a RIFF WAVE file (44-byte header, the recorded format).
// Playing goes through host's wave output (8-bit mono), converting what the
// device holds, and needs the output free: the programs shut their own
// mixer down around it. The device moves on when the program asks for its
// mode or position (or stops, saves or closes it); it never calls into the
// program. Paths are Windows paths (host/system/paths.h).
#include <cstdint>
#include <string>

namespace host {

using MCIDEVICEID = uint32_t;
using MCIERROR = uint32_t;

// Error codes; 0 is success.
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;
constexpr MCIERROR MCIERR_FILE_NOT_SAVED = 286;
constexpr MCIERROR MCIERR_WAVE_OUTPUTSINUSE = 320;
constexpr MCIERROR MCIERR_WAVE_INPUTSUNSUITABLE = 328;
constexpr MCIERROR MCIERR_WAVE_SETINPUTUNSUITABLE = 329;
constexpr MCIERROR MCIERR_WAVE_OUTPUTSUNSUITABLE = 326;

// Modes.
constexpr uint32_t MCI_MODE_STOP = 525;
constexpr uint32_t MCI_MODE_PLAY = 526;
constexpr uint32_t MCI_MODE_RECORD = 527;

// The wave format of a device: PCM.
struct WaveFormatPcm {
    uint16_t channels = 1;
    uint32_t samplesPerSec = 11025;
    uint32_t avgBytesPerSec = 11025;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 8;
};

// A new recording (8-bit mono at 11025 Hz until a format is set). Fails
// when the machine has no wave input.
MCIERROR waveAudioOpenNew(MCIDEVICEID& device);
// A wave file (8 or 16-bit PCM, mono or stereo, any rate), read whole.
MCIERROR waveAudioOpenFile(const std::string& path, MCIDEVICEID& device);
// Recording accepts mono 8-bit at 22050 or 11025 Hz and 16-bit at 11025 Hz,
// with the matching bytes per second and alignment.
MCIERROR waveAudioSetFormat(MCIDEVICEID device, const WaveFormatPcm& format);
// Starts recording from the start, up to toMs milliseconds, and returns.
MCIERROR waveAudioRecord(MCIDEVICEID device, uint32_t toMs);
MCIERROR waveAudioMode(MCIDEVICEID device, uint32_t& mode);
// Milliseconds recorded, or played from the start (0 for a file that does
// not play).
MCIERROR waveAudioPosition(MCIDEVICEID device, uint32_t& ms);
// Stops a recording and writes what it holds; returns when written.
MCIERROR waveAudioSave(MCIDEVICEID device, const std::string& path);
MCIERROR waveAudioSeekToStart(MCIDEVICEID device);
// Plays from the position and returns.
MCIERROR waveAudioPlay(MCIDEVICEID device);
MCIERROR waveAudioStop(MCIDEVICEID device);
MCIERROR waveAudioClose(MCIDEVICEID device);

// The text of an error code; false for a code without one.
bool mciGetErrorString(MCIERROR error, std::string& text);

} // namespace host
