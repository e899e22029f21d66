#include "host/drawing/lookup_rows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

// The k-th of eight values read in one load, as they lie in memory.
inline uint32_t byteAt(uint64_t eight, int k)
{
    const int shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
    return uint32_t(eight >> shift) & 0xFF;
}

// Eight source values in one load and eight results in one store, through a
// copy of the table on the stack: stores to the target cannot change it, so
// the look-ups need not wait for them.
template <class Pixel>
void lookUpWhole(uint8_t* out, ptrdiff_t outStep, const uint8_t* in, ptrdiff_t inStep, int32_t count, int32_t rows,
                 const uint32_t* table)
{
    Pixel map[256];
    for (int i = 0; i < 256; ++i)
        map[i] = Pixel(table[i]);
    for (int32_t y = 0; y < rows; ++y, out += outStep, in += inStep) {
        int32_t i = 0;
        for (; i + 8 <= count; i += 8) {
            uint64_t eight;
            std::memcpy(&eight, in + i, 8);
            Pixel values[8];
            for (int k = 0; k < 8; ++k)
                values[k] = map[byteAt(eight, k)];
            std::memcpy(out + size_t(i) * sizeof(Pixel), values, sizeof values);
        }
        for (; i < count; ++i)
            std::memcpy(out + size_t(i) * sizeof(Pixel), &map[in[i]], sizeof(Pixel));
    }
}

// Four-byte pixels: the eight results go from registers straight to the
// target, four to a store.
void lookUpFour(uint8_t* out, ptrdiff_t outStep, const uint8_t* in, ptrdiff_t inStep, int32_t count, int32_t rows,
                const uint32_t* table)
{
#if defined(__SSE2__)
    uint32_t map[256];
    std::memcpy(map, table, sizeof map);
    for (int32_t y = 0; y < rows; ++y, out += outStep, in += inStep) {
        int32_t i = 0;
        for (; i + 8 <= count; i += 8) {
            uint64_t eight;
            std::memcpy(&eight, in + i, 8);
            const __m128i low = _mm_setr_epi32(int(map[byteAt(eight, 0)]), int(map[byteAt(eight, 1)]),
                                               int(map[byteAt(eight, 2)]), int(map[byteAt(eight, 3)]));
            const __m128i high = _mm_setr_epi32(int(map[byteAt(eight, 4)]), int(map[byteAt(eight, 5)]),
                                                int(map[byteAt(eight, 6)]), int(map[byteAt(eight, 7)]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4 + 16), high);
        }
        for (; i < count; ++i)
            std::memcpy(out + size_t(i) * 4, &map[in[i]], 4);
    }
#else
    lookUpWhole<uint32_t>(out, outStep, in, inStep, count, rows, table);
#endif
}

} // namespace

void lookUpRows(uint8_t* out, ptrdiff_t outStep, const uint8_t* in, ptrdiff_t inStep, int32_t count, int32_t rows,
                int bytesPerPixel, const uint32_t* table)
{
    switch (bytesPerPixel) {
    case 1:
        lookUpWhole<uint8_t>(out, outStep, in, inStep, count, rows, table);
        return;
    case 2:
        lookUpWhole<uint16_t>(out, outStep, in, inStep, count, rows, table);
        return;
    case 3:
        for (int32_t y = 0; y < rows; ++y, out += outStep, in += inStep) {
            uint8_t* o = out;
            for (int32_t i = 0; i < count; ++i, o += 3) {
                const uint32_t v = table[in[i]];
                o[0] = uint8_t(v);
                o[1] = uint8_t(v >> 8);
                o[2] = uint8_t(v >> 16);
            }
        }
        return;
    case 4:
        lookUpFour(out, outStep, in, inStep, count, rows, table);
        return;
    default:
        return;
    }
}

} // namespace host
