// The creative tests run as an engine program: main() hands the test run to
// WinMain as the program's entry, so the library is initialised and the
// engine's modules have started, as in the program itself.
#include "tests/enginetest.h"

void (*const OMProgramEntry)() = &enginetest::runTests;

int main(int argc, char** argv)
{
    return enginetest::runAsEngineProgram(argc, argv, "creative_tests");
}
