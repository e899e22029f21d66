#pragma once
// The build's tools (QV_TOOLS_DIR) run as child processes for a test: their
// path, and a run with its exit code and what it printed on standard output
// (standard error is dropped).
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

// The tool's path quoted for a shell command line.
inline std::string toolCommand(const std::string& tool)
{
    return "'" + toolPath(tool) + "'";
}

inline bool toolBuilt(const std::string& tool)
{
    return std::filesystem::exists(toolPath(tool));
}

using ToolResult = CommandOutput;

// arguments: the rest of a shell command line, quoted by the caller.
inline ToolResult runTool(const std::string& tool, const std::string& arguments)
{
    return commandOutput(toolCommand(tool) + " " + arguments + " 2>/dev/null");
}

} // namespace testsupport
