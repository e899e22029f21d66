#include "host/media/palette_png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace host {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr png_uint_32 kMaxSide = 16384;

} // namespace

std::optional<PixelBuffer> readPalettePng(const std::string& hostPath)
{
    File file(std::fopen(hostPath.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    png_byte signature[8];
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    std::optional<PixelBuffer> result;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_PLTE(png, info, &entries, &count) != PNG_INFO_PLTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_packing(png);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        png_get_rowbytes(png, info) != width) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    PixelBuffer pixels(int32_t(width), int32_t(height), 8, true);
    std::vector<RgbQuad> table(256);
    for (int i = 0; i < count && i < 256; ++i)
        table[size_t(i)] = RgbQuad{entries[i].blue, entries[i].green, entries[i].red, 0};
    pixels.setColorTable(0, 256, table.data());
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.row(int32_t(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    result = std::move(pixels);
    return result;
}

bool writePalettePng(const std::string& hostPath, const PixelBuffer& pixels)
{
    if (pixels.isEmpty() || pixels.bitsPerPixel() != 8)
        return false;
    File file(std::fopen(hostPath.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_color> entries(256);
    for (int i = 0; i < pixels.colorCount() && i < 256; ++i) {
        const RgbQuad c = pixels.colorTable()[i];
        entries[size_t(i)] = png_color{c.red, c.green, c.blue};
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, entries.data(), 256);
    png_write_info(png, info);
    for (int32_t y = 0; y < pixels.height(); ++y)
        png_write_row(png, pixels.row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}

} // namespace host
