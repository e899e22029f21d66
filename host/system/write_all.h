#pragma once
// Writing a whole buffer to a file descriptor: write() may take less than it
// is given, or be interrupted by a signal before it takes anything.
#include <cstddef>

namespace host {

// False when the descriptor stops taking bytes (an error or a full disk).
bool writeAll(int fd, const char* data, std::size_t size);

} // namespace host
