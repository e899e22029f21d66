/*
 * Starts child programs with posix_spawn, giving each a controlled set of descriptors, signals and
 * process group, and sees that children nobody waits for do not stay zombies. Such children go on
 * a locked list, either at the start or later through leaveChild, and each new start first reaps
 * those on it that have ended. There is no thread or SIGCHLD handler for this, so an ended child
 * may stay until the next start.
 */
#include "host/system/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

extern char** environ;

namespace host {

namespace {

// The children left to this module, not yet reaped.
struct Left {
    std::mutex lock;
    std::vector<pid_t> pids;
};

// Leaked on purpose: starts happen from exit handlers.
Left& left()
{
    static Left& l = *new Left();
    return l;
}

void reapEnded(std::vector<pid_t>& pids)
{
    // Asks for the listed pids one by one rather than for any child, which would take the status
    // of a child its starter still waits for. ECHILD means the pid is no longer a child to wait
    // for, so its entry goes too.
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) {
                                  int status = 0;
                                  const pid_t done = ::waitpid(pid, &status, WNOHANG);
                                  return done == pid || (done < 0 && errno == ECHILD);
                              }),
               pids.end());
}

// A file that starts with "#!".
bool isScript(const std::string& path)
{
    char start[2] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool script = ::read(fd, start, sizeof start) == ssize_t(sizeof start) && start[0] == '#' && start[1] == '!';
    ::close(fd);
    return script;
}

std::vector<char*> pointers(const std::vector<std::string>& texts)
{
    // The pointers lead into texts, which must outlive the result unchanged. The closing null is
    // the end mark exec needs for both arguments and environment.
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (const std::string& t : texts)
        out.push_back(const_cast<char*>(t.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace

SpawnResult spawnProgram(const std::vector<std::string>& args, bool searchPath, const std::vector<std::string>* env,
                         const SpawnOptions& options)
{
    SpawnResult result;
    if (args.empty() || args[0].empty()) {
        result.error = ENOENT;
        return result;
    }
    posix_spawn_file_actions_t actions;
    if (int e = ::posix_spawn_file_actions_init(&actions)) {
        result.error = e;
        return result;
    }
    // The actions run in the child in the order added: the output descriptor must be copied to 1
    // and 2 before everything from 3 up is closed.
    if (options.output >= 0 || options.helper)
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.output >= 0) {
        ::posix_spawn_file_actions_adddup2(&actions, options.output, 1);
        if (!options.errorKept)
            ::posix_spawn_file_actions_adddup2(&actions, options.output, 2);
    } else if (options.helper) {
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts with every signal at its default, whatever the
    // starter's ending had set (SIGPIPE too, which the starter ignores: a
    // browser command or a shell pipeline ends as it would anywhere), and
    // none blocked but the ending signals it is to take itself.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // A blocked signal stays blocked across exec, so only a program that unblocks the ending
    // signals itself may be started with them held; a script gets an empty mask.
    sigset_t mask;
    sigset_t all;
    ::sigemptyset(&mask);
    ::sigfillset(&all);
    if (options.holdEndingSignals && !isScript(args[0])) {
        for (const int signal : {SIGTERM, SIGHUP, SIGINT})
            ::sigaddset(&mask, signal);
    }
    ::posix_spawnattr_setsigmask(&attributes, &mask);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Group 0 makes the child leader of a new process group, so a Ctrl-C at the terminal, sent to
    // the foreground group, does not reach it with the starter.
    if (options.helper) {
        ::posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    ::posix_spawnattr_setflags(&attributes, flags);

    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp;
    if (env)
        envp = pointers(*env);

    Left& l = left();
    // Held from the reaping to the new entry: once a child is reaped its pid may be given out
    // again, and its old entry must be gone before another start here can list that number.
    std::lock_guard<std::mutex> guard(l.lock);
    reapEnded(l.pids);
    pid_t pid = 0;
    char** const environment = env ? envp.data() : environ;
    // Both calls return the error number itself; errno is not where to look.
    const int e = searchPath ? ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environment)
                             : ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environment);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (e != 0) {
        result.error = e;
        return result;
    }
    // A waited child stays off the list, or a later start could reap it and its waiter would lose
    // the status.
    if (!options.waited)
        l.pids.push_back(pid);
    result.started = true;
    result.pid = pid;
    return result;
}

void leaveChild(int pid)
{
    // To waitpid, 0 means any child of the caller's group and -1 any child at all, so such a value
    // on the list would reap children of others.
    if (pid <= 0)
        return;
    Left& l = left();
    std::lock_guard<std::mutex> guard(l.lock);
    l.pids.push_back(pid);
}

} // namespace host
