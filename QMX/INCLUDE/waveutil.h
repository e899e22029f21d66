#pragma once
// WAVEUTIL: the mixer's sample loops over n samples. 8-bit samples are
// unsigned around 128; the accumulator holds signed 16-bit sums.
#include <cstdint>

// d = s - 128
void waveCopy(int16_t* d, const uint8_t* s, int32_t n);
// d = d + (s - 128)
void waveSum(int16_t* d, const uint8_t* s, int32_t n);
// d = s + 128, limited to 0..255
void waveClampAndCopy(uint8_t* d, const int16_t* s, int32_t n);
// d = table[s]
void waveXlate(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* table);
// d = d + (table[s] - 128)
void waveXlateAndSum(int16_t* d, const uint8_t* s, int32_t n, const uint8_t* table);
