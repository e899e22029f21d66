#pragma once
// Tests of files that may not be written: root may write any file, so such
// a test runs its part in a child process (a death test's) that gives up
// root's rights first, becoming the user and group "nobody". The folders it
// works in must let that user in.
#include <fcntl.h>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/child_status.h"

namespace testsupport {

inline constexpr uid_t kNobodyId = 65534;

// In a child process: true once it runs without root's rights.
inline bool dropRootRights()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyId) == 0 && ::setuid(kNobodyId) == 0;
}

// Runs a shell command line without root's rights (as "nobody" when this
// process is root): its exit code and standard output, as commandOutput.
inline CommandOutput commandOutputWithoutRoot(const std::string& command)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        if (dropRootRights())
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        status = -1;
    return CommandOutput{childExitCode(status, command), text};
}

} // namespace testsupport
