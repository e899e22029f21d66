#include "host/system/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "host/system/ending.h"

extern char** environ;

namespace host {

namespace {

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        // SIGPIPE, which this process ignores, at its default in the helper.
        posix_spawnattr_init(&attributes);
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &pipe);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
};

void closeBoth(const int (&fds)[2])
{
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace

int runChildProcess(const std::vector<std::string>& args, std::string* output)
{
    if (args.empty() || args[0].empty())
        return -1;
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    SpawnSetup spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    if (output)
        posix_spawn_file_actions_adddup2(&spawn.actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&spawn.actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool search = args[0].find('/') == std::string::npos;
    const int started = search ? ::posix_spawnp(&pid, argv[0], &spawn.actions, &spawn.attributes, argv.data(), environ)
                               : ::posix_spawn(&pid, argv[0], &spawn.actions, &spawn.attributes, argv.data(), environ);
    if (started != 0) {
        if (output)
            closeBoth(pipeFds);
        return -1;
    }
    if (output) {
        ::close(pipeFds[1]);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                output->append(buffer, size_t(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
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
        if (done < 0 && errno != EINTR)
            return {ChildWait::Outcome::Gone};
        if (ending)
            return {ChildWait::Outcome::NotWaited};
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
    std::string pattern = dir + "/" + prefix + "XXXXXX" + suffix;
    // mkstemps makes the file with mode 0600 and never reuses an existing name.
    const int fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return pattern;
}

} // namespace host
