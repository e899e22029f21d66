#pragma once
// Helpers of the engine's test programs. An engine test program hands its
// whole test run to WinMain as the program's entry, so the engine's modules
// have started, as in a program:
//     void (*const OMProgramEntry)() = &enginetest::runTests;
//     int main(int argc, char** argv) { return enginetest::runAsEngineProgram(argc, argv, "name_tests"); }
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "host/system/program.h"
#include "omprofile.h"
#include "omwinmain.h"

namespace enginetest {

inline int testResult = 1;

inline void runTests()
{
    testResult = RUN_ALL_TESTS();
}

// The product name a test program runs under: the program's name in its
// alerts. It carries the process id, so that test processes running side
// by side never take each other for a second copy.
inline std::string productName(const std::string& name)
{
    return name + " " + std::to_string(::getpid());
}

inline int runAsEngineProgram(int argc, char** argv, const std::string& name)
{
    testing::InitGoogleTest(&argc, argv);
    host::Instance instance;
    instance.programFile = "/opt/quillsuite/" + name;
    instance.versionStrings["ProductName"] = productName(name);
    instance.versionStrings["ProductVersion"] = "1.0";
    WinMain(&instance, nullptr, "", 1);
    return testResult;
}

// Runs a scope in another program profile.
class ProfileScope {
public:
    explicit ProfileScope(OMProgramProfile profile) : saved_(OMGetProgramProfile()) { OMSetProgramProfile(profile); }
    ~ProfileScope() { OMSetProgramProfile(saved_); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    OMProgramProfile saved_;
};

} // namespace enginetest
