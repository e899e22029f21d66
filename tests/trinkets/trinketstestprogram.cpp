// The trinkets tests run as an engine program in the creative program's
// profile. The program exports the engine's symbols, so the component
// libraries built beside it ("*.lrn") register into its registry.
#include "tests/enginetest.h"

void (*const OMProgramEntry)() = &enginetest::runTests;
const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::creative);

int main(int argc, char** argv)
{
    return enginetest::runAsEngineProgram(argc, argv, "trinkets_tests");
}
