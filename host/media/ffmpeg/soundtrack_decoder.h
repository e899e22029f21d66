#pragma once
// Decodes the chosen audio tracks of a movie file whole and mixes them into
// one soundtrack, at the rate of the first chosen track.
#include <cstdint>
#include <memory>
#include <string>

#include "host/media/soundtrack.h"

namespace host {

// Tracks n with flags bit (13 + n), kept up to maxMs (what plays after the
// movie's end is never heard; a damaged file may claim far more). Nothing
// when none of them is there or none decodes.
std::unique_ptr<Soundtrack> decodeSoundtrack(const std::string& hostPath, uint32_t flags, uint64_t maxMs);

} // namespace host
