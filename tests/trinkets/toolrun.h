#pragma once
// Runs a command-line tool of the build (QV_TOOLS_DIR) in a test's folder,
// its output added to out.txt there; the command starts with the tool's
// name and a closing quote ("qvrc' write ..."). Answers the exit code, -1
// when the tool did not exit.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

namespace trinkettest {

inline int runTool(const hosttest::TempFolder& folder, const std::string& command)
{
    const char* tools = std::getenv("QV_TOOLS_DIR");
    const std::string line = "cd '" + folder.path() + "' && '" + std::string(tools ? tools : ".") + "/" + command +
                             " >>out.txt 2>&1";
    return testsupport::runCommand(line);
}

} // namespace trinkettest
