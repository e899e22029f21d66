/*
 * Chooses the wave input back-end named by the host setting and holds it for the whole process.
 * The first waveInDevice call makes the device and remembers the outcome; useWaveInDevice swaps
 * the held device and hands the old one back to its caller.
 */
#include "host/audio/wavein.h"

#include <atomic>
#include <cctype>
#include <string>

#include "host/audio/pacedwavein.h"
#include "host/audio/sdl/sdlwaveindevice.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"

namespace host {

namespace {

struct Chosen {
    std::unique_ptr<WaveInDevice> device;
    // Kept apart from device because null is a valid outcome: a failed choice is remembered and
    // not tried again on the next call.
    bool chosen = false;
};

Chosen& chosen()
{
    static Chosen c;
    return c;
}

void logOnce(const std::string& text)
{
    static std::atomic<bool> logged{false};
    // exchange returns the previous value, so one caller gets through; file and sdl failures share
    // this flag.
    if (!logged.exchange(true))
        logEvent("audio-in", text);
}

} // namespace

std::unique_ptr<WaveInDevice> makeWaveInDevice()
{
    const std::optional<std::string> setting = settings().get("audio-in");
    std::string kind = setting.value_or(settings().display() == DisplayKind::Headless ? "null" : "sdl");
    // Tested before the lower-casing below, which would otherwise alter the case of the path.
    if (kind.rfind("file:", 0) == 0) {
        std::string error;
        std::unique_ptr<WaveInDevice> file = makeFileWaveInDevice(kind.substr(5), error);
        if (!file)
            logOnce("no wave input (" + error + ")");
        return file;
    }
    for (char& c : kind)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (kind == "null")
        return std::make_unique<PacedWaveInDevice>("null");
    std::string error;
    if (std::unique_ptr<SdlWaveInDevice> sdl = SdlWaveInDevice::create(error))
        return sdl;
    logOnce("no wave input (" + error + ")");
    return nullptr;
}

WaveInDevice* waveInDevice()
{
    Chosen& c = chosen();
    if (!c.chosen) {
        c.device = makeWaveInDevice();
        c.chosen = true;
    }
    return c.device.get();
}

std::unique_ptr<WaveInDevice> useWaveInDevice(std::unique_ptr<WaveInDevice> device)
{
    Chosen& c = chosen();
    std::unique_ptr<WaveInDevice> previous = std::move(c.device);
    c.chosen = device != nullptr;
    c.device = std::move(device);
    return previous;
}

} // namespace host
