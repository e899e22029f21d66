#pragma once
// The fixed header of a movie file, read and checked before the file is
// handed to the decoder: a header whose frame count the file cannot hold
// (a size and a type byte per frame, then the trees) is refused here, so
// that no lying count makes the decoder build tables for frames that are
// not there, and so is a frame larger than the rest of the file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct MovieFileHeader {
    uint32_t frames = 0;
    // The audio track numbers present (rate not 0), in order.
    std::vector<int> tracks;
};

std::optional<MovieFileHeader> readMovieHeader(const std::string& hostPath);

} // namespace host
