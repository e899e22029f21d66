#pragma once
// Running a helper program and waiting for it: started from an argument
// vector (never through a shell, so no argument is ever interpreted), with
// nothing on its standard input. And private temporary files for what such
// a program writes.
#include <optional>
#include <string>
#include <vector>

namespace host {

// Runs args[0] (looked up on PATH when it holds no '/') with args as its
// argument vector and waits for it. Its standard output is kept in output
// when one is given, else dropped; its standard error is the caller's. The
// exit code; -1 when it could not be started or did not exit by itself.
// SIGPIPE is at its default in it, whatever this process does with it.
int runChildProcess(const std::vector<std::string>& args, std::string* output = nullptr);

// Makes a new empty file that only this user may read and write, in folder
// (the system's temporary folder, TMPDIR else /tmp, when empty), named with
// the prefix, six random characters and the suffix. Its path; nothing when
// it cannot be made.
std::optional<std::string> makePrivateFile(const std::string& folder, const std::string& suffix,
                                           const std::string& prefix = "qv");

} // namespace host
