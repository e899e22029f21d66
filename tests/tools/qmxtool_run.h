#pragma once
// Runs the built qmxtool as a child process for the tool's tests: its exit
// code and what it printed on standard output.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include "tests/support/child_status.h"

namespace qmxtooltest {

inline std::string toolPath()
{
    const char* dir = std::getenv("QV_TOOLS_DIR");
    return (dir ? std::string(dir) : std::string(QV_BINARY_DIR) + "/tools") + "/qmxtool";
}

struct Result {
    int exitCode = -1;
    std::string out;
};

inline Result runTool(const std::string& arguments)
{
    Result r;
    std::FILE* pipe = ::popen(("'" + toolPath() + "' " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        r.out.append(buffer, n);
    r.exitCode = testsupport::closePipe(pipe, arguments);
    return r;
}

} // namespace qmxtooltest
