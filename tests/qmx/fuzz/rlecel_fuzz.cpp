// libFuzzer target: the RLE cel decoder on any bytes. The first eight bytes
// place the cel and the clip rectangle; the rest is the cel, drawn into a
// guarded buffer and remapped. Nothing may be read beyond the cel or written
// outside the clip.
#include "rlecel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr uint8_t kGround = 0xC3;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

int16_t signedByte(uint8_t b)
{
    return int16_t(int8_t(b)) * 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const int x = signedByte(data[0]);
    const int y = signedByte(data[1]);
    RLETARGET target;
    target.left = data[2] % kWidth;
    target.top = data[3] % kHeight;
    target.right = data[4] % (kWidth + 1);
    target.bottom = data[5] % (kHeight + 1);
    const bool bottomUp = data[6] & 1;
    // The cel alone in a block of its own size, so that a read past it is
    // caught.
    std::vector<uint8_t> cel(data + 8, data + size);

    std::vector<uint8_t> buffer(size_t(kWidth) * kHeight, kGround);
    target.row0 = bottomUp ? buffer.data() + size_t(kWidth) * (kHeight - 1) : buffer.data();
    target.pitch = bottomUp ? -kWidth : kWidth;
    RLEDrawCel(target, x, y, cel.data(), uint32_t(cel.size()));
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) {
            const bool inClip = c >= target.left && c < target.right && r >= target.top && r < target.bottom;
            if (!inClip)
                check(target.row0[std::ptrdiff_t(r) * target.pitch + c] == kGround);
        }

    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(i ^ data[7]);
    std::vector<uint8_t> copy = cel;
    RLERecolorCel(copy.data(), uint32_t(copy.size()), table);
    // The header and the run bytes stay as they were: only colours change,
    // so a second remap through the same table gives the cel back.
    check(copy.size() < 6 || std::memcmp(copy.data(), cel.data(), 6) == 0);
    RLERecolorCel(copy.data(), uint32_t(copy.size()), table);
    check(copy == cel);
    return 0;
}
