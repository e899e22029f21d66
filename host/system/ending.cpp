#include "host/system/ending.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace host {

namespace {

// Where the end stands. A close waits for the program's answer; a close the
// program accepted and a session's end are under way.
enum Phase : int { kNoEnd = 0, kCloseAsked = 1, kClosing = 2, kSessionEnd = 3 };

// The phase, the signal (0 for the time limit) and the exit code in one
// word: the signal handlers (on whichever thread a signal lands) and the
// main thread change it by compare-and-swap, so a signal that comes while
// the program answers its question is never lost.
int pack(Phase phase, int signal, int code)
{
    return phase | (signal & 0x3F) << 2 | (code & 0xFF) << 8;
}
Phase phaseOf(int state)
{
    return Phase(state & 3);
}
int signalOf(int state)
{
    return (state >> 2) & 0x3F;
}
int codeOf(int state)
{
    return (state >> 8) & 0xFF;
}

std::atomic<int> gState{kNoEnd};
// The loop has not run the request yet.
std::atomic<int> gPending{0};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers use the state");

constexpr int kSignalExitBase = 128;

void endAtOnce(int code)
{
    ::_exit(code);
}

void onGraceOver(int)
{
    // A stray alarm (another part of the process may time with SIGALRM)
    // ends nothing.
    const int state = gState.load();
    if (phaseOf(state) == kSessionEnd)
        endAtOnce(codeOf(state));
}

void handle(int signal, void (*handler)(int));

// The grace's alarm handler is set only once a session's end is under way,
// so the alarm stays free for others until then.
void startGrace()
{
    handle(SIGALRM, onGraceOver);
    ::alarm(kEndingGraceSeconds);
}

void onSignal(int signal)
{
    int state = gState.load();
    if (signal == SIGINT) {
        // A close: asked for the first time, or again (the program's second
        // close, which its question takes as the end). A session's end
        // already under way ends the program without it.
        for (;;) {
            const Phase phase = phaseOf(state);
            if (phase == kSessionEnd)
                return;
            const int next = phase == kClosing ? state : pack(kCloseAsked, SIGINT, 0);
            if (gState.compare_exchange_weak(state, next))
                break;
        }
        gPending = 1;
        return;
    }
    // The session ends, whatever a close asked or the program answered; a
    // second end of the session in its grace ends the process at once.
    for (;;) {
        if (phaseOf(state) == kSessionEnd)
            endAtOnce(kSignalExitBase + signal);
        if (gState.compare_exchange_weak(state, pack(kSessionEnd, signal, kSignalExitBase + signal)))
            break;
    }
    gPending = 1;
    startGrace();
}

void handle(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    // One ending signal at a time on a thread.
    sigemptyset(&action.sa_mask);
    for (const int ending : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&action.sa_mask, ending);
    // Waits the program was in go on; the next pass of its loop sees the request.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

bool endingOnSignal()
{
    const int state = gState.load();
    return phaseOf(state) >= kClosing && signalOf(state) != 0;
}

void setEndingOnSignal(bool ending)
{
    gState = ending ? pack(kSessionEnd, SIGTERM, kSignalExitBase + SIGTERM) : kNoEnd;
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
    int state = gState.load();
    do {
        if (phaseOf(state) == kSessionEnd)
            return;
    } while (!gState.compare_exchange_weak(state, pack(kSessionEnd, 0, exitCode)));
    gPending = 1;
    startGrace();
}

std::optional<EndingRequest> takeEndingRequest(bool mainWindowShown)
{
    if (gPending.exchange(0) == 0)
        return std::nullopt;
    const int state = gState.load();
    const Phase phase = phaseOf(state);
    if (phase == kNoEnd)
        return std::nullopt;
    if (phase != kSessionEnd && !mainWindowShown) {
        // Nothing to close yet: the close waits for the main window.
        gPending = 1;
        return std::nullopt;
    }
    return EndingRequest{phase == kSessionEnd ? EndingKind::Session : EndingKind::Close, signalOf(state)};
}

void answerClose(bool closes)
{
    // An answer to a question asked before the close reached the program
    // (or before it asks again) is not the close's.
    if (gPending.load() != 0)
        return;
    int state = gState.load();
    if (phaseOf(state) != kCloseAsked)
        return;
    // A session's end that came meanwhile stands.
    gState.compare_exchange_strong(state, closes ? pack(kClosing, SIGINT, kSignalExitBase + SIGINT) : kNoEnd);
}

bool endingUnderway()
{
    return phaseOf(gState.load()) >= kClosing;
}

int endingExitCode()
{
    const int state = gState.load();
    return phaseOf(state) >= kClosing ? codeOf(state) : -1;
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
