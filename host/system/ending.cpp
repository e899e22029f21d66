#include "host/system/ending.h"

#include "host/system/eventlog.h"
#include "host/system/signal_text.h"
#include "host/system/write_all.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QV_LEAK_CHECK_AT_EXIT 1
#endif
#endif

namespace host {

namespace {

// Where the end stands. A close waits for the program's answer; a close the
// program accepted and a session's end are under way.
enum Phase : int { kNoEnd = 0, kCloseAsked = 1, kClosing = 2, kSessionEnd = 3 };

// The phase, the signal (0 for the time limit), the exit code, the closes
// asked that the loop has not taken yet and whether it has still to take the
// session's end, in one word: the signal handlers (on whichever thread a
// signal lands) and the main thread change it by compare-and-swap only, so
// a signal that comes while the program answers its question changes the
// word under the answer and is never lost.
struct EndState {
    Phase phase = kNoEnd;
    int signal = 0;
    int code = 0;
    int closes = 0;
    bool sessionUntaken = false;
};

// Closes beyond the second change nothing: the second already ends the
// program without asking.
constexpr int kMostCloses = 3;

int pack(const EndState& s)
{
    return s.phase | (s.signal & 0x3F) << 2 | (s.code & 0xFF) << 8 | s.closes << 16 | int(s.sessionUntaken) << 18;
}
EndState unpack(int word)
{
    return EndState{Phase(word & 3), (word >> 2) & 0x3F, (word >> 8) & 0xFF, (word >> 16) & 3, ((word >> 18) & 1) != 0};
}

std::atomic<int> gState{kNoEnd};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers use the state");

constexpr int kSignalExitBase = 128;
static_assert(kHangUpExitCode == kSignalExitBase + SIGHUP);

// Changes the state as change says, by compare-and-swap; false when change
// leaves it as it is.
template <typename Change>
bool changeEnd(Change change)
{
    int word = gState.load();
    for (;;) {
        EndState s = unpack(word);
        if (!change(s))
            return false;
        if (gState.compare_exchange_weak(word, pack(s)))
            return true;
    }
}

// What the end is doing (EndingWork), for the grace's line.
std::atomic<const char*> gWork{nullptr};

// The exit status once the exit line is written (endGrace), -1 before.
std::atomic<int> gExitStatus{-1};

static_assert(std::atomic<const char*>::is_always_lock_free, "the grace's handler reads the work");

// The grace's line, in the event log and on stderr: the code the process
// ends with and what the end was doing, if that is known. Signal-safe:
// fixed buffers and write(2) only.
void sayGraceOver(const EndState& s)
{
    const char* work = gWork.load();
    if (!work && s.sessionUntaken)
        work = "not-taken";
    SignalText detail;
    appendNumber(detail, uint32_t(s.code));
    if (work) {
        detail.push_back(' ');
        detail += work;
    }
    logEventInSignal("grace-over", std::string_view(detail.data(), detail.size()));

    SignalText said;
    said += program_invocation_short_name;
    said += ": the end was cut short after ";
    appendNumber(said, kEndingGraceSeconds);
    said += " seconds";
    if (work) {
        said += " (";
        said += work;
        said += ")";
    }
    said += "; exit code ";
    appendNumber(said, uint32_t(s.code));
    said.endLine();
    writeAll(STDERR_FILENO, said.data(), said.size());
}

// The rest of the exit ran out of its time: said on stderr only, since
// nothing follows the exit line in the event log. Signal-safe.
void sayExitWorkCut(int status)
{
    SignalText said;
    said += program_invocation_short_name;
    said += ": the exit did not end within ";
    appendNumber(said, kExitWorkSeconds);
    said += " seconds of its exit line; exit code ";
    appendNumber(said, uint32_t(status));
    said.endLine();
    writeAll(STDERR_FILENO, said.data(), said.size());
}

void onAlarm(int)
{
    const int status = gExitStatus.load();
    if (status >= 0) {
        sayExitWorkCut(status);
        ::_exit(status);
    }
    // A stray alarm (another part of the process may time with SIGALRM)
    // ends nothing before an end is under way.
    const EndState s = unpack(gState.load());
    if (s.phase == kSessionEnd) {
        sayGraceOver(s);
        ::_exit(s.code);
    }
}

void handle(int signal, void (*handler)(int));

// The alarm's handler is set only once a session's end is under way or the
// exit line is written, so the alarm stays free for others until then.
void startGrace()
{
    // An end that begins after the exit line finds the exit's own bound.
    if (gExitStatus.load() >= 0)
        return;
    handle(SIGALRM, onAlarm);
    ::alarm(kEndingGraceSeconds);
}

// The session ends with this code; false when its end was already under
// way. A SIGTERM takes over a hang-up's end the loop has not taken yet: the
// kernel hands a pending SIGHUP over first, and several threads may take
// the two at once, so which came first cannot be told.
bool beginSessionEnd(int signal, int code)
{
    bool begun = false;
    changeEnd([&](EndState& s) {
        begun = s.phase != kSessionEnd;
        if (begun) {
            s = EndState{kSessionEnd, signal, code, 0, true};
            return true;
        }
        if (signal != SIGTERM || !s.sessionUntaken || s.code != kHangUpExitCode)
            return false;
        s.signal = signal;
        s.code = code;
        return true;
    });
    return begun;
}

void onSignal(int signal)
{
    if (signal == SIGINT) {
        // A close: asked for the first time, or again (the close box pressed
        // again, which the program's question takes as the end). A session's
        // end under way ends the program without it.
        changeEnd([](EndState& s) {
            if (s.phase == kSessionEnd)
                return false;
            if (s.phase == kNoEnd)
                s = EndState{kCloseAsked, SIGINT, 0, 0, false};
            s.closes = s.closes < kMostCloses ? s.closes + 1 : s.closes;
            return true;
        });
        return;
    }
    // The session ends, whatever a close asked or the program answered. Once
    // its end is under way a further one (the program's own and the
    // starter's copy of one logout, a hang-up after the termination) changes
    // nothing but a hang-up's code not yet taken: the end writes back all
    // the same, and only the grace (started by the first) cuts it short.
    if (beginSessionEnd(signal, kSignalExitBase + signal))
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
    const EndState s = unpack(gState.load());
    return s.phase >= kClosing && s.signal != 0;
}

void setEndingOnSignal(bool ending)
{
    gState = ending ? pack(EndState{kSessionEnd, SIGTERM, kSignalExitBase + SIGTERM, 0, false}) : kNoEnd;
}

void installEndingSignals()
{
    sigset_t ending;
    ::sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        handle(signal, onSignal);
        ::sigaddset(&ending, signal);
    }
    // A starter that held them back over the start hands them over now; one
    // already sent arrives here.
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

void ignoreBrokenPipes()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

void requestSessionEnd(int exitCode)
{
    if (beginSessionEnd(0, exitCode))
        startGrace();
}

std::optional<EndingRequest> takeEndingRequest(bool mainWindowShown)
{
    std::optional<EndingRequest> request;
    changeEnd([&](EndState& s) {
        request.reset();
        if (s.sessionUntaken) {
            request = EndingRequest{EndingKind::Session, s.signal, 0};
            s.sessionUntaken = false;
            return true;
        }
        // Nothing to close yet: the close waits for the main window.
        if (s.phase == kSessionEnd || s.closes == 0 || !mainWindowShown)
            return false;
        request = EndingRequest{EndingKind::Close, s.signal, s.closes};
        s.closes = 0;
        return true;
    });
    return request;
}

void answerClose(bool closes)
{
    changeEnd([&](EndState& s) {
        // An answer to a question asked before the close reached the
        // program (or before it asks again) is not the close's; a session's
        // end that came meanwhile stands.
        if (s.closes != 0 || s.phase != kCloseAsked)
            return false;
        s = closes ? EndState{kClosing, SIGINT, kSignalExitBase + SIGINT, 0, false} : EndState{};
        return true;
    });
}

void endGrace(int status)
{
    // No grace is started from now on, and the one running is put off.
    gExitStatus = status & 0xFF;
    ::alarm(0);
#ifdef QV_LEAK_CHECK_AT_EXIT
    // Once only: the one at the end of the exit is then left out.
    __lsan_do_leak_check();
#endif
    handle(SIGALRM, onAlarm);
    ::alarm(kExitWorkSeconds);
}

bool endingUnderway()
{
    return unpack(gState.load()).phase >= kClosing;
}

int endingExitCode()
{
    const EndState s = unpack(gState.load());
    return s.phase >= kClosing ? s.code : -1;
}

EndingWork::EndingWork(const char* work) : before_(gWork.exchange(work)) {}

EndingWork::~EndingWork()
{
    gWork = before_;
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
