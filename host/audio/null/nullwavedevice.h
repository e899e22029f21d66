#pragma once
// The null wave device: plays nothing, and marks buffers done at the sample
// rate as the host clock moves (on the virtual clock, as the program waits).
#include <deque>
#include <vector>

#include "host/audio/wavedevice.h"

namespace host {

class NullWaveOutDevice : public WaveOutDevice {
public:
    const char* name() const override { return "null"; }
    // A device that plays nowhere still counts as one.
    int deviceCount() override { return 1; }

    bool open(uint32_t rate) override;
    void close() override;
    bool isOpen() const override { return open_; }
    uint32_t rate() const override { return rate_; }

    void write(WaveHeader& header) override;
    void reset() override;
    void pause() override;
    void restart() override;
    bool isPaused() const override { return paused_; }

    // Also pulls the second sources for the time gone by.
    void update() override;
    std::optional<uint32_t> msUntilNextDone() override;

    void addSource(AudioSource& source) override;
    void removeSource(AudioSource& source) override;

private:
    struct Source {
        AudioSource* source;
        // Host clock time up to which it has been pulled.
        uint32_t last;
        // Time not yet turned into whole frames, in frame-milliseconds.
        uint64_t credit;
    };
    void pullSources();

    std::vector<Source> sources_;
    std::vector<int16_t> scratch_;
    std::deque<WaveHeader*> queue_;
    bool open_ = false;
    bool paused_ = false;
    uint32_t rate_ = 0;
    // Host clock time up to which playing has been counted.
    uint32_t last_ = 0;
    // Playing time not yet turned into whole bytes, in byte-milliseconds.
    uint64_t credit_ = 0;
};

} // namespace host
