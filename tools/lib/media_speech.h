#pragma once
// Speech for the demo install. With espeak-ng: run as a process from an
// argument vector, never through a shell ("espeak-ng -v en-us -s 150 -w
// FILE -- TEXT", the text one argument), its output read only from a
// private temporary file that is removed afterwards; its 22050 Hz 16-bit
// mono samples halved with the fixed filter
//   out[i] = (s[2i-1] + 2 s[2i] + s[2i+1]) / 4   (missing neighbours 0)
// and rounded to 8-bit unsigned at 11025 Hz. Each result is kept in a cache
// folder under the name of the SHA-256 of the voice, the speed, espeak-ng's
// version and the text, so a text is spoken once. Without espeak-ng: a tone
// of the length espeak-ng would give.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tools {

enum class SpeechMode { Tone, Espeak, Auto };

// "tone", "espeak" or "auto"; false for anything else.
bool speechModeOf(const std::string& name, SpeechMode& mode);

// The filter: 16-bit samples at 22050 Hz to 8-bit unsigned at 11025 Hz,
// (n + 1) / 2 of them.
std::vector<uint8_t> halveSpeech(const std::vector<int16_t>& samples);

// The cache's name for a text spoken by this version.
std::string speechCacheKey(const std::string& text, const std::string& version);

struct SpeechSettings {
    SpeechMode mode = SpeechMode::Tone;
    std::string program = "espeak-ng";
    std::string cacheFolder;
    int jobs = 4;
};

class SpeechMaker {
public:
    explicit SpeechMaker(SpeechSettings settings) : settings_(std::move(settings)) {}

    // Finds out what speaks: under espeak, false with the reason when
    // espeak-ng --version does not run; under auto, tones then, and note()
    // says so.
    bool start(std::string& error);
    bool usesEspeak() const { return espeak_; }
    // espeak-ng's version line, when it is used.
    const std::string& version() const { return version_; }
    // What the caller should say once (auto fell back to tones), or empty.
    const std::string& note() const { return note_; }

    // Speaks every text not in the cache yet, jobs at a time, first telling
    // note (when given) in a line how many, then progress (when given) how
    // many are made of them, from 0 as they start, each kept in the cache
    // as it is made. False, with the text that failed and the reason, when
    // espeak-ng fails on one.
    bool speak(const std::vector<std::string>& texts, std::string& failedText, std::string& error,
               const std::function<void(const std::string&)>& note = {},
               const std::function<void(size_t made, size_t total)>& progress = {});

    // The 8-bit samples of a text spoken (after speak), or, with tones, of
    // the id's tone.
    std::vector<uint8_t> samples(const std::string& text, int id) const;

    // How many times espeak-ng ran to speak a text.
    int runs() const { return runs_; }

private:
    bool speakOne(const std::string& text, std::vector<uint8_t>& samples, std::string& error) const;
    std::string cachePath(const std::string& text) const;
    // Puts a text's samples in the cache.
    void keep(const std::string& text, const std::vector<uint8_t>& samples) const;

    SpeechSettings settings_;
    bool espeak_ = false;
    std::string version_;
    std::string note_;
    std::map<std::string, std::vector<uint8_t>> spoken_;
    int runs_ = 0;
};

} // namespace tools
