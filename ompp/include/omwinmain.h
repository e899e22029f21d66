#pragma once
// Program start-up: WinMain refuses a second copy of the same product, runs
// the modules' start functions, the program's entry function and then the
// modules' clean-up functions (in the same order as the start functions).
#include <string>

#include "host/system/program.h"
#include "omlist.h"

class OMModule;

// The program's entry function. Each program defines it, after including
// this header (so that the constant gets external linkage):
//     void (*const OMProgramEntry)() = studioMain;
// It returns when the program's work is over.
extern void (*const OMProgramEntry)();

// An engine program's main(): the host's start-up from the command line
// and the environment, then WinMain with the program's file, version
// information and own command line.
int OMRunProgram(int argc, char** argv);

// Returns 0; after an end asked for from outside (host/system/ending.h) or a
// fatal error it ends the process with that exit code instead, once cleaned
// up. The previous instance and the show command are not used.
int WinMain(host::Instance* instance, host::Instance* previous, const char* commandLine, int showCommand);

// The product name and version from the program's version information;
// both empty unless both are there.
void getProductStrings(host::Instance* instance, std::string& name, std::string& version);

// Builds the window class name ("QMX: " + name + " " + version) into the
// program globals; when another copy of the product runs, asks it to come to
// the front and returns 1, else 0.
int activatePreviousInstance(host::Instance* instance);

// The window class name of the program's frame window (empty before the
// single-instance test and after WinMain).
const std::string& OMGetWindowClassName();

// The module list: null until the first module record is made and again
// after WinMain has freed it.
OMList<OMModule>*& OMModuleList();
