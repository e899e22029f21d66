#pragma once
// The one place that drives libpng: whole images read into plain bytes and
// written row by row, as 8-bit RGB or as 8-bit palette indexes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/drawing/pixels.h"

namespace host {

enum class PngKind { Rgb, Palette };

struct PngImage {
    int32_t width = 0;
    int32_t height = 0;
    // Three bytes (red, green, blue) or one index per pixel, rows packed.
    std::vector<uint8_t> bytes;
    // The file's palette for PngKind::Palette, 256 entries, black past its end.
    std::vector<RgbQuad> palette;
};

// Nothing when the file is missing, not a PNG, larger than 16384 on a side,
// or (for PngKind::Palette) not a palette PNG. Any RGB-kind PNG comes out as
// 8-bit RGB; palette PNGs of any bit depth come out as one index per pixel.
std::optional<PngImage> readPngFile(const std::string& hostPath, PngKind kind);

// Writes a width x height image whose rows fillRow fills (3 bytes or 1 byte a
// pixel); palette holds 256 entries for PngKind::Palette. False when the file
// cannot be written.
bool writePngFile(const std::string& hostPath, int32_t width, int32_t height, PngKind kind, const RgbQuad* palette,
                  const std::function<void(int32_t y, uint8_t* row)>& fillRow);

} // namespace host
