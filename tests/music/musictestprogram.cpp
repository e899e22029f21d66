// The music tests run as an engine program (the player stops and reopens the
// engine's sound output): main() hands the test run to WinMain as the
// program's entry.
#include "tests/enginetest.h"

void (*const OMProgramEntry)() = &enginetest::runTests;

int main(int argc, char** argv)
{
    return enginetest::runAsEngineProgram(argc, argv, "music_tests");
}
