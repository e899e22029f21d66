// Starting, stopping and pausing sounds, and their volume, on the mixer.
#include "omsndout_state.h"

#include <algorithm>
#include <cstring>

#include "host/system/clock.h"
#include "omapp.h"
#include "omlink.h"
#include "omsound.h"
#include "omwave.h"

using namespace omsndout;

// ---- starting, stopping, pausing -----------------------------------------

bool OMWaveMixer::start(OMWaveSound* sound, bool resumeMark)
{
    MixerState& m = mixer();
    if (!m.live)
        return true;
    hookPump();
    host::WaveOutDevice& out = device();
    out.update();
    // A timing listener told of an underrun may delete the sound.
    Guard guard(sound);
    m.feeding.push_back(sound);
    sound->resumePending_ = resumeMark;
    bool markPlaced = false;

    // Mixed into the queued buffers from low-mark buffers after the one
    // playing, so that it is heard at once.
    if (m.readIndex >= 0) {
        host::WaveOutDevice::Lock lock(out);
        int32_t playing = -1;
        for (int32_t i = m.readIndex;; i = nextIndex(i)) {
            if (!m.buffers[i].header.isDone()) {
                playing = i;
                break;
            }
            if (i == m.writeIndex)
                break;
        }
        if (playing >= 0) {
            const int32_t last = distanceFromRead(m.writeIndex);
            for (int32_t k = distanceFromRead(playing) + m.lowMark; k <= last; ++k) {
                if (!contains(m.feeding, sound))
                    break;
                const int32_t index = (m.readIndex + k) % m.bufferCount;
                const OMWaveQueueEntry& entry = takeBlock(sound, m.buffers[index]);
                addBlock(bufferMemory(index), entry, sound->volumeTable_.get(), sound->volume_);
            }
            markPlaced = resumeMark && !sound->resumePending_;
        }
    }

    // Nothing left to play: hold the device while the first buffers go in.
    bool heldDevice = false;
    if (m.readIndex < 0 || m.buffers[m.writeIndex].header.isDone()) {
        out.pause();
        heldDevice = true;
    }
    if (m.feeding.size() == 1 && m.feeding.front() == sound)
        feedAtOnce(sound);
    if (heldDevice)
        device().restart();
    if (!guard.alive())
        return false;
    if (heldDevice) {
        if (resumeMark && !markPlaced) {
            // The output had run dry: the sound is heard now.
            if (m.live) {
                for (int32_t i = 0; i < m.bufferCount; ++i)
                    removeAllOf(m.buffers[i].resumers, sound);
            }
            sound->resumePending_ = false;
            sound->resumed();
            return guard.alive();
        }
    }
    return true;
}

void OMWaveMixer::addPaused(OMWaveSound* sound)
{
    if (!contains(mixer().paused, sound))
        mixer().paused.push_back(sound);
}

void OMWaveMixer::removeEverywhere(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (m.live) {
        for (int32_t i = 0; i < m.bufferCount; ++i) {
            removeAllOf(m.buffers[i].starters, sound);
            removeAllOf(m.buffers[i].enders, sound);
            removeAllOf(m.buffers[i].resumers, sound);
        }
    }
    removeAllOf(m.feeding, sound);
    removeAllOf(m.draining, sound);
    removeAllOf(m.paused, sound);
    sound->resumePending_ = false;
}

// Takes the sound out of every queued buffer; with rewrite, the buffers the
// device has not played yet are rebuilt from the other sounds in them.
void OMWaveMixer::dropContributions(OMWaveSound* sound, bool rewrite)
{
    MixerState& m = mixer();
    if (!m.live || m.readIndex < 0)
        return;
    host::WaveOutDevice::Lock lock(device());
    for (int32_t i = m.readIndex;; i = nextIndex(i)) {
        OMWaveBuffer& buffer = m.buffers[i];
        const auto end = std::remove_if(buffer.contributions.begin(), buffer.contributions.end(),
                                        [sound](const OMWaveQueueEntry* entry) { return entry->sound == sound; });
        const bool held = end != buffer.contributions.end();
        buffer.contributions.erase(end, buffer.contributions.end());
        if (held && rewrite && !buffer.header.isDone())
            render(buffer, bufferMemory(i));
        if (i == m.writeIndex)
            break;
    }
}

// The sound's last buffer has played, or it was stopped.
bool OMWaveMixer::finish(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (m.live) {
        for (int32_t i = 0; i < m.bufferCount; ++i) {
            if (contains(m.buffers[i].enders, sound))
                return true;
        }
    }
    removeAllOf(m.draining, sound);
    removeAllOf(m.feeding, sound);
    sound->freePlayMemory();
    if (!anyActive()) {
        resetMixer();
        if (m.paused.empty() && !m.keepOpen && device().isOpen())
            closeOpenDevice();
    }
    sound->bytesPlayed_ = 0;
    if (!sound->started_)
        return true;
    sound->started_ = 0;
    Guard guard(sound);
    sound->stopped();
    return guard.alive();
}

bool OMWaveMixer::stopSound(OMWaveSound* sound)
{
    const bool wasActive = isActive(sound);
    removeEverywhere(sound);
    dropContributions(sound, wasActive && anyActive());
    return finish(sound);
}

int32_t OMWaveMixer::pauseSound(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (sound->paused_)
        return 0;
    sound->paused_ = 1;
    if (!isActive(sound))
        return 0;
    removeEverywhere(sound);
    // Back to the first block not yet played, so that resume goes on there.
    if (sound->firstEntry_ >= 0)
        sound->restore(sound->entries_[sound->firstEntry_]);
    const bool othersActive = anyActive();
    dropContributions(sound, othersActive);
    sound->firstEntry_ = -1;
    sound->lastEntry_ = -1;
    m.paused.push_back(sound);
    if (!othersActive)
        resetMixer();
    Guard guard(sound);
    sound->paused();
    return 1;
}

int32_t OMWaveMixer::resumeSound(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (!sound->paused_)
        return 0;
    sound->paused_ = 0;
    if (!removeAllOf(m.paused, sound))
        return 0;
    start(sound, true);
    return 1;
}

void OMWaveMixer::volumeChanged(OMWaveSound* sound)
{
    MixerState& m = mixer();
    if (!m.live || m.readIndex < 0 || !isActive(sound))
        return;
    host::WaveOutDevice::Lock lock(device());
    for (int32_t i = m.readIndex;; i = nextIndex(i)) {
        if (!m.buffers[i].header.isDone())
            render(m.buffers[i], bufferMemory(i));
        if (i == m.writeIndex)
            break;
    }
}
