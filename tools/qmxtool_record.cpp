// qmxtool record FOLDER BOOK PAGE and qmxtool playback FOLDER BOOK PAGE: the
// voice recording of a page (BOOK below 0: GP.WAV) in the players' folder
// FOLDER, recorded from the wave input or played through the wave output as
// the activities do it, with the library's mixer shut down around the call.
// Input comes from the headless timeline: a click or a key ends either one.
// record prints "recorded MS" with the length of the saved file, playback
// "played MS" with what was heard; each text the library shows is printed
// as "error TEXT".
#include "tools/qmxtool.h"
#include "tools/qmxtool_device.h"

#include "wrecord.h"
#include "wsndfile.h"

#include "formats/pcmwave.h"
#include "host/audio/wavedevice.h"
#include "host/system/paths.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qmxtool {

namespace {

bool pageNumber(const std::string& text, int16_t& value)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || n < -32768 || n > 32767)
        return false;
    value = int16_t(n);
    return true;
}

// BOOK and PAGE; false (reported) when they are not numbers.
bool bookAndPage(const std::vector<std::string>& args, int16_t& book, int16_t& page)
{
    if (pageNumber(args[2], book) && pageNumber(args[3], page))
        return true;
    std::fprintf(stderr, "qmxtool: BOOK and PAGE are numbers\n");
    return false;
}

// The milliseconds a wave file holds; nothing when it cannot be read.
std::optional<uint32_t> fileMs(const std::string& name)
{
    std::FILE* file = host::openFile(name, "rb");
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    formats::PcmWave wave;
    std::string error;
    if (!formats::readPcmWave(formats::ByteView{bytes.data(), bytes.size()}, wave, error))
        return std::nullopt;
    const uint64_t perSecond = uint64_t(wave.rate) * uint64_t(wave.bits / 8 * wave.channels);
    return uint32_t(uint64_t(wave.data.size()) * 1000 / perSecond);
}

// Passes the device's work on, counting the bytes heard before each close.
class CountingDevice : public ForwardingWaveOutDevice {
public:
    std::vector<host::WaveHeader*> written;
    uint64_t heardMs = 0;

    void close() override
    {
        inner->update();
        uint64_t bytes = 0;
        for (const host::WaveHeader* header : written)
            bytes += header->played;
        if (inner->rate() > 0)
            heardMs += bytes * 1000 / inner->rate();
        written.clear();
        inner->close();
    }
    void write(host::WaveHeader& header) override
    {
        written.push_back(&header);
        inner->write(header);
    }
};

} // namespace

int recordScreen(const std::vector<std::string>& args)
{
    int16_t book = 0, page = 0;
    if (!bookAndPage(args, book, page))
        return kUsageError;
    printErrorsAsOutput();
    smEnd();
    RecordToFile(book, page);
    SetVolume(0);
    smInit();
    const std::optional<uint32_t> ms = fileMs(gSoundInputFName);
    if (ms)
        std::printf("recorded %u\n", unsigned(*ms));
    std::fflush(stdout);
    return ms ? 0 : 1;
}

int playbackScreen(const std::vector<std::string>& args)
{
    int16_t book = 0, page = 0;
    if (!bookAndPage(args, book, page))
        return kUsageError;
    printErrorsAsOutput();
    smEnd();
    host::waveOutDevice();
    auto counting = std::make_unique<CountingDevice>();
    CountingDevice* device = counting.get();
    device->inner = host::useWaveOutDevice(std::move(counting));
    setupRecording(book, page);
    const bool there = host::fileExists(gSoundInputFName);
    PlayFromFile(book, page);
    const uint64_t heard = device->heardMs;
    host::useWaveOutDevice(std::move(device->inner));
    smInit();
    if (there)
        std::printf("played %u\n", unsigned(heard));
    std::fflush(stdout);
    return there ? 0 : 1;
}

} // namespace qmxtool
