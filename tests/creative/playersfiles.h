#pragma once
// The players database's files for the creative tests: a variables file of
// the given records, names and values as raw bytes (a value may hold zeros).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/variables_file.h"

namespace creativetest {

using Values = std::vector<std::pair<std::string, std::string>>;

inline std::vector<uint8_t> variablesFile(int32_t capacity, const Values& values)
{
    formats::VariablesFile file(capacity, 946684800);
    int32_t i = 0;
    for (const auto& [name, value] : values) {
        formats::RDATA& r = file.record(i++);
        std::memset(r.variable, 0, sizeof r.variable);
        std::memset(r.data, 0, sizeof r.data);
        std::memcpy(r.variable, name.data(), std::min(name.size(), sizeof r.variable));
        std::memcpy(r.data, value.data(), std::min(value.size(), sizeof r.data));
    }
    file.setUsedCount(i);
    return file.toBytes();
}

} // namespace creativetest
