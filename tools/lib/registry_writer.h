#pragma once
// Writes the registry file the host's registry store reads (the registry
// editor's "REGEDIT4" text): for the tests and the demo install.
#include <string>
#include <vector>

namespace tools {

struct RegistryEntry {
    std::string key;    // full path, "HKEY_LOCAL_MACHINE\SOFTWARE\..."
    std::string name;   // "" for the key's default value
    std::string value;  // a text without line breaks
};

// One section per key, in the order the keys first appear; backslashes and
// quotes in names and values escaped. A key with no values is written with
// an empty section.
std::string registryText(const std::vector<RegistryEntry>& entries);

} // namespace tools
