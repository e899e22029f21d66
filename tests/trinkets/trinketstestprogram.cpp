// The trinkets tests run as an engine program: main() hands the test run to
// WinMain as the program's entry, so the engine's modules have started, as
// in a program. The program exports the engine's symbols, so the component
// libraries built beside it ("*.lrn") register into its registry.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "host/system/program.h"
#include "omprofile.h"
#include "omwinmain.h"

namespace {

int testResult = 1;

void runTests()
{
    testResult = RUN_ALL_TESTS();
}

} // namespace

void (*const OMProgramEntry)() = &runTests;
const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::creative);

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    host::Instance instance;
    instance.programFile = "/opt/quillsuite/trinkets_tests";
    // The product name carries the process id, so that test processes
    // running side by side never take each other for a second copy.
    instance.versionStrings["ProductName"] = "trinkets tests " + std::to_string(::getpid());
    instance.versionStrings["ProductVersion"] = "1.0";
    WinMain(&instance, nullptr, "", 1);
    return testResult;
}
