// The reporter's tests run as an engine program in the reporter's profile.
#include "tests/enginetest.h"

void (*const OMProgramEntry)() = &enginetest::runTests;
const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::reporter);

int main(int argc, char** argv)
{
    return enginetest::runAsEngineProgram(argc, argv, "tallyport_tests");
}
