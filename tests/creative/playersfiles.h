#pragma once
// The players database's files for the creative tests, through the
// variables-file writer: names and values as raw bytes (a value may hold
// zeros).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tools/lib/variables_writer.h"

namespace creativetest {

using Values = std::vector<std::pair<std::string, std::string>>;

inline std::vector<uint8_t> variablesFile(int32_t slots, const Values& values)
{
    std::vector<tools::VariableRecord> records;
    for (const auto& [name, value] : values)
        records.push_back({name, value});
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeVariables(records, slots, out, error)) << error;
    return out;
}

} // namespace creativetest
