#pragma once
// PNG files of screen captures: written as 8-bit RGB from any pixel buffer
// (through its colour table), read back as 32-bit 0xRRGGBB pixels.
#include <optional>
#include <string>

#include "host/drawing/pixels.h"

namespace host {

// False when the file cannot be written or the buffer is empty.
bool writePng(const std::string& hostPath, const PixelBuffer& pixels);
// Nothing when the file is missing or not a PNG.
std::optional<PixelBuffer> readPng(const std::string& hostPath);

} // namespace host
