/*
 * Takes the frame count and the audio tracks in use from a movie file's first 104 bytes, giving
 * nothing as soon as one check fails. The checks go from cheap to costly, so memory for the frame
 * sizes is taken only once the frame count is known to fit the file.
 */
#include "host/media/movie_header.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "formats/bytes.h"
#include "host/media/movie.h"

namespace host {

namespace {

constexpr size_t kHeaderSize = 104;
constexpr size_t kFramesOffset = 12;
constexpr size_t kFlagsOffset = 20;
constexpr size_t kTreeSizeOffset = 52;
constexpr size_t kTrackRatesOffset = 72;
constexpr uint32_t kRingFrame = 0x01;

} // namespace

std::optional<MovieFileHeader> readMovieHeader(const std::string& hostPath)
{
    std::error_code error;
    const uint64_t fileSize = std::filesystem::file_size(hostPath, error);
    if (error || fileSize < kHeaderSize)
        return std::nullopt;
    uint8_t header[kHeaderSize];
    std::ifstream in(hostPath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), kHeaderSize))
        return std::nullopt;
    if (std::memcmp(header, "SMK2", 4) != 0 && std::memcmp(header, "SMK4", 4) != 0)
        return std::nullopt;
    const formats::ByteView bytes{header, kHeaderSize};
    MovieFileHeader h;
    h.frames = *formats::readU32(bytes, kFramesOffset);
    // Ten frames with the ring flag set take (10 + 1) * 5 = 55 bytes. The sum is 64-bit so that a
    // count near the 32-bit limit cannot wrap and pass the check.
    const uint64_t tables = (uint64_t(h.frames) + ((*formats::readU32(bytes, kFlagsOffset) & kRingFrame) ? 1 : 0)) * 5;
    const uint64_t trees = *formats::readU32(bytes, kTreeSizeOffset);
    if (h.frames == 0 || kHeaderSize + tables + trees > fileSize)
        return std::nullopt;
    // No frame may claim more bytes than the file has after its tables, or
    // the decoder would make room for them before finding out.
    const uint64_t room = fileSize - kHeaderSize - tables - trees;
    std::vector<uint8_t> sizes(size_t(h.frames) * 4);
    if (!in.read(reinterpret_cast<char*>(sizes.data()), std::streamsize(sizes.size())))
        return std::nullopt;
    const formats::ByteView sizeTable{sizes.data(), sizes.size()};
    // The low two bits of an entry are not part of the size: 0x1003 counts as 0x1000.
    for (uint32_t f = 0; f < h.frames; ++f)
        if ((*formats::readU32(sizeTable, uint64_t(f) * 4) & ~3u) > room)
            return std::nullopt;
    // The rate is the low 24 bits, so a track with only upper bits set is left out.
    for (int i = 0; i < kMovieTracks; ++i)
        if ((*formats::readU32(bytes, kTrackRatesOffset + size_t(i) * 4) & 0xFFFFFF) != 0)
            h.tracks.push_back(i);
    return h;
}

} // namespace host
