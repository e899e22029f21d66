#pragma once
// The exit code of a child process that a test started (a tool run through
// std::system or popen), -1 when it did not exit. A child that ended on a
// sanitizer report (exit code 86, set in tests/sanitizers/env.sh) fails the
// test that started it, whatever exit code the test then expects.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/shell_output.h"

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

// Runs a shell command line and answers its exit code and standard output.
struct CommandOutput {
    int exitCode = -1;
    std::string out;
};

inline CommandOutput commandOutput(const std::string& command)
{
    ShellOutput run = shellOutput(command);
    return CommandOutput{childExitCode(run.status, command), std::move(run.out)};
}

} // namespace testsupport
