#include "host/print/cups_submit.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace host {

bool isValidQueueName(std::string_view queue)
{
    if (queue.empty() || queue.size() > 40 || queue[0] == '-' || queue[0] == '.')
        return false;
    for (char c : queue) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

bool submitToCups(const std::string& queue, const std::string& title, const std::string& file)
{
    if (!isValidQueueName(queue))
        return false;
    std::string cleanTitle = title;
    for (char& c : cleanTitle) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    // Everything the child needs is built before the fork: after it only
    // exec and _exit run.
    std::vector<std::string> args = {"lp", "-d", queue, "-t", cleanTitle, "--", file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // SIGPIPE, which this process ignores, at its default for lp.
        ::signal(SIGPIPE, SIG_DFL);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace host
