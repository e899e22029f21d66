// The demo media tests run as an engine program: the engine's bitmap font
// reads the fonts made for it once the library is initialised.
#include "tests/enginetest.h"

void (*const OMProgramEntry)() = &enginetest::runTests;

int main(int argc, char** argv)
{
    return enginetest::runAsEngineProgram(argc, argv, "demomedia_tests");
}
