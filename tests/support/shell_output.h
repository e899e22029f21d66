#pragma once
// Runs a shell command line and collects what it prints on standard output,
// with the wait status pclose answers (-1 when the shell did not start).
// Free of GoogleTest so that the benchmarks use it too; tests read the exit
// code through commandOutput (child_status.h).
#include <cstdio>
#include <string>

namespace testsupport {

struct ShellOutput {
    int status = -1;
    std::string out;
};

inline ShellOutput shellOutput(const std::string& command)
{
    ShellOutput result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

} // namespace testsupport
