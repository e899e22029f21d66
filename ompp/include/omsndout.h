#pragma once
// The sound output: one wave output device fed from a ring of buffers into
// which every playing sound is mixed. The pump, an idle task, reaps the
// buffers the device has played (firing the sounds' events) and keeps the
// ring filled; nothing runs on another thread, the device's done flags are
// polled. Sounds that start while buffers are queued are mixed into them
// from a few buffers after the one playing, so that they are heard at once.
#include <cstdint>
#include <vector>

#include "host/audio/wavedevice.h"

class OMWaveSound;
struct OMWaveQueueEntry;

// One buffer of the ring.
struct OMWaveBuffer {
    // One entry per sound mixed into this buffer.
    std::vector<OMWaveQueueEntry*> contributions;
    // Sounds whose first block of a pass, last block of a pass, or first
    // block after a resume is in this buffer.
    std::vector<OMWaveSound*> starters;
    std::vector<OMWaveSound*> enders;
    std::vector<OMWaveSound*> resumers;
    host::WaveHeader header;
};

class OMWaveMixer {
public:
    // The OMWaveSound objects in existence; the first sets the mixer up, the
    // last tears it down.
    static void soundCreated();
    static void soundDeleted();
    // A deleted sound leaves the callback guards.
    static void forget(OMWaveSound* sound);

    static int32_t bufferSize();
    static int32_t bufferCount();
    static bool keepOpen();

    // Opens the device at the rate unless it is open at that rate already.
    static bool openAt(uint32_t rate);
    // Starting a sound (play; resume with the resume mark). False when an
    // event fired meanwhile deleted it.
    static bool start(OMWaveSound* sound, bool resumeMark);
    // Puts a sound paused before it played on the paused list.
    static void addPaused(OMWaveSound* sound);
    // False when the sound's stopped callback deleted it.
    static bool stopSound(OMWaveSound* sound);
    static int32_t pauseSound(OMWaveSound* sound);
    static int32_t resumeSound(OMWaveSound* sound);
    // Rewrites the queued buffers not yet played with the new volume.
    static void volumeChanged(OMWaveSound* sound);
    static void pump();

    static bool isActive(const OMWaveSound* sound);
    static bool anyActive();
    static bool anyActiveOrPaused();
    // Buffers reaped so far: how a waiting sound sees the device go on.
    static uint32_t reapedCount();

private:
    // The static controls of OMSound are carried out on the mixer's state.
    friend class OMSound;

    static void setUp();
    static void tearDown();
    static void hookPump();
    static host::WaveOutDevice& device();
    static void closeOpenDevice();
    static void resetMixer();

    static OMWaveQueueEntry& takeBlock(OMWaveSound* sound, OMWaveBuffer& buffer);
    static void render(OMWaveBuffer& buffer, uint8_t* out);
    static void feed();
    static void feedAtOnce(OMWaveSound* sound);
    static bool reapOldest();
    static void readAheadOne();
    static bool finish(OMWaveSound* sound);
    static void removeEverywhere(OMWaveSound* sound);
    static void dropContributions(OMWaveSound* sound, bool rewrite);
    static int32_t notDoneQueued();
    static void tellTimingListeners(int64_t milliseconds);
    static uint8_t* bufferMemory(int32_t index);
};
