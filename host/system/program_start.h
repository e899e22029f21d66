#pragma once
// Program starts between the suite's programs, as WinExec starts them.
//
// The command line is split as Windows splits it (host/system/command_line.h).
// Only the suite's own programs start: the first item's file name without
// ".exe" must be QV, QVPW32, Assessment, Creative or tallyport (any case), and
// the executable of that name in the "programs" folder runs. A first item
// with folders must also name an existing file as a Windows path (the
// install's placeholder). Nothing else is ever run: no search path, no file
// of an install, no shell. The rest of the line becomes the arguments; the
// program runs in this process's current folder with this process's host
// settings in its environment, and is not waited for. It starts with the
// ending signals held, which it takes as its first step
// (host/system/signals_first.cpp): one sent while it is being loaded ends it
// in order.
//
// Host settings:
//   programs  host folder of the suite's programs (default: the folder of
//             the running executable)
//   starts    run | log: log only, nothing starts, result 33 (default run)
//
// Event log: "program-start LINE -> HOST-PATH" (" (not started)" under
// starts=log, "program-start LINE (not started: ending)" when the program
// ends on a signal), or "program-start-failed LINE REASON" with REASON
// not-found, not-a-suite-program or "spawn: ERROR", also written to the
// error output.
#include <string>
#include <string_view>

namespace host {

inline constexpr int kWinExecStarted = 33;
inline constexpr int kWinExecNotFound = 2;
inline constexpr int kWinExecNoResources = 0;

// 33 started, 2 not found, 0 out of resources. show is ignored. Safe to call
// from an exit handler: a program ending on a signal starts nothing and
// still answers 33.
int winExec(std::string_view commandLine, int show);

// The host folder the suite's programs run from.
std::string programsFolder();

} // namespace host
