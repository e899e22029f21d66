// qmxtool sound DATA [--music NUMBER] [--effect NUMBER] [--out FILE]: plays
// a music and an effect resource through the library's mixer as the
// programs do, printing "rate RATE" when the device opens and "buffer
// LENGTH" for each buffer the mixer writes; --out keeps those buffers, in
// order, as an 8-bit mono WAVE file at the device's rate.
#include "tools/qmxtool.h"
#include "tools/qmxtool_device.h"

#include "lipsutil.h"
#include "wsndfile.h"

#include "host/audio/wavedevice.h"
#include "host/system/clock.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/sound_writer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qmxtool {

namespace {

// Passes the device's work on to the device chosen for the run, telling
// what the mixer opens and writes.
class RecordingDevice : public ForwardingWaveOutDevice {
public:
    std::vector<uint8_t> heard;
    uint32_t openRate = 0;
    size_t written = 0;

    bool open(uint32_t rate) override
    {
        const bool opened = inner->open(rate);
        if (opened) {
            openRate = rate;
            std::printf("rate %u\n", unsigned(rate));
        }
        return opened;
    }
    void write(host::WaveHeader& header) override
    {
        std::printf("buffer %u\n", unsigned(header.length));
        heard.insert(heard.end(), header.data, header.data + header.length);
        ++written;
        inner->write(header);
    }
};

int fail(const std::string& why)
{
    std::fprintf(stderr, "qmxtool: %s\n", why.c_str());
    return kUsageError;
}

bool soundNumber(const std::string& text, int16_t& value)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || n < 0 || n > 32767)
        return false;
    value = int16_t(n);
    return true;
}

} // namespace

int soundScreen(const std::vector<std::string>& args)
{
    int16_t music = 0, effect = 0;
    bool hasMusic = false, hasEffect = false;
    std::string out;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return fail(args[i] + " needs a value");
        const std::string& value = args[i + 1];
        if (args[i] == "--music" && soundNumber(value, music))
            hasMusic = true;
        else if (args[i] == "--effect" && soundNumber(value, effect))
            hasEffect = true;
        else if (args[i] == "--out")
            out = value;
        else
            return fail(args[i] + " " + value + ": expected --music NUMBER, --effect NUMBER or --out FILE");
    }

    host::waveOutDevice();
    auto recording = std::make_unique<RecordingDevice>();
    RecordingDevice* device = recording.get();
    device->inner = host::useWaveOutDevice(std::move(recording));

    gSoundFlag = 1;
    if (hasMusic) {
        QMXMusicLoad(music);
        QMXMusicStart(music);
    }
    if (hasEffect)
        smPlaySFX(effect, 0, 0);
    // The device plays each buffer at its rate on the clock; the wait lets
    // virtual time move while nothing has finished.
    while (sndIsThisPlaying(0) || sndIsThisPlaying(1)) {
        const size_t before = device->written;
        sndDoTimeSlice();
        if (device->written == before)
            host::clock().wait(1);
    }
    if (hasMusic)
        QMXMusicFree();
    std::fflush(stdout);
    if (!out.empty() && !tools::writeFileBytes(out, tools::writeWave(device->heard, device->openRate)))
        return fail(out + ": cannot be written");
    return 0;
}

} // namespace qmxtool
