/*
 * Turns texts into 8-bit samples at 11025 Hz, either by running espeak-ng or as tones. start() has
 * to come first: it chooses between the two and stores the version that goes into each cache name.
 * speak() then loads the texts already cached, has worker threads make the others with speakOne()
 * and keep(), and gathers the samples in spoken_, where samples() looks them up. Unless start()
 * has chosen espeak-ng, speak() does nothing and samples() gives a tone.
 */
#include "tools/lib/media_speech.h"

#include "host/system/child_process.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/media_tone.h"
#include "tools/lib/pcm_wave.h"
#include "tools/lib/sha256.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace tools {

namespace {

const char* const kVoice = "en-us";
const char* const kSpeed = "150";
constexpr uint32_t kEspeakRate = 22050;

// "eSpeak NG text-to-speech: 1.51  Data at: ..." gives "1.51": the data
// folder differs between machines, the voice does not.
std::string versionOf(const std::string& output)
{
    const std::string line = output.substr(0, output.find('\n'));
    const std::string marker = "text-to-speech:";
    const size_t at = line.find(marker);
    std::istringstream words(at == std::string::npos ? line : line.substr(at + marker.size()));
    std::string version;
    words >> version;
    return version;
}

// A cache file in a different format counts as not cached: speak() makes the text again and keep()
// writes over the file.
bool readDemoSamples(const std::vector<uint8_t>& file, std::vector<uint8_t>& samples)
{
    PcmWave wave;
    std::string error;
    if (!readPcmWave(file, wave, error) || wave.rate != kDemoSoundRate || wave.bits != 8 || wave.channels != 1)
        return false;
    samples = wave.data;
    return true;
}

} // namespace

bool speechModeOf(const std::string& name, SpeechMode& mode)
{
    if (name == "tone")
        mode = SpeechMode::Tone;
    else if (name == "espeak")
        mode = SpeechMode::Espeak;
    else if (name == "auto")
        mode = SpeechMode::Auto;
    else
        return false;
    return true;
}

std::vector<uint8_t> halveSpeech(const std::vector<int16_t>& s)
{
    const int64_t n = int64_t(s.size());
    auto at = [&](int64_t i) { return i >= 0 && i < n ? int64_t(s[size_t(i)]) : 0; };
    // An odd count keeps its last sample: 3 samples give 2, the second made from s[1], s[2] and a
    // missing neighbour.
    std::vector<uint8_t> out(size_t((n + 1) / 2));
    for (int64_t i = 0; i < int64_t(out.size()); ++i) {
        // (a + 2b + c) / 4 on the 16-bit scale, then / 256 to 8 bits: one
        // rounding, half up.
        const int64_t sum = at(2 * i - 1) + 2 * at(2 * i) + at(2 * i + 1);
        // 512 is half of the divisor 4 * 256 = 1024. Integer division cuts toward zero, so
        // negative values take the second form to round down: a sum of -1024 gives v = -512, then
        // -(1535 / 1024) = -1, and 127 with the offset. A sum of -512 gives 0, and so 128.
        int64_t v = sum + 512;
        v = (v >= 0 ? v / 1024 : -((-v + 1023) / 1024)) + 128;
        // The clamp matters at the top: four times 32767 is 131068, which rounds to 128 and makes
        // 256, and that would wrap to 0 in a byte.
        out[size_t(i)] = uint8_t(std::clamp<int64_t>(v, 0, 255));
    }
    return out;
}

std::string speechCacheKey(const std::string& text, const std::string& version)
{
    // The text comes last, so line breaks in it cannot be taken for the end of another field. The
    // filter is not part of the key: a change to halveSpeech() needs a change here too, or samples
    // made the old way stay in use.
    return sha256Hex(std::string("espeak-ng\n") + kVoice + "\n" + kSpeed + "\n" + version + "\n" + text);
}

bool SpeechMaker::start(std::string& error)
{
    espeak_ = false;
    if (settings_.mode == SpeechMode::Tone)
        return true;
    std::string output;
    const int code = host::runChildProcess({settings_.program, "--version"}, &output);
    // The version must be readable as well, since it is part of the cache key.
    if (code == 0 && !versionOf(output).empty()) {
        espeak_ = true;
        version_ = versionOf(output);
        return true;
    }
    if (settings_.mode == SpeechMode::Auto) {
        note_ = settings_.program + " does not run; speech is made of tones";
        return true;
    }
    error = settings_.program + " --version does not run";
    return false;
}

std::string SpeechMaker::cachePath(const std::string& text) const
{
    return settings_.cacheFolder + "/" + speechCacheKey(text, version_) + ".wav";
}

