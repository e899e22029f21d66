#pragma once
// Shared ground of the dispatcher's tests: the test program run headless.
#include "dispatchprogram.h"
#include "programtest.h"

namespace dispatchtest {

using programtest::resetProgramGlobals;

class DispatchTest : public programtest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        dispatchprogram::reset(false);
    }

    // Runs the test program with the preschool program's build record or
    // the launcher's, from a fresh world.
    int run(bool launcher, const std::string& timeline = "")
    {
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(launcher);
        dispatchprogram::program().logo = kept.logo;
        dispatchprogram::program().dataFile = kept.dataFile;
        startWorld(timeline);
        return runWinMain();
    }
};

} // namespace dispatchtest
