#pragma once
// Writes the creative program's studio user files (users\<key>.dat) for
// fixtures and the demo install: the 86-byte header (version 272, no
// entries named, entries 0-2 owning slots 0-2, current entry 0), then one
// 11778-byte record in slot 0 with the defaults of a new player (every byte
// 0 but the four visit counters at bytes 50-53, which are -1, and the four
// products introduced at bytes 30-33, as given), changed byte by byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline constexpr size_t kStudioHeaderSize = 86;
inline constexpr size_t kStudioRecordSize = 11778;

// Header and record: 11864 bytes. A new player's record counts each
// installed sibling product as introduced (1 in `introduced`).
std::vector<uint8_t> newStudioUserFile(const std::array<uint8_t, 4>& introduced = {});

// One assignment to the record: "OFFSET=V" a byte (-128 to 255), or
// "OFFSET:16=V" a 16-bit little-endian field (-32768 to 65535); OFFSET is
// decimal, from the record's start. false, with a message, for a bad form,
// a field outside the record or a value that does not fit.
bool setStudioRecordField(std::vector<uint8_t>& file, std::string_view assignment, std::string& error);

} // namespace tools
