// OMSound's static controls of the shared output: the device, pausing all
// sounds, the buffer numbers.
#include "omsndout_state.h"

#include <algorithm>
#include <cstring>

#include "host/system/clock.h"
#include "omapp.h"
#include "omlink.h"
#include "omsound.h"
#include "omwave.h"

using namespace omsndout;

// ---- OMSound's static controls ------------------------------------------

int32_t OMSound::openDevice(int32_t keepOpen)
{
    MixerState& m = mixer();
    m.keepOpen = keepOpen != 0;
    host::WaveOutDevice& out = OMWaveMixer::device();
    // A device already open counts as success, and neither rate is tried.
    if (out.isOpen())
        return 1;
    // Both rates are tried in turn, and the result is 1 only if both could be opened. The device
    // stays open afterwards only at 22050 and only with keepOpen set.
    const bool low = out.open(11025);
    OMWaveMixer::closeOpenDevice();
    const bool high = out.open(22050);
    if (!m.keepOpen || !high)
        OMWaveMixer::closeOpenDevice();
    return low && high ? 1 : 0;
}

void OMSound::closeDevice()
{
    if (mixer().deviceUsed && host::waveOutDeviceChosen())
        OMWaveMixer::closeOpenDevice();
}

void OMSound::pauseDevice()
{
    MixerState& m = mixer();
    if (m.devicePaused)
        return;
    OMWaveMixer::device().pause();
    m.devicePaused = true;
    m.pausedAt = host::clock().milliseconds();
}

void OMSound::resumeDevice()
{
    MixerState& m = mixer();
    if (!m.devicePaused)
        return;
    // Listeners are told the length of the pause before the output restarts: paused at 5000 and
    // resumed at 5300, they get 300.
    OMWaveMixer::tellTimingListeners(static_cast<int64_t>(host::clock().milliseconds() - m.pausedAt));
    OMWaveMixer::device().restart();
    m.devicePaused = false;
}

void OMSound::pauseAll()
{
    MixerState& m = mixer();
    // Pausing moves sounds from one list to another and runs callbacks, so the lists are copied
    // into the guard before the first pause. isActive is asked again in the loop because an
    // earlier callback may have stopped or paused a later sound.
    Guard guard;
    for (OMWaveSound* sound : m.feeding)
        guard.add(sound);
    for (OMWaveSound* sound : m.draining)
        guard.add(sound);
    for (size_t i = 0; i < guard.size(); ++i) {
        if (OMWaveSound* sound = guard.at(i); sound && OMWaveMixer::isActive(sound))
            sound->pause();
    }
}

void OMSound::resumeAll()
{
    MixerState& m = mixer();
    Guard guard;
    for (OMWaveSound* sound : m.paused)
        guard.add(sound);
    for (size_t i = 0; i < guard.size(); ++i) {
        // Checked again, since a callback of an earlier sound may already have resumed or stopped
        // this one.
        if (OMWaveSound* sound = guard.at(i); sound && contains(m.paused, sound))
            sound->resume();
    }
}

void OMSound::stopAll()
{
    MixerState& m = mixer();
    Guard guard;
    for (const std::vector<OMWaveSound*>* list : {&m.feeding, &m.draining, &m.paused}) {
        for (OMWaveSound* sound : *list)
            guard.add(sound);
    }
    for (size_t i = 0; i < guard.size(); ++i) {
        if (OMWaveSound* sound = guard.at(i))
            sound->stop();
    }
}

// Ignored while a sound exists, because the ring is already allocated with the old count. The
// other two settings are pulled into range with it: a count of 4 turns a low mark of 4 into 3 and
// a prefill of 6 into 4.
void OMSound::setBufferCount(int32_t n)
{
    MixerState& m = mixer();
    if (m.soundCount > 0 || n <= 1)
        return;
    m.bufferCount = n;
    if (m.lowMark >= n)
        m.lowMark = n - 1;
    if (m.prefillCount > n)
        m.prefillCount = n;
}

void OMSound::setPrefillCount(int32_t n)
{
    MixerState& m = mixer();
    // A value out of range is ignored, not clamped, and the old one stays.
    if (n >= 2 && n <= m.bufferCount)
        m.prefillCount = n;
}

int32_t OMSound::getBufferSize() { return mixer().bufferSize; }
int32_t OMSound::getBufferCount() { return mixer().bufferCount; }
int32_t OMSound::getPrefillCount() { return mixer().prefillCount; }
int32_t OMSound::getLowMark() { return mixer().lowMark; }
