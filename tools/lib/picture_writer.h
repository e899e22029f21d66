#pragma once
// Writes the creative program's picture files for fixtures and the demo
// install: width and height (signed 32-bit, little-endian), then the rows
// of 8-bit colour indices, top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The file's bytes; the rows are written as given (any length), so that a
// test can make a file shorter or longer than its sizes promise.
std::vector<uint8_t> writePictureFile(int32_t width, int32_t height, const std::vector<uint8_t>& rows);

// A labelled test pattern of width x height: bands of indices 10, 20, ...
// 240 down the rows, a frame of index 250 and the label's characters as
// blocks of their character codes along the top, so that a picture shows
// which it is and whether it was read upright.
std::vector<uint8_t> picturePattern(int32_t width, int32_t height, const std::string& label);

} // namespace tools
