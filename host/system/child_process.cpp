/*
 * Starts helper programs through spawnProgram and reaps them with waitpid, either blocking until
 * the end or polling up to a bound, and makes temporary files for their output. A child's pid can
 * be reaped only once, so each child needs a single waiter at a time.
 */
#include "host/system/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "host/system/ending.h"
#include "host/system/spawn.h"

namespace host {

int runChildProcess(const std::vector<std::string>& args, std::string* output)
{
    if (args.empty() || args[0].empty())
        return -1;
    // What it writes to its output: a pipe read here, else /dev/null.
    int pipeFds[2] = {-1, -1};
    if (output ? ::pipe2(pipeFds, O_CLOEXEC) != 0
               : (pipeFds[1] = ::open("/dev/null", O_WRONLY | O_CLOEXEC)) < 0)
        return -1;
    SpawnOptions options;
    options.output = pipeFds[1];
    options.errorKept = true;
    options.waited = true;
    const bool search = args[0].find('/') == std::string::npos;
    const SpawnResult started = spawnProgram(args, search, nullptr, options);
    ::close(pipeFds[1]);
    // Drained to its end before the wait, because a child that fills the pipe would block and
    // never exit. The end arrives only since this process has closed its own write end.
    if (output && started.started) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                output->append(buffer, size_t(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
    if (output)
        ::close(pipeFds[0]);
    // Tested after both descriptors are closed, so a failed start leaks neither.
    if (!started.started)
        return -1;
    int status = 0;
    while (::waitpid(started.pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Exit code 3 gives 3; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildWait waitForChild(int pid, std::chrono::milliseconds bound)
{
    constexpr auto kLook = std::chrono::milliseconds(10);
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const bool ending = endingUnderway();
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return {ChildWait::Outcome::Ended, status};
        // An interrupted look counts as still running and goes on to the checks below.
        if (done < 0 && errno != EINTR)
            return {ChildWait::Outcome::Gone};
        if (ending)
            return {ChildWait::Outcome::NotWaited};
        // Tested after the look, so even a zero bound looks once. A bound of 25 ms ends at about
        // the fourth look, near 30 ms.
        if (std::chrono::steady_clock::now() >= until)
            return {ChildWait::Outcome::Running};
        std::this_thread::sleep_for(kLook);
    }
}

std::optional<std::string> makePrivateFile(const std::string& folder, const std::string& suffix,
                                           const std::string& prefix)
{
    std::string dir = folder;
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        dir = tmp && *tmp ? tmp : "/tmp";
    }
    // The suffix length tells mkstemps where the six X stand: "/tmp/qvXXXXXX.txt" passes 4. It
    // writes the chosen name into this string, which is then the result.
    std::string pattern = dir + "/" + prefix + "XXXXXX" + suffix;
    // mkstemps makes the file with mode 0600 and never reuses an existing name.
    const int fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return pattern;
}

} // namespace host
