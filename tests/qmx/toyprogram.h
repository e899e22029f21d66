#pragma once
// A toy program on the library, for the tests: it defines the hooks a
// program supplies (qmxhooks.h), records them in the call record
// ("CheckSystem", "LogoDriver", "OpenDLLs" ...) and lets each test decide
// what its frames do. Its first screen is LogoDriver, which only records
// itself.
#include "qmxhooks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace toy {

struct Program {
    // What ShellBuild answers: the library's preschool build until reset,
    // then with the toy's data files (openData, closeData).
    SHELLBUILD build{};
    int16_t systemAnswer = 1;
    std::function<void()> openData;
    std::function<void()> closeData;
    // PollEventQueue; by default one CheckEvent per frame, kept in polls.
    std::function<void()> poll;
    // Called by ProcessEvent after the screen step.
    std::function<void()> frame;
    // CheckTerminate; by default the program ends (gQuitFlag -1).
    std::function<void()> terminate;
    // The run ends at this clock time (0: never) or after maxFrames frames.
    uint32_t endAt = 0;
    int maxFrames = 20000;
    // What GetDataPath answers.
    std::string dataPath = "C:\\";

    std::vector<int16_t> polls;
    std::vector<uint32_t> pollTimes;
    int frames = 0;
};

Program& program();
// A fresh toy: the preschool build with the toy's data files and a title of
// this process's own, so that test processes never meet as second copies.
void reset();
// Back to the library's own preschool build, with nothing recorded.
void clear();
// The build with the toy's data-file functions in place.
SHELLBUILD withToyData(SHELLBUILD build);
std::string processTitle();

} // namespace toy
