#pragma once
// The engine tests run as an engine program: main() hands the whole test run
// to WinMain as the program's entry, so the library is initialised and the
// modules have started, as in a real program. The product name carries the
// process id, so test processes running side by side never meet.
#include <functional>
#include <string>

#include "host/system/program.h"

namespace omtest {

// The instance this test process runs WinMain with.
host::Instance& programInstance();
// An instance with the given version strings (a missing one is absent).
host::Instance makeInstance(const char* name, const char* version);

// What OMProgramEntry calls next (a WinMain started by a test).
void setEntry(std::function<void()> entry);

// Runs body in a forked copy of this process and returns what it returned;
// a copy that does not end normally adds "<child failed>".
std::string runInChild(const std::function<std::string()>& body);

} // namespace omtest
