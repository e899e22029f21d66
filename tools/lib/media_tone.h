#pragma once
// Sounds of the demo install that stand for real ones: a sine around 128
// with amplitude 64, whose pitch tells the id: 220 x 2^((ID mod 24) / 12) Hz.
// Every sound of the demo is 11025 Hz 8-bit unsigned mono with the 44-byte
// header, its sizes matching its data.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline constexpr uint32_t kDemoSoundRate = 11025;

enum class ToneRole { Effect, Speech, Music };

// 150, 600 and 3000 ms.
int toneLengthMs(ToneRole role);

// ms x 11025 / 1000 samples, rounded down.
std::vector<uint8_t> toneSamples(int id, int ms);

// What espeak-ng would take for the text, as a tone's length: 400 ms a word
// and 200 ms more.
int speechToneMs(const std::string& text);

// The samples as the demo's WAVE resource.
std::vector<uint8_t> demoWave(const std::vector<uint8_t>& samples);

} // namespace tools
