#pragma once
// Running a helper program and waiting for it: started from an argument
// vector (never through a shell, so no argument is ever interpreted), with
// nothing on its standard input. And private temporary files for what such
// a program writes.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace host {

// How a bounded wait for a child came out.
struct ChildWait {
    enum class Outcome {
        Ended,      // status holds its wait status
        Running,    // still running when the bound came
        NotWaited,  // still running when the program's end began
        Gone,       // not this process's child (reaped elsewhere)
    };
    Outcome outcome;
    int status = 0;
};

// Waits for a started child at most bound, and not once the program's end is
// under way: an end that begins meanwhile stops the wait, so that none of
// the grace goes to it. The end is read before each look, so the look that
// follows still finds a child that ended meanwhile. A child still running
// is left as it is, to be reaped later.
ChildWait waitForChild(int pid, std::chrono::milliseconds bound);

// Runs args[0] (looked up on PATH when it holds no '/') with args as its
// argument vector and waits for it. Its standard output is kept in output
// when one is given, else dropped; its standard error is the caller's. The
// exit code; -1 when it could not be started or did not exit by itself.
// Started as every child is (host/system/spawn.h): no descriptor of this
// process above 2, every signal at its default and none blocked.
int runChildProcess(const std::vector<std::string>& args, std::string* output = nullptr);

// Makes a new empty file that only this user may read and write, in folder
// (the system's temporary folder, TMPDIR else /tmp, when empty), named with
// the prefix, six random characters and the suffix. Its path; nothing when
// it cannot be made.
std::optional<std::string> makePrivateFile(const std::string& folder, const std::string& suffix,
                                           const std::string& prefix = "qv");

} // namespace host
