#pragma once
// The wave output device, as the programs used Windows' wave-out: opened for
// 8-bit unsigned mono PCM at a sample rate, fed with buffers that play in the
// order they were written, each with a done flag that the program polls (the
// device never calls into the program). Reset, pause, restart and close act
// on the whole queue. Buffer memory and sizes are the caller's; the device
// reads a buffer's bytes when it plays them, so the caller may rewrite a
// queued buffer that is not done, holding the device lock while it does.
//
// Host setting read here:
//   audio   sdl | null   (default sdl; null when the display is headless and
//                         the setting is not given)
// sdl plays through SDL2 audio (falling back to null, logged once in the host
// event log as "audio", when no sound output can be had); null plays nothing
// and marks buffers done at the sample rate on the host clock, so headless
// runs keep the same timing, virtual clock included.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/audio/audiosource.h"

namespace host {

// A buffer's record, kept by the caller for as long as the buffer is queued.
struct WaveHeader {
    static constexpr uint32_t kDone = 0x01;
    static constexpr uint32_t kPrepared = 0x02;
    static constexpr uint32_t kInQueue = 0x10;

    uint8_t* data = nullptr;
    uint32_t length = 0;
    // Set by the device's own thread where it has one, hence atomic.
    std::atomic<uint32_t> flags{0};
    // The device's: bytes of this buffer handed on so far.
    uint32_t played = 0;

    bool isDone() const { return (flags.load(std::memory_order_acquire) & kDone) != 0; }
    bool isFree() const { return flags.load(std::memory_order_acquire) == 0; }
    void prepare() { flags.fetch_or(kPrepared, std::memory_order_acq_rel); }
    void unprepare() { flags.fetch_and(~kPrepared, std::memory_order_acq_rel); }
    void clearFlags() { flags.store(0, std::memory_order_release); }
    // The device's: queued (done cleared), and done (out of the queue).
    void markQueued() { flags.store((flags.load() & ~kDone) | kInQueue); }
    void markDone() { flags.store((flags.load() & ~kInQueue) | kDone); }
};

class WaveOutDevice {
public:
    // Rates any back-end opens; others are refused.
    static constexpr uint32_t kMinRate = 1000;
    static constexpr uint32_t kMaxRate = 192000;

    virtual ~WaveOutDevice() = default;

    // "sdl", "null" or "test".
    virtual const char* name() const = 0;
    // How many wave output devices the system has.
    virtual int deviceCount() = 0;

    // Opens for 8-bit unsigned mono PCM at the rate (an open device is
    // closed first). False, and closed, when it cannot play at that rate.
    // A newly opened device is not paused.
    virtual bool open(uint32_t rate) = 0;
    // Resets, then closes.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual uint32_t rate() const = 0;

    // Queues a prepared buffer after those already queued: clears its done
    // flag and sets in-queue. A buffer written to a closed device comes back
    // done at once, unplayed, so no caller waits on it for ever.
    virtual void write(WaveHeader& header) = 0;
    // Stops playing and marks every queued buffer done; the queue empties.
    // A paused device stays paused.
    virtual void reset() = 0;
    virtual void pause() = 0;
    virtual void restart() = 0;
    virtual bool isPaused() const = 0;

    // Brings the done flags up to date. Back-ends that play on a thread of
    // their own keep them current anyway; the null device counts the time
    // gone by on the host clock here.
    virtual void update() {}

    // Second sources, mixed with the wave buffers whether or not the wave
    // output is open. After removeSource the device no longer calls it.
    virtual void addSource(AudioSource& source) = 0;
    virtual void removeSource(AudioSource& source) = 0;
    // Milliseconds until the first queued buffer is done, at the rate it
    // plays; nothing when none is playing. A waiting program wakes then to
    // feed the device.
    virtual std::optional<uint32_t> msUntilNextDone() { return std::nullopt; }

    // The lock under which the caller rewrites queued buffers.
    virtual void lock() {}
    virtual void unlock() {}

    class Lock {
    public:
        explicit Lock(WaveOutDevice& device) : device_(device) { device_.lock(); }
        ~Lock() { device_.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    private:
        WaveOutDevice& device_;
    };
};

// The device chosen from the host settings at its first use.
WaveOutDevice& waveOutDevice();
// Whether a device has been chosen (closing needs none made for it).
bool waveOutDeviceChosen();
// Replaces the chosen device (tests); null chooses again from the settings
// at the next use. Returns the previous one.
std::unique_ptr<WaveOutDevice> useWaveOutDevice(std::unique_ptr<WaveOutDevice> device);
// The back-end the settings name: an SDL2 device, or the null device when
// the settings ask for it or SDL2 has no sound output (logged).
std::unique_ptr<WaveOutDevice> makeWaveOutDevice();
// The chosen device's msUntilNextDone; nothing when none has been chosen.
std::optional<uint32_t> msUntilWaveDone();

} // namespace host
