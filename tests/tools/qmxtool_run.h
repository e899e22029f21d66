#pragma once
// Runs the built qmxtool as a child process for the tool's tests: its exit
// code and what it printed on standard output.
#include "tests/support/tool_run.h"

namespace qmxtooltest {

using Result = testsupport::ToolResult;

inline std::string toolPath()
{
    return testsupport::toolPath("qmxtool");
}

inline Result runTool(const std::string& arguments)
{
    return testsupport::runTool("qmxtool", arguments);
}

} // namespace qmxtooltest