bool SpeechMaker::speakOne(const std::string& text, std::vector<uint8_t>& samples, std::string& error) const
{
    const std::optional<std::string> file = host::makePrivateFile("", ".wav");
    if (!file) {
        error = "no temporary file can be made";
        return false;
    }
    // "--" ends the options: a text that starts with '-' is still the text.
    const int code =
        host::runChildProcess({settings_.program, "-v", kVoice, "-s", kSpeed, "-w", *file, "--", text});
    std::vector<uint8_t> bytes;
    // Read and removed before anything is checked, so that the failures below leave no file
    // behind.
    const bool read = readFileBytes(*file, bytes);
    std::remove(file->c_str());
    if (code != 0 || !read) {
        error = settings_.program + (code < 0 ? " could not be run" : " ended with " + std::to_string(code));
        return false;
    }
    PcmWave wave;
    if (!readPcmWave(bytes, wave, error))
        return false;
    // halveSpeech() only halves the rate, so input at a different rate would come out with the
    // wrong pitch and length.
    if (wave.rate != kEspeakRate || wave.bits != 16 || wave.channels != 1) {
        error = settings_.program + " gave " + std::to_string(wave.rate) + " Hz " + std::to_string(wave.bits) +
                "-bit, not 22050 Hz 16-bit mono";
        return false;
    }
    std::vector<int16_t> s(wave.data.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(wave.data[2 * i] | wave.data[2 * i + 1] << 8);
    samples = halveSpeech(s);
    return true;
}

bool SpeechMaker::speak(const std::vector<std::string>& texts, std::string& failedText, std::string& error,
                        const std::function<void(const std::string&)>& note,
                        const std::function<void(size_t made, size_t total)>& progress)
{
    if (!espeak_)
        return true;
    std::vector<std::string> missing;
    for (const std::string& text : texts) {
        // A text listed twice is made once, which also keeps two workers from writing the same
        // cache entry.
        if (spoken_.count(text) || std::find(missing.begin(), missing.end(), text) != missing.end())
            continue;
        std::vector<uint8_t> file;
        std::vector<uint8_t> samples;
        if (readFileBytes(cachePath(text), file) && readDemoSamples(file, samples))
            spoken_[text] = std::move(samples);
        else
            missing.push_back(text);
    }
    if (missing.empty())
        return true;
    if (note)
        note(settings_.program + " makes " + std::to_string(missing.size()) +
             (missing.size() == 1 ? " speech line" : " speech lines") + ", which takes a while; they are kept in " +
             settings_.cacheFolder + " for the next install");
    std::error_code ec;
    std::filesystem::create_directories(settings_.cacheFolder, ec);

    // Workers take the texts in turn; the first failure, in the texts'
    // order, is the one reported. Each line goes into the cache as it is
    // made, so that a run ended meanwhile keeps what it made.
    std::vector<std::vector<uint8_t>> results(missing.size());
    std::vector<std::string> errors(missing.size());
    // Not vector<bool>, whose elements share bytes that several workers would then write at once.
    std::vector<char> done(missing.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex told;
    size_t made = 0;
    if (progress)
        progress(0, missing.size());
    auto work = [&] {
        // next++ hands each index to one worker. After a failure no new text is begun, but those
        // under way finish, and what they make is still cached.
        for (size_t i; !failed && (i = next++) < missing.size();) {
            done[i] = speakOne(missing[i], results[i], errors[i]) ? 1 : 0;
            if (!done[i]) {
                failed = true;
                continue;
            }
            keep(missing[i], results[i]);
            // The lock guards made and keeps the calls of progress, which come from the worker
            // threads, one at a time and in rising order.
            const std::lock_guard<std::mutex> hold(told);
            if (progress && !failed)
                progress(++made, missing.size());
        }
    };
    std::vector<std::thread> workers;
    const size_t jobs = size_t(std::clamp(settings_.jobs, 1, 16));
    for (size_t j = 0; j < std::min(jobs, missing.size()); ++j)
        workers.emplace_back(work);
    for (std::thread& t : workers)
        t.join();
    // A worker that finds no text left has still raised next, past the end, so the count is
    // capped.
    runs_ += int(std::min(next.load(), missing.size()));
    for (size_t i = 0; i < missing.size(); ++i) {
        if (!errors[i].empty()) {
            failedText = missing[i];
            error = errors[i];
            return false;
        }
        if (done[i])
            spoken_[missing[i]] = std::move(results[i]);
    }
    return true;
}

void SpeechMaker::keep(const std::string& text, const std::vector<uint8_t>& samples) const
{
    // Written beside its place and renamed, so a cache entry is whole.
    const std::vector<uint8_t> wave = demoWave(samples);
    // Failures are let pass, as the cost is only that the text is spoken again in a later run.
    // After a rename that worked, the remove finds nothing; after one that did not, it clears the
    // temporary file away.
    if (const std::optional<std::string> temp = host::makePrivateFile(settings_.cacheFolder, ".part")) {
        std::error_code ec;
        if (writeFileBytes(*temp, wave))
            std::filesystem::rename(*temp, cachePath(text), ec);
        std::filesystem::remove(*temp, ec);
    }
}

std::vector<uint8_t> SpeechMaker::samples(const std::string& text, int id) const
{
    if (espeak_) {
        const auto it = spoken_.find(text);
        if (it != spoken_.end())
            return it->second;
    }
    return toneSamples(id, speechToneMs(text));
}

} // namespace tools
