/*
 * Runs recordings and wave files as numbered devices, each holding its PCM data, a format and a
 * mode. There is no thread or timer here: update moves a recording or playback on when a call asks
 * for it, and falls back to stop when the end is reached. Recording appends bytes from the shared
 * input to the device's data; playing converts that data to 8-bit mono and hands it to the shared
 * output in pieces. Stopping must come before a device's buffers are freed, since the output keeps
 * pointers to them.
 */
#include "host/audio/waveaudio.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "formats/pcmwave.h"
#include "host/audio/mixer.h"
#include "host/audio/pcmconvert.h"
#include "host/audio/wavedevice.h"
#include "host/audio/wavein.h"
#include "host/system/paths.h"
#include "host/system/safe_save.h"

namespace host {

namespace {

// Bytes of an output buffer of a playback: about a tenth of a second at
// 22050 Hz, so that the position moves in small steps.
constexpr size_t kPlayPiece = 2048;
// The rate a playback opens the output with when the output cannot play the
// file's own.
constexpr uint32_t kFallbackRate = 22050;

struct WaveAudio {
    bool newRecording = false;
    WaveFormatPcm format;
    // What the device holds, in its format.
    formats::PcmWave wave;
    uint32_t mode = MCI_MODE_STOP;
    // Byte count at which the recording stops, always a whole number of sample blocks.
    size_t recordEnd = 0;
    // A playback: the output's rate and its buffers, in order.
    uint32_t outRate = 0;
    // The buffers point into this vector, so it must not change size while any of them is queued.
    std::vector<uint8_t> out;
    // A deque because the output keeps the address of each header: emplace_back leaves earlier
    // elements where they are, and the atomic flags make a header impossible to move.
    std::deque<WaveHeader> buffers;
};

struct Devices {
    std::map<MCIDEVICEID, std::unique_ptr<WaveAudio>> open;
    // Numbering starts at 1 because the open calls set the id to 0 before they can fail.
    MCIDEVICEID next = 1;
};

Devices& devices()
{
    static Devices d;
    return d;
}

WaveAudio* find(MCIDEVICEID device)
{
    auto it = devices().open.find(device);
    return it == devices().open.end() ? nullptr : it->second.get();
}

MCIDEVICEID add(std::unique_ptr<WaveAudio> audio)
{
    const MCIDEVICEID id = devices().next++;
    devices().open[id] = std::move(audio);
    return id;
}

// The rate, bits and channels are held twice and must agree: format drives the capture and the
// time sums, wave drives playing and saving.
void setWave(WaveAudio& audio, const WaveFormatPcm& format)
{
    audio.format = format;
    audio.wave.rate = format.samplesPerSec;
    audio.wave.bits = format.bitsPerSample;
    audio.wave.channels = format.channels;
}

// Only the input and the mode change; the recorded bytes stay for playing or saving.
void endRecording(WaveAudio& audio)
{
    if (WaveInDevice* input = waveInDevice())
        input->stop();
    audio.mode = MCI_MODE_STOP;
}

void endPlayback(WaveAudio& audio)
{
    WaveOutDevice& output = waveOutDevice();
    // The output is closed first: closing marks the queued headers done, so they and their bytes
    // must still exist.
    output.close();
    audio.buffers.clear();
    audio.out.clear();
    audio.mode = MCI_MODE_STOP;
}

// Brings a recording or a playback up to the clock.
void update(WaveAudio& audio)
{
    if (audio.mode == MCI_MODE_RECORD) {
        WaveInDevice* input = waveInDevice();
        std::vector<uint8_t>& data = audio.wave.data;
        // Marks where the new bytes begin, so that the gain is applied once to each sample and not
        // again at every poll.
        const size_t before = data.size();
        if (input)
            input->take(data);
        // The input may hand over more than was asked for; the surplus is cut before the gain and
        // the end test.
        if (data.size() > audio.recordEnd)
            data.resize(audio.recordEnd);
        applyCaptureGain(data, before, audio.format.bitsPerSample);
        // Also ends when the input has gone or stopped by itself, otherwise the mode would stay at
        // record with nothing arriving.
        if (data.size() >= audio.recordEnd || !input || !input->isStarted())
            endRecording(audio);
    } else if (audio.mode == MCI_MODE_PLAY) {
        waveOutDevice().update();
        // Buffers play in order, so the last one being done means all are. Empty sound data makes
        // no buffers and ends at the first update.
        if (audio.buffers.empty() || audio.buffers.back().isDone())
            endPlayback(audio);
    }
}

// Adds the done buffers and the part played of the first unfinished one; those behind it have not
// begun. With two of 2048 bytes done and 500 of the third, the result is 4596.
uint32_t playedBytes(const WaveAudio& audio)
{
    uint64_t played = 0;
    for (const WaveHeader& header : audio.buffers) {
        if (header.isDone()) {
            played += header.length;
            continue;
        }
        played += header.played;
        break;
    }
    return uint32_t(played);
}

bool acceptedForRecording(const WaveFormatPcm& f)
{
    struct Pcm {
        uint32_t rate;
        uint16_t bits;
    };
    for (const Pcm& ok : {Pcm{22050, 8}, Pcm{11025, 16}, Pcm{11025, 8}}) {
        // The derived fields must match too: 16-bit at 11025 Hz needs a block of 2 and 22050 bytes
        // per second.
        if (f.channels == 1 && f.samplesPerSec == ok.rate && f.bitsPerSample == ok.bits &&
            f.blockAlign == ok.bits / 8 && f.avgBytesPerSec == ok.rate * f.blockAlign)
            return true;
    }
    return false;
}

std::vector<uint8_t> riffWave(const formats::PcmWave& wave)
{
    const uint32_t align = uint32_t(wave.bits / 8 * wave.channels);
    const uint32_t size = uint32_t(wave.data.size());
    std::vector<uint8_t> out;
    out.reserve(44 + wave.data.size());
    const auto text = [&](const char* four) { out.insert(out.end(), four, four + 4); };
    const auto u16 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    text("RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, so 1000 bytes of data give
    // 1036.
    u32(36 + size);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(uint32_t(wave.channels));
    u32(wave.rate);
    u32(wave.rate * align);
    u16(align);
    u16(uint32_t(wave.bits));
    text("data");
    u32(size);
    out.insert(out.end(), wave.data.begin(), wave.data.end());
    return out;
}

} // namespace

MCIERROR waveAudioOpenNew(MCIDEVICEID& device)
{
    device = 0;
    WaveInDevice* input = waveInDevice();
    if (!input || input->deviceCount() <= 0)
        return MCIERR_WAVE_INPUTSUNSUITABLE;
    auto audio = std::make_unique<WaveAudio>();
    audio->newRecording = true;
    setWave(*audio, WaveFormatPcm{});
    device = add(std::move(audio));
    return 0;
}

MCIERROR waveAudioOpenFile(const std::string& path, MCIDEVICEID& device)
{
    device = 0;
    std::FILE* file = openFile(path, "rb");
    if (!file)
        return MCIERR_FILE_NOT_FOUND;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    auto audio = std::make_unique<WaveAudio>();
    std::string error;
    if (!formats::readPcmWave(formats::ByteView{bytes.data(), bytes.size()}, audio->wave, error))
        return MCIERR_INVALID_FILE;
    // Derives the fields the file reader does not fill: 16-bit stereo at 22050 Hz gives a block of
    // 4 and 88200 bytes per second.
    const uint16_t align = uint16_t(audio->wave.bits / 8 * audio->wave.channels);
    audio->format = WaveFormatPcm{uint16_t(audio->wave.channels), audio->wave.rate, audio->wave.rate * align, align,
                                  uint16_t(audio->wave.bits)};
    device = add(std::move(audio));
    return 0;
}

MCIERROR waveAudioSetFormat(MCIDEVICEID device, const WaveFormatPcm& format)
{
    WaveAudio* audio = find(device);
    if (!audio)
        return MCIERR_INVALID_DEVICE_ID;
    // Once bytes are held the format is fixed, as they would be misread in another one.
    if (!audio->newRecording || audio->mode != MCI_MODE_STOP || !audio->wave.data.empty())
        return MCIERR_UNSUPPORTED_FUNCTION;
    if (!acceptedForRecording(format))
        return MCIERR_WAVE_SETINPUTUNSUITABLE;
    setWave(*audio, format);
    return 0;
}

MCIERROR waveAudioRecord(MCIDEVICEID device, uint32_t toMs)
{
    WaveAudio* audio = find(device);
    if (!audio)
        return MCIERR_INVALID_DEVICE_ID;
    if (!audio->newRecording)
        return MCIERR_UNSUPPORTED_FUNCTION;
    if (audio->mode == MCI_MODE_RECORD)
        endRecording(*audio);
    WaveInDevice* input = waveInDevice();
    const WaveInFormat format{audio->format.samplesPerSec, audio->format.bitsPerSample};
    // The input starts before the old data is cleared, so a failed start keeps the earlier
    // recording.
    if (!input || input->deviceCount() <= 0 || !input->start(format))
        return MCIERR_WAVE_INPUTSUNSUITABLE;
    audio->wave.data.clear();
    // The product needs 64 bits, and the remainder is dropped to end on a whole block. At 22050
    // bytes per second with a block of 2, 1500 ms gives 33075, cut to 33074.
    const uint64_t end = uint64_t(toMs) * audio->format.avgBytesPerSec / 1000;
    audio->recordEnd = size_t(end - end % audio->format.blockAlign);
    audio->mode = MCI_MODE_RECORD;
    update(*audio);
    return 0;
}

MCIERROR waveAudioMode(MCIDEVICEID device, uint32_t& mode)
{
    WaveAudio* audio = find(device);
    if (!audio)
        return MCIERR_INVALID_DEVICE_ID;
    update(*audio);
    mode = audio->mode;
    return 0;
}

MCIERROR waveAudioPosition(MCIDEVICEID device, uint32_t& ms)
{
    WaveAudio* audio = find(device);
    if (!audio)
        return MCIERR_INVALID_DEVICE_ID;
    update(*audio);
    // The output is 8-bit mono, so its rate is also its bytes per second: 4596 bytes at 22050 Hz
    // are 208 ms.
    if (audio->mode == MCI_MODE_PLAY)
        ms = uint32_t(uint64_t(playedBytes(*audio)) * 1000 / audio->outRate);
    else if (audio->mode == MCI_MODE_RECORD || audio->newRecording)
        ms = uint32_t(uint64_t(audio->wave.data.size()) * 1000 / audio->format.avgBytesPerSec);
    else
        ms = 0;
    return 0;
}

MCIERROR waveAudioSave(MCIDEVICEID device, const std::string& path)
{
    WaveAudio* audio = find(device);
    if (!audio)
        return MCIERR_INVALID_DEVICE_ID;
    if (audio->mode == MCI_MODE_RECORD) {
        // Takes in what the input has ready before it is stopped, so the end of the recording is
        // included.
        update(*audio);
        endRecording(*audio);
    }
    // A recording is the players' data: saved whole or not at all.
    const std::vector<uint8_t> bytes = riffWave(audio->wave);
    return safeSave(path, bytes.data(), bytes.size()) ? 0 : MCIERR_FILE_NOT_SAVED;
}

MCIERROR waveAudioSeekToStart(MCIDEVICEID device)
{
    WaveAudio* audio = find(device);
    if (!audio)
        return MCIERR_INVALID_DEVICE_ID;
    // No position is stored and play begins at the first byte, so stopping is all the rewinding
    // needed.
    return waveAudioStop(device);
}

MCIERROR waveAudioPlay(MCIDEVICEID device)
{
    WaveAudio* audio = find(device);
    if (!audio)
        return MCIERR_INVALID_DEVICE_ID;
    if (audio->mode == MCI_MODE_PLAY)
        return 0;
    if (audio->mode == MCI_MODE_RECORD)
        endRecording(*audio);
    WaveOutDevice& output = waveOutDevice();
    // Opening an open output would close it first and end the sounds of whoever is using it.
    if (output.isOpen())
        return MCIERR_WAVE_OUTPUTSINUSE;
    const uint32_t rate = audio->wave.rate >= WaveOutDevice::kMinRate && audio->wave.rate <= WaveOutDevice::kMaxRate
                              ? audio->wave.rate
                              : kFallbackRate;
    if (output.deviceCount() <= 0 || !output.open(rate))
        return MCIERR_WAVE_OUTPUTSUNSUITABLE;
    audio->outRate = rate;
    audio->out = convertPcm(audio->wave, 8, rate);
    audio->buffers.clear();
    for (size_t at = 0; at < audio->out.size(); at += kPlayPiece) {
        WaveHeader& header = audio->buffers.emplace_back();
        header.data = audio->out.data() + at;
        // The last piece takes what is left: 5000 bytes become 2048, 2048 and 904.
        header.length = uint32_t(std::min(kPlayPiece, audio->out.size() - at));
        header.prepare();
    }
    audio->mode = MCI_MODE_PLAY;
    // Everything is queued at once, so playing needs no further feeding.
    for (WaveHeader& header : audio->buffers)
        output.write(header);
    return 0;
}

MCIERROR waveAudioStop(MCIDEVICEID device)
{
    WaveAudio* audio = find(device);
    if (!audio)
        return MCIERR_INVALID_DEVICE_ID;
    if (audio->mode == MCI_MODE_RECORD) {
        update(*audio);
        endRecording(*audio);
    } else if (audio->mode == MCI_MODE_PLAY) {
        endPlayback(*audio);
    }
    return 0;
}

MCIERROR waveAudioClose(MCIDEVICEID device)
{
    if (!find(device))
        return MCIERR_INVALID_DEVICE_ID;
    // Erasing frees the headers and sound bytes, so the output must have let go of them by then.
    waveAudioStop(device);
    devices().open.erase(device);
    return 0;
}

} // namespace host
