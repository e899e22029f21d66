#pragma once
// How a program ends when it is told to from outside. SIGTERM and SIGHUP (a
// logout, a shutdown) end the session as the system does (WM_QUERYENDSESSION,
// then WM_ENDSESSION, which the program cannot refuse here); SIGINT closes
// the main window; the headless time limit ends the session too. The signal
// handler only notes the request: the next pass of the program's message
// loop runs it (host/ui/input.h), so the program's own clean-up and every
// destructor run and the players' data is written back. A second signal, or
// kEndingGraceSeconds without the end of a session, ends the process at once
// (a close waits for the program's question to be answered).
//
// After an orderly end the process exits with its code once the program has
// cleaned up: 128 + the signal's number, or the time limit's 124.
#include <optional>

namespace host {

// True once the program ends on a signal. Neither then nor at the time
// limit (endingUnderway) does it start another program: a logout must not
// launch the next one.
bool endingOnSignal();
// Marks the program as ending on a signal, or not (tests of what it starts).
void setEndingOnSignal(bool ending);

inline constexpr unsigned kEndingGraceSeconds = 5;

// Turns SIGTERM, SIGHUP and SIGINT into requests and unblocks them, so that
// one a starter held back over the start arrives now. The suite's programs
// do it before anything else they do (host/system/signals_first.cpp);
// startProcess does it again for every other program and tool.
void installEndingSignals();

// Asks for the session's end with this exit code (the headless time limit);
// nothing when an end is already under way.
void requestSessionEnd(int exitCode);

enum class EndingKind {
    Session,  // WM_QUERYENDSESSION and WM_ENDSESSION to every top-level window
    Close,    // the main window's close command
};
struct EndingRequest {
    EndingKind kind;
    int signal;  // 0 for the time limit
};
// The request the loop has not run yet, once.
std::optional<EndingRequest> takeEndingRequest();

// True once an orderly end has been asked for.
bool endingUnderway();
// The exit code of the orderly end, -1 when none was asked for.
int endingExitCode();

// "SIGTERM" and the like.
const char* signalName(int signal);

} // namespace host
