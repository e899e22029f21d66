#pragma once
// How a program ends when it is told to from outside. SIGTERM and SIGHUP (a
// logout, a shutdown) end the session as the system does (WM_QUERYENDSESSION,
// then WM_ENDSESSION, which the program cannot refuse here); the headless
// time limit ends the session too. SIGINT asks the main window to close, as
// its close box does: a request the program may turn down, so nothing ends
// until the program answers that it closes (answerClose). The signal handler
// only notes the request: the next pass of the program's message loop runs
// it (host/ui/input.h), so the program's own clean-up and every destructor
// run and the players' data is written back.
//
// A session's end has kEndingGraceSeconds: its end ends the process at
// once, with the end's code, and says so (a "grace-over" line in the event
// log, one on stderr): the program's own exit line never comes. Once the
// exit line is written the grace is over, and every exit, a session's or
// not, has kExitWorkSeconds for the rest (the libraries' exit work, the
// standard streams' flush): one that hangs there leaves with its exit
// status, said on stderr only (the exit line stays the event log's last).
// Once under way it finishes whatever further SIGTERM or SIGHUP come (one logout
// signals the program and its starter, a desktop adds a hang-up): only the
// grace, or SIGKILL, cuts it short. Each SIGINT that reaches the
// program asks for a close, two before the loop runs as two presses of the
// close box (the program's second close); during a session's end it adds
// nothing. A SIGTERM, SIGHUP or the time limit while a close waits for its
// answer, or after the program accepted it, ends the session in order all
// the same.
//
// A lost display (its server ended with the session) ends the session as a
// hang-up does, with its code (kHangUpExitCode), without a signal. A SIGTERM
// that comes before the loop has taken a hang-up's end (the two pending
// together, in whichever order the system hands them over) makes it the
// termination's.
//
// After an orderly end the process exits with its code once the program has
// cleaned up: 128 + the signal's number, or the time limit's 124.
#include <optional>

namespace host {

// True once the program ends on a signal (a session's end, or a close it
// accepted). Neither then nor at the time limit (endingUnderway) does it
// start another program: a logout must not launch the next one.
bool endingOnSignal();
// Marks the program as ending on a signal, or not (tests of what it starts).
void setEndingOnSignal(bool ending);

inline constexpr unsigned kEndingGraceSeconds = 5;
// What is left of an exit once its exit line is written.
inline constexpr unsigned kExitWorkSeconds = 3;
// A hang-up's code (128 + SIGHUP), a lost display's too.
inline constexpr int kHangUpExitCode = 129;

// Turns SIGTERM, SIGHUP and SIGINT into requests and unblocks them, so that
// one a starter held back over the start arrives now. The suite's programs
// do it before anything else they do (host/system/signals_first.cpp);
// startProcess does it again for every other program and tool.
void installEndingSignals();

// Ignores SIGPIPE, so that a pipe or a socket whose reader has gone fails
// the write (EPIPE) instead of ending the program unsaved. The suite's
// programs do it with installEndingSignals, first; the command-line tools
// keep the default, as a pipeline's tools do. What the suite starts gets
// SIGPIPE at its default again (host/system/spawn.h).
void ignoreBrokenPipes();

// Asks for the session's end with this exit code (the headless time limit,
// a lost display's kHangUpExitCode); nothing when a session's end is
// already under way.
void requestSessionEnd(int exitCode);

enum class EndingKind {
    Session,  // WM_QUERYENDSESSION and WM_ENDSESSION to every top-level window
    Close,    // the main window's close command: one press of the close box
};
struct EndingRequest {
    EndingKind kind;
    int signal;   // 0 for the time limit
};
// The request the loop has not run yet, once: the session's end, else the
// next Ctrl+C's close. Presses wait while mayClose says no window can take
// one yet (none shown, or the last one's close not yet taken in). Presses
// that waited together are handed over one at a time, as far apart on the
// program's clock as they came, so that a question that takes a second
// close a while after the first as its yes tells them apart; one that comes
// after the last was handed over is handed over at once.
std::optional<EndingRequest> takeEndingRequest(bool mayClose = true);

// The program's answer to the close a SIGINT asked for, from where its close
// path decides (its quit question, or a close that ends at once): true
// closes, and the end is under way with the signal's exit code; false stays,
// and the request is forgotten as if it had never come. Nothing when no
// signal's close has reached the program.
void answerClose(bool closes);

// The signal line of a session's end that the program's loop never took
// (the program ended before its loop's first pass, or without it), when the
// process exits with that end's code: written once, before the exit line,
// so that every end on a signal says which.
void logUntakenEndSignal(int status);

// The exit line is written with this exit status: the grace is over, and
// the rest of the exit has kExitWorkSeconds, after which the alarm ends the
// process with the status. In a sanitizer's build its leak check runs here
// first (as it would at the end of the exit), so that the bound takes
// nothing of it.
void endGrace(int status);

// True once an orderly end has been asked for (and a close accepted).
bool endingUnderway();
// The exit code of the orderly end, -1 when none is under way.
int endingExitCode();

// While one lives, a question that retries or gives up (a CD dialog) is
// asked: a Ctrl+C then, or one waiting as it begins, ends the program as a
// session's end does, with the interrupt's code (130). The dialog's close is
// one of its answers and the program cannot ask its own question over it.
class AskingUnlessEnding {
public:
    AskingUnlessEnding();
    ~AskingUnlessEnding();
    AskingUnlessEnding(const AskingUnlessEnding&) = delete;
    AskingUnlessEnding& operator=(const AskingUnlessEnding&) = delete;
};

// Asks a question whose answer would retry or give up (a CD dialog), unless
// an end is under way: nothing then, and nothing when one began while it
// asked (a Ctrl+C among them), as the end closes the dialog and that answer
// is nobody's. The caller neither retries nor gives up, and its loop ends
// the program with the end's code.
template <typename Ask>
auto answerUnlessEnding(Ask ask) -> std::optional<decltype(ask())>
{
    const AskingUnlessEnding asking;
    if (endingUnderway())
        return std::nullopt;
    auto answer = ask();
    if (endingUnderway())
        return std::nullopt;
    return answer;
}

// What the end is doing, for the grace's line: a text that lasts as long as
// the process (a literal), or null for nothing. An EndingWork names it for
// its own lifetime (the write-back of a save, the display's work), the one
// before it back at its end. With nothing named, the line says
// "not-taken" while the program's loop has not taken the session's end.
class EndingWork {
public:
    explicit EndingWork(const char* work);
    ~EndingWork();
    EndingWork(const EndingWork&) = delete;
    EndingWork& operator=(const EndingWork&) = delete;

private:
    const char* before_;
};

// "SIGTERM" and the like.
const char* signalName(int signal);

} // namespace host
