#pragma once
// A program on the library with the preschool program's shared modules,
// for the tests: its first screen is the test's own start function, its
// data one container the test names, and its build record the preschool
// program's or the launcher's. The player record's writing and the player
// list's release go to the call record ("UpdatePlayerRec", "DisposeGame").
#include "progbuild.h"
#include "qmxhooks.h"

#include <string>

namespace dispatchprogram {

struct Program {
    PROGRAMBUILD build{};
    SHELLBUILD shell{};
    // LogoDriver's work; null: a screen that installs no handlers.
    QMXPROC logo = nullptr;
    // The container the data search reads (a Windows path); empty: none.
    std::string dataFile;
};

Program& program();
// The test's container when it holds WAVE number: a build's soundFile, for
// tests that hear the library's mixer.
int16_t dataSoundFile(int16_t number);
// A fresh program with the launcher's or the preschool program's record.
void reset(bool launcher);

} // namespace dispatchprogram
