/*
 * Converts between PixelBuffer and the packed RGB rows that png_file.cpp reads and writes. Writing
 * turns each pixel value into a colour one row at a time, so no second copy of the whole image is
 * made; reading unpacks a complete RGB image into a new 32-bit buffer.
 */
#include "host/ui/png.h"

#include <vector>

#include "host/ui/png_file.h"

namespace host {

bool writePng(const std::string& hostPath, const PixelBuffer& pixels)
{
    if (pixels.isEmpty())
        return false;
    // One row of raw pixel values, reused by each call of the row callback below.
    std::vector<uint32_t> values(size_t(pixels.width()));
    return writePngFile(hostPath, pixels.width(), pixels.height(), PngKind::Rgb, nullptr,
                        [&](int32_t y, uint8_t* row) {
                            readPixels(pixels, 0, y, pixels.width(), values.data());
                            for (size_t x = 0; x < values.size(); ++x) {
                                const RgbQuad c = pixels.colorOf(values[x]);
                                row[x * 3] = c.red;
                                row[x * 3 + 1] = c.green;
                                row[x * 3 + 2] = c.blue;
                            }
                        });
}

std::optional<PixelBuffer> readPng(const std::string& hostPath)
{
    std::optional<PngImage> image = readPngFile(hostPath, PngKind::Rgb);
    if (!image)
        return std::nullopt;
    PixelBuffer pixels(image->width, image->height, 32, true);
    const uint8_t* rgb = image->bytes.data();
    // The rows have no padding, so one pointer runs through the whole image. Bytes 0x12, 0x34,
    // 0x56 become the pixel 0x123456.
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x, rgb += 3)
            pixels.setPixel(x, y, uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
    return pixels;
}

} // namespace host
