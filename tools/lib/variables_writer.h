#pragma once
// Writes variables files (formats/variables_file.h) for fixtures and the
// demo install: the given records in slot order from slot 0, the rest free,
// every time stamp the same fixed second so that two writes are identical.
#include "formats/variables_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// 2000-01-01 00:00:00 UTC.
inline constexpr int32_t kFixedTimeStamp = 946684800;
inline constexpr int32_t kUsersFileSlots = 109;
inline constexpr int32_t kGlobalsFileSlots = 100;

struct VariableRecord {
    std::string name;   // 1 to 31 characters
    std::string value;  // raw bytes, at most 32; shorter values end in zeros
};

// False, with the reason, for a name or value that does not fit or more
// records than slots. The used count is the number of records.
bool writeVariables(const std::vector<VariableRecord>& records, int32_t slots, std::vector<uint8_t>& out,
                    std::string& error, int32_t timeStamp = kFixedTimeStamp);

} // namespace tools
