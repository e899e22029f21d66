/*
 * Keeps a process-wide set of open mixer handles and two stereo volume pairs, and answers the
 * mixer calls from them. A caller opens a handle, gets a line id from a line query, trades it for
 * a control id, and reads or sets the volume by that id. The queries check the handle first, so a
 * bad one is reported before a bad line or control. Only the microphone pair scales samples,
 * through applyCaptureGain; the wave-in pair is just stored and read back.
 */
#include "host/audio/mixer.h"

#include <algorithm>
#include <set>

namespace host {

namespace {

constexpr uint32_t kMaximum = 65535;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kWaveInLine = 0xFFFF0000;
constexpr uint32_t kMicrophoneLine = 0x00010000;
constexpr uint32_t kWaveInVolume = 1;
constexpr uint32_t kMicrophoneVolume = 2;

struct MixerState {
    std::set<HMIXER> open;
    HMIXER next = 1;
    std::array<uint32_t, 2> waveInVolume{kMaximum, kMaximum};
    std::array<uint32_t, 2> microphone{kMaximum, kMaximum};
};

MixerState& state()
{
    static MixerState s;
    return s;
}

bool valid(HMIXER mixer)
{
    return state().open.count(mixer) != 0;
}

// Gives a pointer into the shared state, so a set through it lasts; null for an unknown control
// id.
std::array<uint32_t, 2>* volumeOf(uint32_t controlId)
{
    if (controlId == kWaveInVolume)
        return &state().waveInVolume;
    if (controlId == kMicrophoneVolume)
        return &state().microphone;
    return nullptr;
}

} // namespace

uint32_t mixerGetNumDevs()
{
    return 1;
}

uint32_t mixerOpen(HMIXER& mixer, uint32_t id)
{
    if (id != 0)
        return MMSYSERR_BADDEVICEID;
    // Handles count up from 1 and are not reused after a close, so a stale handle stays invalid
    // until the counter wraps.
    mixer = state().next++;
    state().open.insert(mixer);
    return MMSYSERR_NOERROR;
}

uint32_t mixerClose(HMIXER mixer)
{
    // Closing the same handle twice gives MMSYSERR_INVALHANDLE the second time, as erase then
    // removes nothing.
    return state().open.erase(mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

uint32_t mixerGetLineInfoByType(HMIXER mixer, uint32_t componentType, MixerLine& line)
{
    if (!valid(mixer))
        return MMSYSERR_INVALHANDLE;
    if (componentType != MIXERLINE_COMPONENTTYPE_DST_WAVEIN)
        return MIXERR_INVALLINE;
    line = MixerLine{0, 0, kWaveInLine, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, kChannels, 1};
    return MMSYSERR_NOERROR;
}

uint32_t mixerGetLineInfoBySource(HMIXER mixer, uint32_t destination, uint32_t source, MixerLine& line)
{
    if (!valid(mixer))
        return MMSYSERR_INVALHANDLE;
    if (destination != 0 || source != 0)
        return MIXERR_INVALLINE;
    line = MixerLine{0, 0, kMicrophoneLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, kChannels, 0};
    return MMSYSERR_NOERROR;
}

uint32_t mixerGetLineControlByType(HMIXER mixer, uint32_t lineId, uint32_t controlType, MixerControl& control)
{
    if (!valid(mixer))
        return MMSYSERR_INVALHANDLE;
    if (lineId != kWaveInLine && lineId != kMicrophoneLine)
        return MIXERR_INVALLINE;
    if (controlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
        return MIXERR_INVALCONTROL;
    control = MixerControl{lineId == kWaveInLine ? kWaveInVolume : kMicrophoneVolume, controlType, 0, 0, kMaximum};
    return MMSYSERR_NOERROR;
}

uint32_t mixerGetControlDetails(HMIXER mixer, uint32_t controlId, std::vector<uint32_t>& values)
{
    if (!valid(mixer))
        return MMSYSERR_INVALHANDLE;
    std::array<uint32_t, 2>* volume = volumeOf(controlId);
    if (!volume)
        return MIXERR_INVALCONTROL;
    // The caller's vector size chooses how many channels are read; more than two would index past
    // the pair.
    if (values.empty() || values.size() > kChannels)
        return MMSYSERR_INVALPARAM;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (*volume)[i];
    return MMSYSERR_NOERROR;
}

uint32_t mixerSetControlDetails(HMIXER mixer, uint32_t controlId, const std::vector<uint32_t>& values)
{
    if (!valid(mixer))
        return MMSYSERR_INVALHANDLE;
    std::array<uint32_t, 2>* volume = volumeOf(controlId);
    if (!volume)
        return MIXERR_INVALCONTROL;
    // Checked before the loop, which indexes by size: {70000} sets both channels to 65535, {100,
    // 70000} sets 100 and 65535.
    if (values.empty() || values.size() > kChannels)
        return MMSYSERR_INVALPARAM;
    // One value sets every channel, as for a uniform control.
    for (size_t i = 0; i < kChannels; ++i)
        (*volume)[i] = std::min(values[values.size() == 1 ? 0 : i], kMaximum);
    return MMSYSERR_NOERROR;
}

std::array<uint32_t, 2> captureGain()
{
    return state().microphone;
}

void resetCaptureGain()
{
    // Open handles stay valid; only the volumes go back.
    state().microphone = {kMaximum, kMaximum};
    state().waveInVolume = {kMaximum, kMaximum};
}

void applyCaptureGain(std::vector<uint8_t>& samples, size_t from, int bits)
{
    const std::array<uint32_t, 2> gain = captureGain();
    // Mono samples have one gain, the mean of both channels: {65535, 0} gives 32767.
    const int64_t g = (int64_t(gain[0]) + gain[1]) / 2;
    if (g >= int64_t(kMaximum))
        return;
    if (bits == 8) {
        // 8-bit samples are unsigned around 128, so the distance from 128 is scaled: at gain
        // 32767, 228 becomes 128 + 49 = 177.
        for (size_t i = from; i < samples.size(); ++i)
            samples[i] = uint8_t(128 + (int64_t(samples[i]) - 128) * g / int64_t(kMaximum));
        return;
    }
    // Other depths are taken as 16-bit low byte first; from must lie on a sample boundary, and an
    // odd last byte is left alone.
    for (size_t i = from; i + 1 < samples.size(); i += 2) {
        // The int16_t cast restores the sign before scaling: bytes 18 FC (hex) are -1000, which
        // gain 32767 turns into -499.
        const int64_t v = int16_t(uint16_t(samples[i] | samples[i + 1] << 8)) * g / int64_t(kMaximum);
        samples[i] = uint8_t(v & 0xFF);
        samples[i + 1] = uint8_t((v >> 8) & 0xFF);
    }
}

} // namespace host
