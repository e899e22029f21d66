/*
 * Reads and writes whole PNG images through libpng, with one path for RGB and one for palette
 * indexes. libpng reports errors by jumping back to the setjmp point, so both functions create
 * their libpng structures first, then the C++ objects, then set the jump point, and only after
 * that do file work. Each way out after creation destroys the libpng structures by hand, while the
 * file closes itself.
 */
#include "host/ui/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace host {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Bounds the pixel buffer: 16384 x 16384 x 3 bytes is 805,306,368 at most.
constexpr png_uint_32 kMaxSide = 16384;

} // namespace

std::optional<PngImage> readPngFile(const std::string& hostPath, PngKind kind)
{
    File file(std::fopen(hostPath.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    png_byte signature[8];
    // Reading the signature moves the file on by 8 bytes, which png_set_sig_bytes below tells
    // libpng not to expect again.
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
    // Declared before setjmp so that a longjmp out of libpng frees them.
    PngImage image;
    std::vector<png_bytep> rows;
    // setjmp gives 0 when first called and non-zero when libpng jumps here after an error, such as
    // damaged data; the half-read image is then dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    size_t bytesPerPixel = 3;
    if (kind == PngKind::Palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
            png_get_PLTE(png, info, &entries, &count) != PNG_INFO_PLTE) {
            png_destroy_read_struct(&png, &info, nullptr);
            return std::nullopt;
        }
        // All 256 entries exist whatever the file holds, so any 8-bit index has a colour. A file
        // with 16 entries leaves 16 to 255 black.
        image.palette.assign(256, RgbQuad{0, 0, 0, 0});
        for (int i = 0; i < count && i < 256; ++i)
            image.palette[size_t(i)] = RgbQuad{entries[i].blue, entries[i].green, entries[i].red, 0};
        // Spreads indexes of 1, 2 or 4 bits to one byte each; without it several pixels would
        // share a byte.
        png_set_packing(png);
        bytesPerPixel = 1;
    } else {
        // Together these bring every colour type to three 8-bit channels: palettes and low-bit
        // greys are expanded, 16-bit channels cut to 8, alpha dropped and grey copied to red,
        // green and blue.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
    }
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // Makes the sizes asked for below describe the converted rows, so the conversions have to be
    // chosen before this call.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The row length check proves that the conversion gave the expected layout, as libpng writes
    // rows straight into the buffer. An RGB image 100 wide must give 300 bytes.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        png_get_rowbytes(png, info) != width * bytesPerPixel) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    image.width = int32_t(width);
    image.height = int32_t(height);
    image.bytes.resize(size_t(width) * height * bytesPerPixel);
    rows.resize(height);
    // These pointers go into image.bytes, which must not be resized until the read is done.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.bytes.data() + size_t(y) * width * bytesPerPixel;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

bool writePngFile(const std::string& hostPath, int32_t width, int32_t height, PngKind kind, const RgbQuad* palette,
                  const std::function<void(int32_t y, uint8_t* row)>& fillRow)
{
    // Checked before opening, because "wb" empties a file that already exists.
    if (width <= 0 || height <= 0 || (kind == PngKind::Palette && !palette))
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
    const size_t bytesPerPixel = kind == PngKind::Palette ? 1 : 3;
    std::vector<png_byte> row(size_t(width) * bytesPerPixel);
    std::vector<png_color> entries;
    if (kind == PngKind::Palette) {
        entries.resize(256);
        for (size_t i = 0; i < 256; ++i)
            entries[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
    }
    // The row and palette buffers are built above this point, so they are still destroyed normally
    // when an error jumps back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 kind == PngKind::Palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (kind == PngKind::Palette)
        png_set_PLTE(png, info, entries.data(), 256);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        // The same row buffer is passed each time and holds the previous row's bytes, so fillRow
        // has to set every byte.
        fillRow(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out a failed write of data still in the stdio buffer; the closer
    // ignores what fclose returns.
    return std::fflush(file.get()) == 0;
}

} // namespace host
