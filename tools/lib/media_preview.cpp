/*
 * Decodes the cels of an ASEQ block into colour indices and writes each as an RGB picture.
 * previewAseq parses the block's layout, decode unpacks one cel at a time, and the row callback
 * looks the indices up in the palette, which paletteOfQvgb can supply.
 */
#include "tools/lib/media_preview.h"

#include "formats/aseq.h"
#include "formats/rle.h"
#include "host/ui/png_file.h"

namespace tools {

namespace {

constexpr int kChecker = 8;

// The cel's pixels: a colour index, or -1 where transparent.
std::vector<int> decode(formats::ByteView block, const formats::AseqImage& image)
{
    // Starting from -1 lets skip runs merely advance the column, and leaves pixels transparent
    // where the data ends early.
    std::vector<int> pixels(size_t(image.width) * size_t(image.height), -1);
    const uint8_t* p = block.data + image.offset + formats::kRleHeaderSize;
    const uint8_t* end = block.data + image.offset + image.length;
    for (int row = 0; row < image.height; ++row) {
        int col = 0;
        formats::RleRun run;
        while (col < image.width && formats::readRleRun(p, end, run)) {
            // A run longer than the rest of its row is cut at the width and does not spill into
            // the next row.
            for (int i = 0; i < run.length && col < image.width; ++i, ++col) {
                if (run.kind != formats::kRleSkip)
                    pixels[size_t(row) * size_t(image.width) + size_t(col)] =
                        run.kind == formats::kRleFill ? run.colour : run.bytes[i];
            }
        }
    }
    return pixels;
}

} // namespace

bool paletteOfQvgb(const std::vector<uint8_t>& qvgb, Palette& palette)
{
    // An entry takes 6 bytes, two per component, so 256 of them need 1536. Entry 2 is read from
    // bytes 12, 14 and 16.
    if (qvgb.size() < 256 * 6)
        return false;
    for (size_t i = 0; i < 256; ++i)
        palette[i] = {qvgb[6 * i], qvgb[6 * i + 2], qvgb[6 * i + 4]};
    return true;
}

bool previewAseq(const std::vector<uint8_t>& bytes, const Palette& palette, const std::string& stem, int& written,
                 std::string& error)
{
    const formats::ByteView block{bytes.data(), bytes.size()};
    const formats::ByteOrder order =
        bytes.size() > 5 && bytes[5] != 0 ? formats::ByteOrder::Big : formats::ByteOrder::Little;
    const std::optional<formats::AseqLayout> layout = formats::parseAseq(block, order);
    if (!layout) {
        error = "not an ASEQ block";
        return false;
    }
    for (size_t cel = 0; cel < layout->images.size(); ++cel) {
        const formats::AseqImage& image = layout->images[cel];
        const std::vector<int> pixels = decode(block, image);
        const std::string path = stem + "-" + std::to_string(cel) + ".png";
        const bool ok = host::writePngFile(
            path, image.width, image.height, host::PngKind::Rgb, nullptr, [&](int32_t y, uint8_t* row) {
                for (int x = 0; x < image.width; ++x) {
                    const int v = pixels[size_t(y) * size_t(image.width) + size_t(x)];
                    // Squares of 8 pixels alternate: (0, 0) gives 0x90, (8, 0) gives 0xC0, (8, 8)
                    // gives 0x90 again.
                    const uint8_t grey = ((x / kChecker + y / kChecker) % 2) ? 0xC0 : 0x90;
                    const PaletteColor c = v < 0 ? PaletteColor{grey, grey, grey} : palette[size_t(v)];
                    row[3 * x] = c.red;
                    row[3 * x + 1] = c.green;
                    row[3 * x + 2] = c.blue;
                }
            });
        if (!ok) {
            error = "cannot write " + path;
            return false;
        }
        // Adds to the caller's count, which is not reset here; cels written before a failure stay
        // counted.
        ++written;
    }
    return true;
}

} // namespace tools
