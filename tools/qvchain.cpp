// qvchain: runs a program of the suite and waits for the whole chain of
// programs it starts (at its exit, and they at theirs).
//
//   qvchain [--] PROGRAM [ARGS...]
//
// The chain runs in a process group of its own under this process as the
// child subreaper, so every program started from it comes back here when its
// starter has ended. Prints "exit PID NAME CODE" for each program as it ends
// (128 + N for signal N), forwards Ctrl+C, hang-up and termination to the
// whole chain once, and exits with the first non-zero code of the chain's
// programs, else 0 (2 for bad arguments, 127 when PROGRAM cannot be
// started), as soon as no process of the chain's group is left. What a
// program starts in a group of its own (a helper: the browser, a print's
// lp) is not the chain's: its end is neither printed nor counted, and it is
// never waited for, nor sent the forwarded signals. One that
// ends while the chain runs is reaped here; one still running when the chain
// has ended runs on by itself, and the system reaps it. PROGRAM starts with
// those signals blocked: a program of the suite takes them as its first
// step (host/system/ending.h), so none sent while it starts is lost.
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

namespace {

volatile sig_atomic_t gChainGroup = 0;

void forward(int signal)
{
    if (gChainGroup > 0)
        ::kill(-pid_t(gChainGroup), signal);
}

// The name of an ended program that has not been reaped yet.
std::string programName(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? "?" : name;
}

// The ending signals are held from the process's first step, before the
// libraries' initialisers and main: one sent while this process starts
// waits to be passed on to the chain instead of ending it unseen. The mask
// it was started with is the chain's.
sigset_t gStartMask;

void holdEndingSignals(int, char**, char**)
{
    sigset_t ending;
    ::sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaddset(&ending, signal);
    ::sigprocmask(SIG_BLOCK, &ending, &gStartMask);
}

using PreinitEntry = void (*)(int, char**, char**);
__attribute__((section(".preinit_array"), used)) const PreinitEntry gHoldEndingSignals = holdEndingSignals;

// True while a process of the chain's group is left, reaped or not.
bool chainRuns(pid_t group)
{
    return ::kill(-group, 0) == 0 || errno != ESRCH;
}

int exitCode(const siginfo_t& info)
{
    if (info.si_code == CLD_EXITED)
        return info.si_status;
    return 128 + info.si_status;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--") == 0)
        ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: qvchain [--] PROGRAM [ARGS...]\n");
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::fprintf(stderr, "qvchain: cannot wait for the chain: %s\n", std::strerror(errno));
        return 2;
    }

    struct sigaction action {};
    action.sa_handler = forward;
    ::sigemptyset(&action.sa_mask);
    sigset_t ending;
    ::sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
        ::sigaddset(&ending, signal);
    }
    // Held (since the first step) until the chain's group exists, so none
    // is lost; the program starts with them held too and takes them as its
    // first step.
    const sigset_t before = gStartMask;

    // The chain's own group: Ctrl+C at the terminal reaches this process
    // alone, and reaches each program of the chain once, forwarded.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setsigdefault(&attributes, &ending);
    sigset_t held = before;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaddset(&held, signal);
    ::posix_spawnattr_setsigmask(&attributes, &held);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int e = ::posix_spawnp(&pid, argv[first], nullptr, &attributes, argv + first, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (e != 0) {
        std::fprintf(stderr, "qvchain: cannot start %s: %s\n", argv[first], std::strerror(e));
        return 127;
    }
    gChainGroup = pid;
    // Taken from now on, even when this process was started with them
    // blocked: they are the chain's to have.
    sigset_t taken = before;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigdelset(&taken, signal);
    ::sigprocmask(SIG_SETMASK, &taken, nullptr);

    int result = 0;
    while (chainRuns(pid)) {
        siginfo_t info{};
        // Look first, so the ended program's name can still be read.
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            break;  // ECHILD: nothing of the chain is left to wait for
        }
        const pid_t ended = info.si_pid;
        const std::string name = programName(ended);
        // Read before the reap: a process reaped has no group.
        const bool ofChain = ::getpgid(ended) == pid_t(gChainGroup);
        siginfo_t reaped{};
        while (::waitid(P_PID, id_t(ended), &reaped, WEXITED) != 0 && errno == EINTR) {
        }
        if (!ofChain)
            continue;
        const int code = exitCode(info);
        std::printf("exit %d %s %d\n", int(ended), name.c_str(), code);
        std::fflush(stdout);
        if (result == 0)
            result = code;
    }
    return result;
}
