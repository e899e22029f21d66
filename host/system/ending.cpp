#include "host/system/ending.h"

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/kept_state.h"
#include "host/system/signal_text.h"
#include "host/system/write_all.h"

#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>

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
// asked that the loop has not taken yet, when the latest of them came and
// whether the loop has still to take the session's end, in one word: the
// signal handlers (on whichever thread a signal lands) and the main thread
// change it by compare-and-swap only, so a signal that comes while the
// program answers its question changes the word under the answer and is
// never lost.
struct EndState {
    Phase phase = kNoEnd;
    int signal = 0;
    int code = 0;
    int closes = 0;
    bool sessionUntaken = false;
    // The monotonic clock's milliseconds, low 32 bits.
    uint32_t lastCame = 0;
};

// The closes counted while the loop cannot take them: more than any
// keyboard sends between two of its passes.
constexpr int kMostCloses = 0x7FFF;
// The closes whose arrival is kept one by one; of those after them only
// the latest's, which the word keeps.
constexpr int kKeptArrivals = 8;

uint64_t pack(const EndState& s)
{
    return uint64_t(s.phase) | uint64_t(s.signal & 0x3F) << 2 | uint64_t(s.code & 0xFF) << 8 |
           uint64_t(s.closes & kMostCloses) << 16 | uint64_t(s.sessionUntaken) << 31 | uint64_t(s.lastCame) << 32;
}
EndState unpack(uint64_t word)
{
    return EndState{Phase(word & 3),        int((word >> 2) & 0x3F), int((word >> 8) & 0xFF),
                    int((word >> 16) & kMostCloses), ((word >> 31) & 1) != 0, uint32_t(word >> 32)};
}

std::atomic<uint64_t> gState{kNoEnd};

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the signal handlers use the state");

// When each of the first closes counted in the state came (the monotonic
// clock's milliseconds), by its place among those the loop has not taken:
// written by the signal handler before its count, read by the loop before
// it takes them, so that neither sees the other's half.
std::atomic<int64_t> gArrivals[kKeptArrivals];

// Questions asked through answerUnlessEnding that have not come back.
std::atomic<int> gAsking{0};

static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handlers note when a close came");

// The presses the loop has taken from the state and not handed to the
// program yet (when each came, oldest first), how many of them were there
// as the last one was handed over (they waited with it), and when that one
// came (the monotonic clock) and was handed over (the program's clock). The
// program's loop alone uses them.
struct HeldCloses {
    std::deque<int64_t> came;
    size_t waitedWithLast = 0;
    int64_t lastCame = 0;
    uint32_t lastHanded = 0;
};

HeldCloses& held()
{
    static const KeptState<HeldCloses> presses;
    return *presses;
}

static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers count the questions asked");

constexpr int kSignalExitBase = 128;
static_assert(kHangUpExitCode == kSignalExitBase + SIGHUP);

