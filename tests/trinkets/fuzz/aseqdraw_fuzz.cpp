// libFuzzer target: any bytes as an ASEQ picture (header and runs), drawn in
// every direction at a place and clip the first bytes choose onto small 8-
// and 24-bit pixel buffers, hit-tested at every point of the drawn area and
// recoloured in place.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "aseqdraw.h"
#include "omwinmain.h"

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

volatile int gSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int32_t x = int8_t(data[0]) / 4;
    const int32_t y = int8_t(data[1]) / 4;
    const OMRect clip(int8_t(data[2]) / 4, int8_t(data[3]) / 4, 40 + int8_t(data[4]) / 4, 30 + int8_t(data[5]) / 4);
    std::vector<uint8_t> bytes(data + 6, data + size);
    const auto picture = aseqPictureAt(bytes.data(), bytes.data() + bytes.size());
    if (!picture)
        return 0;

    constexpr int32_t kW = 37, kH = 29;
    std::vector<uint8_t> small(size_t(kW * kH));
    std::vector<uint8_t> deep(size_t(kW * 3 * kH));
    OMColor colors[256];
    AseqDeepPixels pixels;
    pixels.setUp(24, 0xFF0000, 0x00FF00, 0x0000FF);
    pixels.setPalette(colors);
    for (int d = 0; d <= kAseqDirections; ++d) {
        aseqDrawPicture({small.data(), kW, kW, kH, 8}, x, y, *picture, d, &clip, nullptr);
        aseqDrawPicture({small.data(), kW, kW, kH, 8}, x, y, *picture, d, nullptr, nullptr);
        aseqDrawPicture({deep.data(), kW * 3, kW, kH, 24}, x, y, *picture, d, &clip, &pixels);
        const int32_t w = std::min<int32_t>(aseqDrawnWidth(*picture, d), 64);
        const int32_t h = std::min<int32_t>(aseqDrawnHeight(*picture, d), 64);
        for (int32_t v = 0; v < h; ++v)
            for (int32_t u = 0; u < w; ++u) {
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
