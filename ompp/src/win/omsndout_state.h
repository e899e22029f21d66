#pragma once
// The mixer's state and the helpers its parts share: the ring and the device
// (omsndout.cpp), mixing (omsndout_mix.cpp), the pump and reaping
// (omsndout_pump.cpp), starting, stopping and pausing sounds
// (omsndout_play.cpp), the timing listeners (omsndout_listeners.cpp) and
// OMSound's device controls (omsndout_device.cpp).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "omlink.h"
#include "omlist.h"
#include "omsndout.h"
#include "omwave.h"

namespace omsndout {

struct MixerState {
    // Settings, changeable only while no OMWaveSound exists.
    int32_t bufferSize = 1024;
    int32_t bufferCount = 16;
    int32_t lowMark = 4;
    int32_t prefillCount = 6;

    // Allocated once for the life of the mixer.
    std::unique_ptr<OMWaveBuffer[]> buffers;
    std::unique_ptr<uint8_t[]> memory;
    std::unique_ptr<int16_t[]> accumulator;
    bool live = false;

    // Oldest queued and newest written buffer, -1 when none is queued.
    int32_t readIndex = -1;
    int32_t writeIndex = -1;
    bool keepOpen = false;
    // Active sounds that still have data to queue, active sounds whose data
    // is all queued, and paused sounds.
    std::vector<OMWaveSound*> feeding;
    std::vector<OMWaveSound*> draining;
    std::vector<OMWaveSound*> paused;
    std::vector<OMWaveSound*> feedScratch;
    OMList<OMLink> timingListeners;
    // Sounds whose callbacks are running; a deleted sound's slots become null.
    std::vector<OMWaveSound*> guards;
    bool devicePaused = false;
    uint32_t pausedAt = 0;
    int32_t underrunCountdown = 0;
    uint32_t lastWriteTime = 0;
    const OMWaveSound* readAheadCursor = nullptr;
    int32_t soundCount = 0;
    std::unique_ptr<OMIdleHook> pumpHook;
    // Set by a reset of the mixer: whoever is walking a buffer stops.
    bool abort = false;
    uint32_t reaped = 0;
    // The device has been asked for: only then is there one to close.
    bool deviceUsed = false;
};

// The one mixer.
MixerState& mixer();

template <class T>
bool contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
bool removeAllOf(std::vector<T*>& list, const T* item)
{
    const auto end = std::remove(list.begin(), list.end(), item);
    const bool found = end != list.end();
    list.erase(end, list.end());
    return found;
}

int32_t nextIndex(int32_t index);
// Buffers from the read index to `index`.
int32_t distanceFromRead(int32_t index);

// Keeps a set of sounds in the callback guards while events fire; a sound
// deleted meanwhile reads as null.
class Guard {
public:
    Guard() : base_(mixer().guards.size()) {}
    explicit Guard(OMWaveSound* sound) : Guard() { add(sound); }
    ~Guard() { mixer().guards.resize(base_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    void add(OMWaveSound* sound) { mixer().guards.push_back(sound); }
    size_t size() const { return mixer().guards.size() - base_; }
    OMWaveSound* at(size_t i) const { return mixer().guards[base_ + i]; }
    bool alive() const { return at(0) != nullptr; }

private:
    size_t base_;
};

inline uint8_t clampSample(int32_t value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// A block into a buffer on its own: copied at volume 100, else mapped.
void mapBlock(uint8_t* out, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume);
void accumulateBlock(int16_t* accumulator, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume);
// A block added into a buffer that is already queued.
void addBlock(uint8_t* out, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume);

} // namespace omsndout
