/*
 * Holds the one wave output that the program shares and decides which back-end it is. The first
 * call of waveOutDevice makes it from the settings; the other queries only look, so asking about a
 * device never creates one.
 */
#include "host/audio/wavedevice.h"

#include <atomic>
#include <cctype>
#include <string>

#include "host/audio/null/nullwavedevice.h"
#include "host/audio/sdl/sdlwavedevice.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"

namespace host {

namespace {

// Leaked on purpose: the audio thread may still look at it during exit.
std::unique_ptr<WaveOutDevice>& chosenDevice()
{
    static std::unique_ptr<WaveOutDevice>& chosen = *new std::unique_ptr<WaveOutDevice>();
    return chosen;
}

bool wantsNullDevice()
{
    const std::optional<std::string> audio = settings().get("audio");
    // A setting that is given wins over the display: any value but "null", in any letter case,
    // tries SDL even when headless.
    if (audio) {
        std::string value = *audio;
        for (char& c : value)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return value == "null";
    }
    return settings().display() == DisplayKind::Headless;
}

} // namespace

std::unique_ptr<WaveOutDevice> makeWaveOutDevice()
{
    if (wantsNullDevice())
        return std::make_unique<NullWaveOutDevice>();
    std::string error;
    if (std::unique_ptr<SdlWaveOutDevice> sdl = SdlWaveOutDevice::create(error))
        return sdl;
    static std::atomic<bool> logged{false};
    // The exchange returns the old value, so only the first failure logs, even with several
    // threads.
    if (!logged.exchange(true))
        logEvent("audio", "no sound output (" + error + "): sounds play on the null device");
    return std::make_unique<NullWaveOutDevice>();
}

WaveOutDevice& waveOutDevice()
{
    std::unique_ptr<WaveOutDevice>& chosen = chosenDevice();
    if (!chosen)
        chosen = makeWaveOutDevice();
    return *chosen;
}

std::optional<uint32_t> msUntilWaveDone()
{
    std::unique_ptr<WaveOutDevice>& chosen = chosenDevice();
    return chosen ? chosen->msUntilNextDone() : std::nullopt;
}

bool waveOutDeviceChosen()
{
    return chosenDevice() != nullptr;
}

std::unique_ptr<WaveOutDevice> useWaveOutDevice(std::unique_ptr<WaveOutDevice> device)
{
    // References from waveOutDevice still point to the previous device, which lives only as long
    // as the caller keeps the returned pointer.
    std::unique_ptr<WaveOutDevice> previous = std::move(chosenDevice());
    chosenDevice() = std::move(device);
    return previous;
}

} // namespace host
