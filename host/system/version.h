#pragma once
// The Windows version the programs are told (GetVersion).
//
// Host setting read here:
//   windows-version   MAJOR.MINOR   (default 4.0)
#include <cstdint>

namespace host {

// In Windows' form: the major version in the low byte, the minor version in
// the byte above it. A setting that is not MAJOR.MINOR (each 0 to 255) is
// reported and the default answered.
uint32_t getVersion();

} // namespace host
