#pragma once
// What the system answers about memory.
#include <cstdint>

namespace host {

// The bytes a program could still take: free memory, buffers and free swap
// (sysinfo); 0 when the system cannot tell.
uint64_t availableMemory();

} // namespace host
