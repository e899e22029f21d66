#pragma once
// A program's own resources. On Windows they sit inside the program file;
// here each program has a resource container beside its file, with the same
// name and the extension ".rsc" ("Creative" -> "Creative.rsc"), built from a
// readable source in the repository. Its VERSION resource 1 holds the
// version information as "Name=Value" lines, one per string.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/system/program.h"

namespace host {

inline constexpr const char* kVersionResourceType = "VERSION";
inline constexpr uint16_t kVersionResourceId = 1;

// The host path of the running program's file; empty when it cannot be told.
std::string runningProgramFile();

// The resource container of a program file: same folder, same name, the
// extension ".rsc" in place of the file's own.
std::string programResourceFile(const std::string& programFile);

// The bytes of a program's resource container; empty when it has none.
std::vector<uint8_t> readProgramResources(const std::string& programFile);

// The bytes of resource id of the integer type typeId (RT_CURSOR, RT_STRING:
// the numbers without the integer flag) in a program's resource container;
// empty when it has none or the container is damaged.
std::vector<uint8_t> readProgramResource(const std::string& programFile, uint16_t typeId, uint16_t id);

// The version strings of a resource container's VERSION resource 1; empty
// when it has none or the container is damaged.
std::map<std::string, std::string> readVersionStrings(const std::vector<uint8_t>& container);

// The running program as the system knows it at start: its file and the
// version strings of its resource container.
Instance loadProgramInstance();

} // namespace host
