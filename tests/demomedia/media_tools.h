#pragma once
// Runs a built tool of the build's tools folder as a child process for the
// demo media tests: its exit code and standard output.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_status.h"

namespace mediatest {

inline std::string toolPath(const std::string& name)
{
    const char* dir = std::getenv("QV_TOOLS_DIR");
    return (dir ? std::string(dir) : std::string(QV_BINARY_DIR) + "/tools") + "/" + name;
}

inline bool toolBuilt(const std::string& name)
{
    return std::filesystem::exists(toolPath(name));
}

struct Result {
    int exitCode = -1;
    std::string out;
};

// arguments: a shell command line's words, quoted by the caller.
inline Result runTool(const std::string& name, const std::string& arguments)
{
    Result r;
    const std::string command = "'" + toolPath(name) + "' " + arguments + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        r.out.append(buffer, n);
    r.exitCode = testsupport::closePipe(pipe, command);
    return r;
}

} // namespace mediatest
