// qvmps: the script tool. Runs the engine's script layer without a program.
//   qvmps classes [--profile creative|assessment|reporter] [--use NAME]...
//   qvmps eval [--set NAME=TEXT]... EXPRESSION...
//   qvmps compile SCRIPT OUT
//   qvmps dump FILE
//   qvmps run [--profile creative|assessment|reporter] [--time-limit MS] [--depth 8|16|24|32] [--test-classes]
//             [--res FILE]... SCRIPT
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "host/system/paths.h"
#include "omwinmain.h"
#include "qvmps_classes.h"
#include "qvmps_commands.h"

// Only "qvmps run" starts WinMain, with its script program as the entry.
void (*const OMProgramEntry)() = qvmpsRunEntry;

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 1 ? 2 : argc), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    const int rest = argc > 2 ? argc - 2 : 0;
    char** restArgv = argv + (argc > 2 ? 2 : argc);
    // Scripts and files are named by host paths: drive C is the host's root
    // unless the caller maps it ("run" passes the same to its settings).
    if (!std::getenv("QVHOST_DRIVE_C"))
        host::paths().mapDrive('C', "/");
    if (command == "classes")
        return qvmpsClasses(arguments, std::cout, std::cerr);
    if (command == "eval")
        return qvmpsEval(rest, restArgv);
    if (command == "compile")
        return qvmpsCompile(rest, restArgv);
    if (command == "dump")
        return qvmpsDump(rest, restArgv);
    if (command == "run")
        return qvmpsRun(rest, restArgv, argv[0]);
    std::cerr << "usage: qvmps classes [--profile creative|assessment|reporter] [--use NAME]...\n"
                 "       qvmps eval [--set NAME=TEXT]... EXPRESSION...\n"
                 "       qvmps compile SCRIPT OUT\n"
                 "       qvmps dump FILE\n"
                 "       qvmps run [--profile creative|assessment|reporter] [--time-limit MS] [--depth 8|16|24|32]\n"
                 "                 [--test-classes] [--res FILE]... SCRIPT\n";
    return 2;
}
