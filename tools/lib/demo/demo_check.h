#pragma once
// mkdemo --check: a generated demo install compared with its manifest.
#include <cstddef>
#include <string>

namespace demo {

struct CheckCounts {
    size_t folders = 0;
    size_t files = 0;
    size_t resources = 0;
};

// Re-reads every folder and file of OUT and every resource of its
// containers through both code bases' readers, and the players' files'
// currentUser. False, with the first difference, when anything differs from
// the manifest or a currentUser is refused. Containers are opened by the
// older library through drive C, which must map to a folder holding OUT.
bool checkDemo(const std::string& out, std::string& error, CheckCounts* counts = nullptr);

} // namespace demo
