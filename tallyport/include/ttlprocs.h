#pragma once
// The reporter's own script procedures: "Scene", "Print" and "myNameIs",
// then "Use" and "Release" (registered later in the start-up).
#include <string>
#include <string_view>

void registerStageProcedures();
void registerLibraryProcedures();

// The program's base name in a command line: the first item (inside the
// leading double quote when there is one, else the whole line), after its
// last "\", cut at its first ".".
std::string programBaseName(std::string_view commandLine);
