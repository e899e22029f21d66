#pragma once
// Runs a tool of the build's tools folder as a child process for a test:
// its exit code and what it printed on standard output (standard error is
// dropped).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_status.h"

namespace testsupport {

inline std::string toolPath(const std::string& tool)
{
    const char* dir = std::getenv("QV_TOOLS_DIR");
    return (dir ? std::string(dir) : std::string(QV_BINARY_DIR) + "/tools") + "/" + tool;
}

inline bool toolBuilt(const std::string& tool)
{
    return std::filesystem::exists(toolPath(tool));
}

struct ToolResult {
    int exitCode = -1;
    std::string out;
};

// arguments: the rest of a shell command line, quoted by the caller.
inline ToolResult runTool(const std::string& tool, const std::string& arguments)
{
    ToolResult r;
    const std::string command = "'" + toolPath(tool) + "' " + arguments + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        r.out.append(buffer, n);
    r.exitCode = closePipe(pipe, arguments);
    return r;
}

} // namespace testsupport
