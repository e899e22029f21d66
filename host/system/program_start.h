#pragma once
// Starting another program of the suite, as the programs do with WinExec:
// the first item of the command line names the program, the rest are its
// arguments. Only the suite's own programs start (QV, QVPW32, Assessment,
// Creative, tallyport: the file name without ".exe", any case), from the
// folder of the suite's programs, never through a shell.
//
// Host settings read here:
//   programs   host folder of the suite's programs (default: the folder of
//              the running program)
//   starts     run | log   (log: the start is only logged; default run)
//
// Event log: "program-start <command line> -> <host path>" (with
// " (not started)" under starts=log), or "program-start-failed <command
// line> <reason>".
#include <string_view>

namespace host {

// 33 started, 2 not found (or not one of the suite's programs), 0 out of
// resources. show is not looked at.
int winExec(std::string_view commandLine, int show);

} // namespace host
