#pragma once
// PNG files of palette pictures, as the movie writer takes its frames: 8-bit
// indexes with their colour table, kept as they are.
#include <optional>
#include <string>

#include "host/drawing/pixels.h"

namespace host {

// Nothing when the file is missing or not a palette PNG (any bit depth up to
// 8 comes out as 8-bit indexes; entries past the file's table are black).
std::optional<PixelBuffer> readPalettePng(const std::string& hostPath);
// An 8-bit buffer as a palette PNG with its 256 entries; false otherwise or
// when the file cannot be written.
bool writePalettePng(const std::string& hostPath, const PixelBuffer& pixels);

} // namespace host
