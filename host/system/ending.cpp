#include "host/system/ending.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace host {

namespace {

// Written by the signal handlers (on whichever thread the signal lands), read
// by the main thread: plain flags a handler may set.
struct EndingState {
    volatile std::sig_atomic_t signal = 0;     // the first signal, 0 for none
    volatile std::sig_atomic_t exitCode = -1;  // -1: no end asked for
    volatile std::sig_atomic_t kind = 0;       // EndingKind
    volatile std::sig_atomic_t pending = 0;    // the loop has not run it yet
};

EndingState gEnding;

constexpr int kSignalExitBase = 128;

void endAtOnce(int code)
{
    ::_exit(code);
}

void onGraceOver(int)
{
    // A stray alarm (another part of the process may time with SIGALRM)
    // ends nothing.
    if (gEnding.exitCode < 0)
        return;
    endAtOnce(gEnding.exitCode >= 0 ? int(gEnding.exitCode) : 1);
}

void handle(int signal, void (*handler)(int));

// The grace's alarm handler is set only once an end is under way, so the
// alarm stays free for others until then.
void startGrace()
{
    handle(SIGALRM, onGraceOver);
    ::alarm(kEndingGraceSeconds);
}

void onSignal(int signal)
{
    // Asked again (or asked while the time limit ends the run): at once.
    if (gEnding.exitCode >= 0)
        endAtOnce(kSignalExitBase + signal);
    gEnding.signal = signal;
    gEnding.kind = std::sig_atomic_t(signal == SIGINT ? EndingKind::Close : EndingKind::Session);
    gEnding.exitCode = kSignalExitBase + signal;
    gEnding.pending = 1;
    // A close may ask the person at the program, who answers in their own
    // time: only the end of a session has a grace.
    if (signal != SIGINT)
        startGrace();
}

void handle(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Waits the program was in go on; the next pass of its loop sees the request.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

bool endingOnSignal()
{
    return gEnding.signal != 0;
}

void setEndingOnSignal(bool ending)
{
    gEnding.signal = ending ? SIGTERM : 0;
}

void installEndingSignals()
{
    sigset_t ending;
    ::sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        handle(signal, onSignal);
        ::sigaddset(&ending, signal);
    }
    // A starter that held them back over the start (qvchain) hands them
    // over now; one already sent arrives here.
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

void requestSessionEnd(int exitCode)
{
    if (gEnding.exitCode >= 0)
        return;
    gEnding.kind = std::sig_atomic_t(EndingKind::Session);
    gEnding.exitCode = exitCode;
    gEnding.pending = 1;
    startGrace();
}

std::optional<EndingRequest> takeEndingRequest()
{
    if (!gEnding.pending)
        return std::nullopt;
    gEnding.pending = 0;
    return EndingRequest{EndingKind(int(gEnding.kind)), int(gEnding.signal)};
}

bool endingUnderway()
{
    return gEnding.exitCode >= 0;
}

int endingExitCode()
{
    return int(gEnding.exitCode);
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "signal";
    }
}

} // namespace host
