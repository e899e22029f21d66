// The pump and reaping: the idle task that keeps the ring filled and fires
// the events of the buffers the device has played.
#include "omsndout_state.h"

#include <algorithm>
#include <cstring>

#include "host/system/clock.h"
#include "omapp.h"
#include "omlink.h"
#include "omsound.h"
#include "omwave.h"

using namespace omsndout;

// ---- reaping and the pump ------------------------------------------------

// Fires the events of the oldest buffer and, when the device has played it,
// frees it. True when the read index moved on.
bool OMWaveMixer::reapOldest()
{
    MixerState& m = mixer();
    m.abort = false;
    const int32_t index = m.readIndex;
    while (!m.buffers[index].starters.empty()) {
        std::vector<OMWaveSound*>& starters = m.buffers[index].starters;
        OMWaveSound* sound = starters.front();
        starters.erase(starters.begin());
        Guard guard(sound);
        sound->started_ = 1;
        sound->started();
        // A reset, or a pump run by the callback, took the buffer over.
        if (m.abort || m.readIndex != index)
            return false;
    }
    while (!m.buffers[index].resumers.empty()) {
        std::vector<OMWaveSound*>& resumers = m.buffers[index].resumers;
        OMWaveSound* sound = resumers.front();
        resumers.erase(resumers.begin());
        Guard guard(sound);
        sound->resumed();
        if (m.abort || m.readIndex != index)
            return false;
    }
    OMWaveBuffer& buffer = m.buffers[index];
    if (!buffer.header.isDone())
        return false;
    buffer.header.clearFlags();
    for (OMWaveQueueEntry* entry : buffer.contributions) {
        OMWaveSound* sound = entry->sound;
        sound->bytesPlayed_ = std::min(sound->bytesPlayed_ + m.bufferSize, sound->dataLength_);
        if (sound->firstEntry_ == sound->lastEntry_) {
            sound->firstEntry_ = -1;
            sound->lastEntry_ = -1;
        } else {
            sound->firstEntry_ = (sound->firstEntry_ + 1) % m.bufferCount;
        }
    }
    buffer.contributions.clear();
    ++m.reaped;
    while (!m.buffers[index].enders.empty()) {
        std::vector<OMWaveSound*>& enders = m.buffers[index].enders;
        OMWaveSound* sound = enders.front();
        enders.erase(enders.begin());
        // The end of a pass of a sound that goes on repeating.
        if (contains(m.feeding, sound))
            continue;
        finish(sound);
        if (m.abort || m.readIndex != index)
            return false;
    }
    if (index == m.writeIndex) {
        m.readIndex = -1;
        m.writeIndex = -1;
    } else {
        m.readIndex = nextIndex(index);
    }
    return true;
}

void OMWaveMixer::readAheadOne()
{
    MixerState& m = mixer();
    const size_t count = m.feeding.size();
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        if (m.feeding[i] == m.readAheadCursor) {
            from = i + 1;
            break;
        }
    }
    // Round robin from the sound served last: first one with nothing read
    // ahead, then one with room left.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < count; ++k) {
            OMWaveSound* sound = m.feeding[(from + k) % count];
            if (!sound->isBlockStream() || sound->hasReadAll() || !sound->readAhead_)
                continue;
            const int32_t filled = sound->readAheadFilled();
            if (pass == 0 ? filled != 0 : filled >= m.bufferCount)
                continue;
            sound->readAhead();
            m.readAheadCursor = sound;
            return;
        }
    }
}

void OMWaveMixer::pump()
{
    MixerState& m = mixer();
    if (!m.live)
        return;
    device().update();
    while (m.live && m.readIndex >= 0 && reapOldest()) {
    }
    if (!m.live)
        return;
    int32_t fed = 0;
    for (int32_t n = 0; n < m.bufferCount && m.live && !m.feeding.empty(); ++n) {
        if (m.readIndex >= 0 && notDoneQueued() >= m.prefillCount)
            break;
        if (m.readIndex < 0)
            m.readIndex = 0;
        else if (!m.buffers[nextIndex(m.writeIndex)].header.isFree())
            break;
        feed();
        ++fed;
    }
    if (m.live && fed == 0 && !m.feeding.empty())
        readAheadOne();
}
