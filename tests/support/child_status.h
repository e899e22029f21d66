#pragma once
// The exit code of a child process that a test started (a tool run through
// std::system or popen), -1 when it did not exit. A child that ended on a
// sanitizer report (exit code 86, set in tests/sanitizers/env.sh) fails the
// test that started it, whatever exit code the test then expects.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

inline constexpr int kSanitizerExitCode = 86;

inline int childExitCode(int status, const std::string& command)
{
    if (status == -1 || !WIFEXITED(status))
        return -1;
    const int code = WEXITSTATUS(status);
    if (code == kSanitizerExitCode)
        ADD_FAILURE() << "a sanitizer reported an error in a child process: " << command;
    return code;
}

// Runs a shell command line and answers its exit code.
inline int runCommand(const std::string& command)
{
    return childExitCode(std::system(command.c_str()), command);
}

// Closes a pipe opened by popen and answers the command's exit code.
inline int closePipe(std::FILE* pipe, const std::string& command)
{
    return childExitCode(::pclose(pipe), command);
}

// A tool of the build (QV_TOOLS_DIR), quoted for a shell command line.
inline std::string toolCommand(const std::string& name)
{
    const char* dir = std::getenv("QV_TOOLS_DIR");
    return "'" + (dir ? std::string(dir) : std::string(QV_BINARY_DIR) + "/tools") + "/" + name + "'";
}

struct CommandOutput {
    int exitCode = -1;
    std::string out;
};

// Runs a shell command line and answers its exit code and standard output.
inline CommandOutput commandOutput(const std::string& command)
{
    CommandOutput result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    result.exitCode = closePipe(pipe, command);
    return result;
}

} // namespace testsupport
