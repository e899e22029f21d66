// qvmps: the script tool. Runs the engine's script layer without a program.
//   qvmps classes [--profile creative|assessment|reporter] [--use NAME]...
#include <iostream>
#include <string>
#include <vector>

#include "omwinmain.h"
#include "qvmps_classes.h"

// The tool has no program entry: it never starts WinMain.
void (*const OMProgramEntry)() = nullptr;

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 1 ? 2 : argc), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "classes")
        return qvmpsClasses(arguments, std::cout, std::cerr);
    std::cerr << "usage: qvmps classes [--profile creative|assessment|reporter] [--use NAME]...\n";
    return 2;
}
