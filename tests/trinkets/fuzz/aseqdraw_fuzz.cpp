// libFuzzer target: any bytes as an ASEQ picture (header and runs), drawn in
// every direction at a place and clip the first bytes choose onto small 8-
// and 24-bit pixel buffers (made once), hit-tested on a grid of points over
// the drawn area and recoloured in place. Inputs stay small and each hit
// test decodes from the picture's start, so that a run tries hundreds of
// inputs a second.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "aseqdraw.h"
#include "omwinmain.h"

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

volatile int gSink;

constexpr size_t kMaxInput = 2048;
// Points hit-tested along each side of the drawn area, its edges included.
constexpr int32_t kGrid = 9;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6 || size > kMaxInput)
        return 0;
    const int32_t x = int8_t(data[0]) / 4;
    const int32_t y = int8_t(data[1]) / 4;
    const OMRect clip(int8_t(data[2]) / 4, int8_t(data[3]) / 4, 40 + int8_t(data[4]) / 4, 30 + int8_t(data[5]) / 4);
    std::vector<uint8_t> bytes(data + 6, data + size);
    const auto picture = aseqPictureAt(bytes.data(), bytes.data() + bytes.size());
    if (!picture)
        return 0;

    constexpr int32_t kW = 37, kH = 29;
    static uint8_t small[kW * kH];
    static uint8_t deep[kW * 3 * kH];
    static AseqDeepPixels pixels = [] {
        static OMColor colors[256];
        AseqDeepPixels made;
        made.setUp(24, 0xFF0000, 0x00FF00, 0x0000FF);
        made.setPalette(colors);
        return made;
    }();
    for (int d = 0; d <= kAseqDirections; ++d) {
        aseqDrawPicture({small, kW, kW, kH, 8}, x, y, *picture, d, &clip, nullptr);
        aseqDrawPicture({small, kW, kW, kH, 8}, x, y, *picture, d, nullptr, nullptr);
        aseqDrawPicture({deep, kW * 3, kW, kH, 24}, x, y, *picture, d, &clip, &pixels);
        const int32_t w = aseqDrawnWidth(*picture, d);
        const int32_t h = aseqDrawnHeight(*picture, d);
        for (int32_t i = 0; i < kGrid && h > 0; ++i)
            for (int32_t j = 0; j < kGrid && w > 0; ++j) {
                const int32_t u = int32_t(int64_t(w - 1) * j / (kGrid - 1));
                const int32_t v = int32_t(int64_t(h - 1) * i / (kGrid - 1));
                int32_t c = 0, r = 0;
                if (aseqImagePoint(*picture, d, u, v, c, r))
                    gSink = gSink + aseqPicturePixel(*picture, c, r);
            }
    }
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
    aseqRecolorPicture(bytes.data() + 6, bytes.data() + bytes.size(), picture->width, picture->height, table);
    return 0;
}
