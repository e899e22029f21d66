#pragma once
// Whole-file reads and writes for the command-line tools.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes);
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace tools
