/*
 * Answers each count as 0 or 1 from the wave-devices setting when that holds a known word, and
 * otherwise from the back-end's own count. Both functions ask settingPresence first, at every
 * call, so a back-end is not consulted while the setting decides.
 */
#include "host/audio/device_count.h"

#include "host/audio/wavedevice.h"
#include "host/audio/wavein.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

namespace host {

namespace {

struct Presence {
    bool out = false;
    bool in = false;
};

// The setting's answer; nothing when it is not given or not understood
// (reported, and the back-ends answer).
std::optional<Presence> settingPresence()
{
    const std::optional<std::string> setting = settings().get("wave-devices");
    if (!setting)
        return std::nullopt;
    // Lower-cases a copy, so "Out+In" matches too while the report below shows the text as it was
    // given.
    std::string value = *setting;
    for (char& c : value)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (value == "none")
        return Presence{};
    if (value == "out")
        return Presence{true, false};
    if (value == "in")
        return Presence{false, true};
    if (value == "out+in")
        return Presence{true, true};
    std::fprintf(stderr, "host setting wave-devices: not none, out, in or out+in: %s\n", setting->c_str());
    logEvent("settings-error", "wave-devices " + *setting);
    return std::nullopt;
}

} // namespace

uint32_t waveOutGetNumDevs()
{
    if (const std::optional<Presence> p = settingPresence())
        return p->out ? 1 : 0;
    const int count = waveOutDevice().deviceCount();
    // A negative count becomes 0; the cast alone would turn -1 into 4294967295 devices.
    return count > 0 ? uint32_t(count) : 0;
}

uint32_t waveInGetNumDevs()
{
    if (const std::optional<Presence> p = settingPresence())
        return p->in ? 1 : 0;
    WaveInDevice* device = waveInDevice();
    // Having no input device object counts as zero devices.
    const int count = device ? device->deviceCount() : 0;
    return count > 0 ? uint32_t(count) : 0;
}

} // namespace host
