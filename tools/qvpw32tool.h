#pragma once
// What the tools that run the preschool program's own modules share: the
// library's hooks for a run without a window, frame loop or data files
// (each sound the program would start goes to the event log as "sound N"),
// and a player's record read as the program reads it.
#include <string>

namespace qvpw32tool {

constexpr int kUsageError = 2;

// Reads the record at host path (on a mapped drive) into the program's
// record, a new player's when the file is missing. 0, or kUsageError with a
// message after "tool: " when the path is on no mapped drive or the file is
// there but cannot be read.
int readRecord(const char* tool, const std::string& path);

} // namespace qvpw32tool
