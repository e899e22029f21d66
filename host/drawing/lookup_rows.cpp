#include "host/drawing/lookup_rows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Processors with 64-byte byte permutes look up 64 values at a time, chosen
// when the program runs so one build serves every x86-64 machine.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QV_LOOKUP_WIDE 1
#include <immintrin.h>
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

#if defined(QV_LOOKUP_WIDE)
constexpr int32_t kWideBlock = 64;

bool hasWideLookUp()
{
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return supported;
}

// Four-byte pixels, 64 at a time: the table is split into its four byte
// planes (four registers each); each plane is looked up with two 128-byte
// permutes chosen by the value's top bit, and the planes are interleaved
// back into pixels. Only whole blocks of 64: answers how many values of
// each row it did, and the caller does the rest.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int32_t
lookUpFourWide(uint8_t* out, ptrdiff_t outStep, const uint8_t* in, ptrdiff_t inStep, int32_t count, int32_t rows,
               const uint32_t* table)
{
    alignas(64) uint8_t planes[4][256];
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < 4; ++b)
            planes[b][i] = uint8_t(table[i] >> (8 * b));
    __m512i plane[4][4];
    for (int b = 0; b < 4; ++b)
        for (int q = 0; q < 4; ++q)
            plane[b][q] = _mm512_load_si512(planes[b] + 64 * q);
    const int32_t whole = count - count % kWideBlock;
    for (int32_t y = 0; y < rows; ++y, out += outStep, in += inStep) {
        for (int32_t i = 0; i < whole; i += kWideBlock) {
            const __m512i values = _mm512_loadu_si512(in + i);
            const __mmask64 high = _mm512_movepi8_mask(values);
            __m512i bytes[4];
            for (int b = 0; b < 4; ++b) {
                const __m512i low = _mm512_permutex2var_epi8(plane[b][0], values, plane[b][1]);
                const __m512i upper = _mm512_permutex2var_epi8(plane[b][2], values, plane[b][3]);
                bytes[b] = _mm512_mask_blend_epi8(high, low, upper);
            }
            // Unpacking works within each 16-byte lane: quad[j]'s lane L holds
            // pixels 16L + 4j to 16L + 4j + 3.
            const __m512i lowPairs = _mm512_unpacklo_epi8(bytes[0], bytes[1]);
            const __m512i highPairs = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
            const __m512i lowTops = _mm512_unpacklo_epi8(bytes[2], bytes[3]);
            const __m512i highTops = _mm512_unpackhi_epi8(bytes[2], bytes[3]);
            const __m512i quad0 = _mm512_unpacklo_epi16(lowPairs, lowTops);
            const __m512i quad1 = _mm512_unpackhi_epi16(lowPairs, lowTops);
            const __m512i quad2 = _mm512_unpacklo_epi16(highPairs, highTops);
            const __m512i quad3 = _mm512_unpackhi_epi16(highPairs, highTops);
            // Transposing the lanes puts pixels 16L to 16L + 15 in register L.
            const __m512i front01 = _mm512_shuffle_i64x2(quad0, quad1, _MM_SHUFFLE(1, 0, 1, 0));
            const __m512i front23 = _mm512_shuffle_i64x2(quad2, quad3, _MM_SHUFFLE(1, 0, 1, 0));
            const __m512i back01 = _mm512_shuffle_i64x2(quad0, quad1, _MM_SHUFFLE(3, 2, 3, 2));
            const __m512i back23 = _mm512_shuffle_i64x2(quad2, quad3, _MM_SHUFFLE(3, 2, 3, 2));
            uint8_t* o = out + size_t(i) * 4;
            _mm512_storeu_si512(o, _mm512_shuffle_i64x2(front01, front23, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm512_storeu_si512(o + 64, _mm512_shuffle_i64x2(front01, front23, _MM_SHUFFLE(3, 1, 3, 1)));
            _mm512_storeu_si512(o + 128, _mm512_shuffle_i64x2(back01, back23, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm512_storeu_si512(o + 192, _mm512_shuffle_i64x2(back01, back23, _MM_SHUFFLE(3, 1, 3, 1)));
        }
    }
    return whole;
}
#endif

// Four-byte pixels: the eight results go from registers straight to the
// target, four to a store.
void lookUpFour(uint8_t* out, ptrdiff_t outStep, const uint8_t* in, ptrdiff_t inStep, int32_t count, int32_t rows,
                const uint32_t* table)
{
#if defined(QV_LOOKUP_WIDE)
    if (count >= kWideBlock && hasWideLookUp()) {
        const int32_t done = lookUpFourWide(out, outStep, in, inStep, count, rows, table);
        if (done == count)
            return;
        out += size_t(done) * 4;
        in += done;
        count -= done;
    }
#endif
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
