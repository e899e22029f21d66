#pragma once
// Starting another program of the suite, as WinExec does.
#include <string_view>

namespace host {

// 33 started, 2 not found, 0 out of resources. Only the suite's own
// programs start (by argument vector, never through a shell); `show` is
// not used.
int winExec(std::string_view commandLine, int show);

} // namespace host
