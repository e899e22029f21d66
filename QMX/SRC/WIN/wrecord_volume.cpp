// WRECORD: the microphone's level on mixer 0, raised while recording.
#include "wrecord.h"

#include "host/audio/mixer.h"

#include <vector>

int32_t oldLVal;
int32_t oldRVal;
bool oldValSaved;

namespace {

// The wave-in line's first microphone source, or its last source when it
// has none.
bool findMicrophone(host::HMIXER mixer, host::MixerLine& found)
{
    host::MixerLine waveIn;
    if (host::mixerGetLineInfoByType(mixer, host::MIXERLINE_COMPONENTTYPE_DST_WAVEIN, waveIn) != host::MMSYSERR_NOERROR)
        return false;
    bool any = false;
    for (uint32_t source = 0; source < waveIn.connections; ++source) {
        host::MixerLine line;
        if (host::mixerGetLineInfoBySource(mixer, waveIn.destination, source, line) != host::MMSYSERR_NOERROR)
            continue;
        found = line;
        any = true;
        if (line.componentType == host::MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE)
            break;
    }
    return any;
}

} // namespace

void SetVolume(int16_t on)
{
    host::HMIXER mixer = 0;
    if (host::mixerOpen(mixer, 0) != host::MMSYSERR_NOERROR)
        return;
    host::MixerLine line;
    host::MixerControl control;
    if (findMicrophone(mixer, line) &&
        host::mixerGetLineControlByType(mixer, line.lineId, host::MIXERCONTROL_CONTROLTYPE_VOLUME, control) ==
            host::MMSYSERR_NOERROR) {
        const uint32_t channels =
            (control.flags & host::MIXERCONTROL_CONTROLF_UNIFORM) || line.channels == 0 ? 1 : line.channels;
        std::vector<uint32_t> values(channels);
        if (host::mixerGetControlDetails(mixer, control.controlId, values) == host::MMSYSERR_NOERROR) {
            // A flag, not the sum of the two, tells whether a level is
            // remembered: a muted microphone comes back muted.
            if (!oldValSaved) {
                oldLVal = int32_t(values.front());
                oldRVal = int32_t(values.back());
                oldValSaved = true;
            }
            if (on == 1) {
                values.front() = control.maximum;
                values.back() = control.maximum;
            } else if (on == 0) {
                values.front() = uint32_t(oldLVal);
                values.back() = uint32_t(oldRVal);
                oldLVal = oldRVal = 0;
                oldValSaved = false;
            }
            host::mixerSetControlDetails(mixer, control.controlId, values);
        }
    }
    host::mixerClose(mixer);
}
