/*
 * Copies 8-bit palette pictures between PNG files and pixel buffers, colour table included.
 */
#include "host/media/palette_png.h"

#include <cstring>
#include <vector>

#include "host/ui/png_file.h"

namespace host {

std::optional<PixelBuffer> readPalettePng(const std::string& hostPath)
{
    std::optional<PngImage> image = readPngFile(hostPath, PngKind::Palette);
    if (!image)
        return std::nullopt;
    PixelBuffer pixels(image->width, image->height, 8, true);
    pixels.setColorTable(0, 256, image->palette.data());
    // Row by row, because the image's bytes are packed at width per row while the buffer is
    // reached through row(y).
    for (int32_t y = 0; y < image->height; ++y)
        std::memcpy(pixels.row(y), image->bytes.data() + size_t(y) * size_t(image->width), size_t(image->width));
    return pixels;
}

bool writePalettePng(const std::string& hostPath, const PixelBuffer& pixels)
{
    if (pixels.isEmpty() || pixels.bitsPerPixel() != 8)
        return false;
    // Starts out black, so a buffer with 16 colours still gives a full table, its entries 16 to
    // 255 black.
    std::vector<RgbQuad> table(256, RgbQuad{0, 0, 0, 0});
    for (int i = 0; i < pixels.colorCount() && i < 256; ++i)
        table[size_t(i)] = pixels.colorTable()[i];
    return writePngFile(hostPath, pixels.width(), pixels.height(), PngKind::Palette, table.data(),
                        [&](int32_t y, uint8_t* row) { std::memcpy(row, pixels.row(y), size_t(pixels.width())); });
}

} // namespace host
