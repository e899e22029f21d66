#pragma once
// A fuzz target that is an engine program: its main starts the host headless
// on the virtual clock (with settings of its own besides) and the library
// through WinMain, whose program entry makes what the target needs and runs
// the fuzzer's driver with runDriver.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/system/program.h"
#include "host/system/settings.h"
#include "omwinmain.h"

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*callback)(const uint8_t* data, size_t size));

namespace enginefuzz {

inline int gArgc;
inline char** gArgv;
inline int gStatus;

// From the program entry: the fuzzer's driver over the command line.
inline void runDriver(int (*callback)(const uint8_t* data, size_t size))
{
    gStatus = LLVMFuzzerRunDriver(&gArgc, &gArgv, callback);
}

// The target's main; the product is named after the target and the
// process, so that runs side by side all start.
inline int main(int argc, char** argv, const char* name, std::initializer_list<const char*> settings)
{
    gArgc = argc;
    gArgv = argv;
    std::vector<std::string> args{argv[0], "--host-display=headless", "--host-clock=virtual"};
    args.insert(args.end(), settings.begin(), settings.end());
    std::vector<char*> hostArgs;
    for (std::string& arg : args)
        hostArgs.push_back(arg.data());
    host::startProcess(int(hostArgs.size()), hostArgs.data());
    host::Instance instance;
    instance.programFile = argv[0];
    instance.versionStrings["ProductName"] = std::string(name) + " " + std::to_string(host::currentProcessId());
    instance.versionStrings["ProductVersion"] = "1.0";
    WinMain(&instance, nullptr, "", 1);
    return gStatus;
}

} // namespace enginefuzz
