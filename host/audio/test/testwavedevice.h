#pragma once
// The test wave device: buffers are done only when the test completes them.
// A test sees what was written (the bytes as they were at the write), what
// is queued now (the live bytes, which the engine may still rewrite) and
// what was heard (the bytes of each buffer as they were when it completed).
#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "host/audio/wavedevice.h"

namespace host {

class TestWaveOutDevice : public WaveOutDevice {
public:
    struct Write {
        WaveHeader* header;
        std::vector<uint8_t> bytes;
    };

    const char* name() const override { return "test"; }
    int deviceCount() override { return deviceCount_; }

    bool open(uint32_t rate) override;
    void close() override;
    bool isOpen() const override { return open_; }
    uint32_t rate() const override { return rate_; }

    void write(WaveHeader& header) override;
    void reset() override;
    void pause() override;
    void restart() override;
    bool isPaused() const override { return paused_; }

    void addSource(AudioSource& source) override;
    void removeSource(AudioSource& source) override;

    // The test's side.
    // With 0 devices every open fails.
    void setDeviceCount(int count) { deviceCount_ = count; }
    void refuseRate(uint32_t rate) { refused_.insert(rate); }
    // Plays the oldest n queued buffers to their end; a paused or closed
    // device plays nothing. Returns how many completed.
    size_t complete(size_t n = 1);
    size_t completeAll() { return complete(queue_.size()); }

    size_t queuedCount() const { return queue_.size(); }
    WaveHeader* queued(size_t i) const { return i < queue_.size() ? queue_[i] : nullptr; }
    std::vector<uint8_t> queuedBytes(size_t i) const;
    const std::vector<Write>& writes() const { return writes_; }
    const std::vector<uint8_t>& played() const { return played_; }
    // Pulls frames from every second source and keeps their mix (stereo,
    // clipped) in sourcePlayed.
    void renderSources(size_t frames);
    size_t sourceCount() const { return sources_.size(); }
    const std::vector<int16_t>& sourcePlayed() const { return sourcePlayed_; }
    // "open 22050", "open 7 refused", "close", "reset", "pause", "restart",
    // "add source", "remove source".
    const std::vector<std::string>& operations() const { return operations_; }
    void clearRecords();

private:
    std::deque<WaveHeader*> queue_;
    std::vector<Write> writes_;
    std::vector<uint8_t> played_;
    std::vector<std::string> operations_;
    std::set<uint32_t> refused_;
    std::vector<AudioSource*> sources_;
    std::vector<int16_t> sourcePlayed_;
    int deviceCount_ = 1;
    bool open_ = false;
    bool paused_ = false;
    uint32_t rate_ = 0;
};

} // namespace host
