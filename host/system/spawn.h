#pragma once
// Starts a program by argument vector, never through a shell, and does not
// wait for it: descriptors above 2 are closed in the child, which runs in
// this process's current folder with every signal at its default (SIGPIPE,
// which the suite ignores, too) and none blocked.
//
// Every child host/ starts comes through here, under these rules: a program
// of the suite (host/system/program_start.h), the print command (lp), the
// browser command and a tool's helper that it waits for (runChildProcess,
// host/system/child_process.h). What differs is only where its standard
// streams go, which each starter chooses below.
//
// Each child is reaped once, by its one owner: the starter that waits for
// it (SpawnOptions::waited), else this module, which reaps the children
// left to it as they end, at the next start, so a long-running starter
// leaves no zombies behind. It never reaps a child another part waits for.
#include <string>
#include <vector>

namespace host {

struct SpawnResult {
    bool started = false;
    int error = 0;  // errno when not started
    int pid = 0;    // when started
};

// How the child is started beyond its arguments.
struct SpawnOptions {
    // The child's standard output and error go to this descriptor, and its
    // input is /dev/null; -1 leaves all three this process's, but a
    // helper's.
    int output = -1;
    // With output, the child's standard error stays this process's: a
    // tool's helper that the tool waits for, whose complaints are for the
    // tool's user to read.
    bool errorKept = false;
    // A helper (the print command, a browser command), not a program of the
    // suite. It leads a process group of its own: a run of the suite
    // (qvchain) tells it from the suite's own programs, and a signal sent to
    // the suite's group does not reach it. And it has none of this
    // process's standard streams: its input is /dev/null, its output and
    // error go to output, else to /dev/null, so that whatever reads this
    // program's output (a pipe, qvchain's reader) is not held open by a
    // helper that runs on after the program.
    bool helper = false;
    // The child starts with SIGTERM, SIGHUP and SIGINT blocked: a program of
    // the suite takes them as its first step (host/system/signals_first.cpp),
    // so one sent while the program is being loaded waits for it and ends
    // it in order. Not for a script: the shell it runs would keep them
    // blocked.
    bool holdEndingSignals = false;
    // The starter waits for the child and reaps it itself (a helper whose
    // end it looks at); one it no longer waits for it hands back with
    // leaveChild. Otherwise the child is left to this module.
    bool waited = false;
};

// args[0] is the program: a host path, or with searchPath a name looked up
// on the search path. env null: this process's environment.
SpawnResult spawnProgram(const std::vector<std::string>& args, bool searchPath,
                         const std::vector<std::string>* env = nullptr, const SpawnOptions& options = {});

// A child started with SpawnOptions::waited, still running, that its
// starter no longer waits for: reaped here once it has ended.
void leaveChild(int pid);

} // namespace host
