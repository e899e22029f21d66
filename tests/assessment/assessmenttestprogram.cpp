// The pre-assessment's tests run as an engine program in its profile:
// main() hands the test run to WinMain as the program's entry, so the
// engine's modules have started, as in the program itself.
#include "tests/enginetest.h"

void (*const OMProgramEntry)() = &enginetest::runTests;
const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::assessment);

int main(int argc, char** argv)
{
    return enginetest::runAsEngineProgram(argc, argv, "assessment_tests");
}
