// The suite's programs take the ending signals (and ignore SIGPIPE) before
// anything else they do: the dynamic loader runs an executable's preinit
// entries before every library's and the program's own static initialisers,
// so a SIGTERM in the program's first moments already ends it in order
// (host/system/ending.h).
// Linked into the programs' executables only (cmake/SuitePrograms.cmake):
// tools and tests take the signals in startProcess.
#include "host/system/ending.h"

namespace {

using PreinitEntry = void (*)(int, char**, char**);

void takeEndingSignals(int, char**, char**)
{
    host::installEndingSignals();
    host::ignoreBrokenPipes();
}

__attribute__((section(".preinit_array"), used)) const PreinitEntry gEndingSignalsFirst = takeEndingSignals;

} // namespace
