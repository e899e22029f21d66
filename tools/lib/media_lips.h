#pragma once
// Lip-sync tracks ("LIPS", "LIP2", "LIP3") made from a sound: one record per
// window of 1378 samples (125 ms at 11025 Hz, one frame of the preschool
// program), as many as cover the sound. r is the RMS of the window's
// samples less 128; the record's cel is 1 (closed) for r < 2, else
// 2 + min(6, floor(r / 8)), so 1 to 8; its position is the window's first
// sample. Version 1; the closing record's position is the sound's length.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/lips_writer.h"

namespace tools {

inline constexpr size_t kLipsWindow = 1378;

// The track of 8-bit unsigned samples.
LipsTrack lipsOfSamples(const std::vector<uint8_t>& samples, uint16_t aoID);

// The track of a WAVE file of 8 or 16-bit mono samples (16-bit ones taken by
// their high byte). False, with the reason in error, for anything else.
bool lipsOfWave(const std::vector<uint8_t>& wave, uint16_t aoID, LipsTrack& track, std::string& error);

} // namespace tools