// Changes the state as change says, by compare-and-swap; false when change
// leaves it as it is.
template <typename Change>
bool changeEnd(Change change)
{
    uint64_t word = gState.load();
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
            s = EndState{kSessionEnd, signal, code, 0, true, 0};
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

// The monotonic clock in milliseconds; signal-safe.
int64_t monotonicMs()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void onSignal(int signal)
{
    if (signal == SIGINT && gAsking.load() == 0) {
        // A close: asked for the first time, or again (the close box pressed
        // again, which the program's question takes as the end). A session's
        // end under way ends the program without it. When it came is noted
        // before it counts, and in the word with it as the latest.
        const int64_t came = monotonicMs();
        changeEnd([&](EndState& s) {
            if (s.phase == kSessionEnd)
                return false;
            if (s.closes < kKeptArrivals)
                gArrivals[s.closes].store(came);
            if (s.phase == kNoEnd)
                s = EndState{kCloseAsked, SIGINT, 0, 0, false, 0};
            s.closes = std::min(s.closes + 1, kMostCloses);
            s.lastCame = uint32_t(came);
            return true;
        });
        return;
    }
    // The session ends, whatever a close asked or the program answered. Once
    // its end is under way a further one (the program's own and the
    // starter's copy of one logout, a hang-up after the termination) changes
    // nothing but a hang-up's code not yet taken: the end writes back all
    // the same, and only the grace (started by the first) cuts it short.
    // A Ctrl+C while a CD dialog asks ends it too, with its own code: the
    // dialog's close is one of its answers (Retry or Exit), and the program
    // cannot ask its own question over it.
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

// Ctrl+C presses waiting while a CD dialog asks end the session (see
// onSignal). The program's loop only.
void endWaitingClosesWhileAsking()
{
    if (gAsking.load() == 0)
        return;
    if (unpack(gState.load()).closes == 0 && held().came.empty())
        return;
    held() = HeldCloses{};
    if (beginSessionEnd(SIGINT, kSignalExitBase + SIGINT))
        startGrace();
}

} // namespace

bool endingOnSignal()
{
    const EndState s = unpack(gState.load());
    return s.phase >= kClosing && s.signal != 0;
}

void setEndingOnSignal(bool ending)
{
    held() = HeldCloses{};
    gState = ending ? pack(EndState{kSessionEnd, SIGTERM, kSignalExitBase + SIGTERM, 0, false, 0}) : pack(EndState{});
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

std::optional<EndingRequest> takeEndingRequest(bool mayClose)
{
    endWaitingClosesWhileAsking();
    std::optional<EndingRequest> request;
    int64_t came[kKeptArrivals] = {};
    int counted = 0;
    uint32_t lastCame = 0;
    changeEnd([&](EndState& s) {
        request.reset();
        counted = 0;
        if (s.sessionUntaken) {
            request = EndingRequest{EndingKind::Session, s.signal};
            s.sessionUntaken = false;
            return true;
        }
        if (s.phase == kSessionEnd || s.closes == 0)
            return false;
        // Read before the count is taken: a handler writes the next place
        // only once the loop's count has gone.
        counted = s.closes;
        lastCame = s.lastCame;
        for (int i = 0; i < std::min(counted, kKeptArrivals); ++i)
            came[i] = gArrivals[i].load();
        s.closes = 0;
        return true;
    });
    HeldCloses& presses = held();
    if (request || unpack(gState.load()).phase == kSessionEnd) {
        // The session's end leaves nothing to close.
        presses = HeldCloses{};
        return request;
    }
    // The latest came within the last 49 days: its whole time from its low
    // bits. Those between the kept ones and the latest are taken as coming
    // right after the last kept one.
    const int64_t nowMs = monotonicMs();
    const int64_t latest = nowMs - int64_t(uint32_t(uint32_t(nowMs) - lastCame));
    for (int i = 0; i < counted; ++i)
        presses.came.push_back(i < kKeptArrivals ? came[i] : i + 1 < counted ? came[kKeptArrivals - 1] : latest);
    if (presses.came.empty() || !mayClose)
        return std::nullopt;
    // Presses that waited together are handed over as far apart as they
    // came, the first at once: the program's question tells a second close
    // by when it reaches it. One that came after the last was handed over
    // is handed at once, as a click of the close box would be.
    const int64_t next = presses.came.front();
    const uint32_t now = clock().milliseconds();
    if (presses.waitedWithLast > 0 && int64_t(int32_t(now - presses.lastHanded)) < next - presses.lastCame)
        return std::nullopt;
    presses.came.pop_front();
    presses.waitedWithLast = presses.came.size();
    presses.lastCame = next;
    presses.lastHanded = now;
    return EndingRequest{EndingKind::Close, SIGINT};
}

void answerClose(bool closes)
{
    // An answer to a question asked before the close reached the program
    // (or before it asks again) is not the close's; a session's end that
    // came meanwhile stands.
    if (!held().came.empty())
        return;
    changeEnd([&](EndState& s) {
        if (s.closes != 0 || s.phase != kCloseAsked)
            return false;
        s = closes ? EndState{kClosing, SIGINT, kSignalExitBase + SIGINT, 0, false, 0} : EndState{};
        return true;
    });
}

AskingUnlessEnding::AskingUnlessEnding()
{
    ++gAsking;
    endWaitingClosesWhileAsking();
}

AskingUnlessEnding::~AskingUnlessEnding()
{
    --gAsking;
}

void logUntakenEndSignal(int status)
{
    int signal = 0;
    changeEnd([&](EndState& s) {
        signal = 0;
        if (!s.sessionUntaken || s.signal == 0 || s.code != (status & 0xFF))
            return false;
        signal = s.signal;
        s.sessionUntaken = false;
        return true;
    });
    if (signal != 0)
        logEvent("signal", signalName(signal));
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
