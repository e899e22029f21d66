#pragma once
// Reading the header of a sound's data: a RIFF WAVE file or a "snd "
// resource. Only where the samples start, how many there are and their rate
// are taken; the samples are always played as 8-bit unsigned mono.
#include <cstdint>

struct OMWaveFormat {
    int32_t dataOffset = 0;
    int32_t dataLength = 0;
    int32_t sampleRate = 0;
};

// The bytes a sound reads its header from (at most this many).
constexpr int32_t kOMWaveHeaderBytes = 1024;

// header holds the first headerSize bytes of data streamLength bytes long.
// Data that is neither gives length 0; the data found is clamped to the
// stream, so that nothing outside it is ever read.
OMWaveFormat OMReadWaveFormat(const uint8_t* header, int32_t headerSize, int32_t streamLength);
