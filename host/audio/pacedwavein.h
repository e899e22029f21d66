#pragma once
// A wave input paced by the host clock: from the start of a capture it gives
// as many samples as the time gone by holds at the capture's rate (under the
// virtual clock, as the program waits). The samples are those of a wave,
// converted to the capture's format, followed by silence; with no wave, only
// silence.
#include <optional>

#include "formats/pcmwave.h"
#include "host/audio/wavein.h"

namespace host {

class PacedWaveInDevice : public WaveInDevice {
public:
    explicit PacedWaveInDevice(const char* name, std::optional<formats::PcmWave> wave = std::nullopt);

    const char* name() const override { return name_; }
    int deviceCount() override { return 1; }
    bool start(const WaveInFormat& format) override;
    void stop() override { started_ = false; }
    bool isStarted() const override { return started_; }
    void take(std::vector<uint8_t>& out) override;

private:
    const char* name_;
    std::optional<formats::PcmWave> wave_;
    WaveInFormat format_;
    // The wave in the capture's format.
    std::vector<uint8_t> samples_;
    bool started_ = false;
    uint32_t startedAt_ = 0;
    // Samples given since the start.
    uint64_t given_ = 0;
};

// The file source: the WAVE file at a host path; null when it cannot be read
// as 8 or 16-bit PCM (the reason in error).
std::unique_ptr<WaveInDevice> makeFileWaveInDevice(const std::string& hostPath, std::string& error);

} // namespace host
