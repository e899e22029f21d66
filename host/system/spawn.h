#pragma once
// Starts a program by argument vector, never through a shell, and does not
// wait for it: descriptors above 2 are closed in the child, which runs in
// this process's current folder. Children that have ended are reaped at the
// next start, so a long-running starter leaves no zombies behind.
#include <string>
#include <vector>

namespace host {

struct SpawnResult {
    bool started = false;
    int error = 0;  // errno when not started
};

// args[0] is the program: a host path, or with searchPath a name looked up
// on the search path. env null: this process's environment.
SpawnResult spawnProgram(const std::vector<std::string>& args, bool searchPath,
                         const std::vector<std::string>* env = nullptr);

} // namespace host
