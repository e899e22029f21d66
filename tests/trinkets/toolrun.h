#pragma once
// Runs a command-line tool of the build (QV_TOOLS_DIR) in a test's folder,
// its output added to out.txt there; the command starts with the tool's
// name and a closing quote ("qvrc' write ..."). Answers the exit code, -1
// when the tool did not exit.
#include <sys/wait.h>

#include <string>

#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"
#include "tests/support/tool_run.h"

namespace trinkettest {

inline int runTool(const hosttest::TempFolder& folder, const std::string& command)
{
    const std::string::size_type quote = command.find('\'');
    const std::string tool = command.substr(0, quote);
    const std::string arguments = quote == std::string::npos ? "" : command.substr(quote + 1);
    const std::string line =
        "cd '" + folder.path() + "' && " + testsupport::toolCommand(tool) + arguments + " >>out.txt 2>&1";
    return testsupport::runCommand(line);
}

} // namespace trinkettest
