/*
 * Calls go straight to inner with no state kept here, so a subclass overrides just the calls it
 * wants to watch and must still call inner itself, or the sound stops reaching the real device.
 */
#pragma once
// A wave output that passes everything on to the device chosen for the run;
// qmxtool's commands override what they watch.
#include "host/audio/wavedevice.h"

#include <memory>

namespace qmxtool {

class ForwardingWaveOutDevice : public host::WaveOutDevice {
public:
    // Must be set before another member is called, since none of them checks for null. The screens
    // fill it with the device that host::useWaveOutDevice hands back, and playbackScreen moves it
    // out again to reinstall it.
    std::unique_ptr<host::WaveOutDevice> inner;

    const char* name() const override { return inner->name(); }
    int deviceCount() override { return inner->deviceCount(); }
    bool open(uint32_t rate) override { return inner->open(rate); }
    void close() override { inner->close(); }
    bool isOpen() const override { return inner->isOpen(); }
    uint32_t rate() const override { return inner->rate(); }
    void write(host::WaveHeader& header) override { inner->write(header); }
    void reset() override { inner->reset(); }
    void pause() override { inner->pause(); }
    void restart() override { inner->restart(); }
    bool isPaused() const override { return inner->isPaused(); }
    void update() override { inner->update(); }
    void addSource(host::AudioSource& source) override { inner->addSource(source); }
    void removeSource(host::AudioSource& source) override { inner->removeSource(source); }
    std::optional<uint32_t> msUntilNextDone() override { return inner->msUntilNextDone(); }
    void lock() override { inner->lock(); }
    void unlock() override { inner->unlock(); }
};

} // namespace qmxtool
