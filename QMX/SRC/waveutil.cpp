// WAVEUTIL: the mixer's sample loops.
#include "waveutil.h"

// Mixes unsigned 8-bit samples as signed 16-bit sums centred on 0. waveCopy sets the sums, waveSum
// and waveXlateAndSum add to them, and waveClampAndCopy turns them back into bytes.
void waveCopy(int16_t* d, const uint8_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = int16_t(s[i] - 128);
}

void waveSum(int16_t* d, const uint8_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = int16_t(d[i] + (s[i] - 128));
}

// Limits come only here: a sum of 200 becomes 328 and is held at 255, and -150 becomes -22 and is
// held at 0.
void waveClampAndCopy(uint8_t* d, const int16_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const int v = s[i] + 128;
        d[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

void waveXlate(uint8_t* d, const uint8_t* s, int32_t n, const uint8_t* table)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = table[s[i]];
}

void waveXlateAndSum(int16_t* d, const uint8_t* s, int32_t n, const uint8_t* table)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = int16_t(d[i] + (table[s[i]] - 128));
}
