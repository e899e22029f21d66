// Animations in "qvmps run --res": a block written with qvaseq, put in a
// container with qvrc, created by a script at its stored position, and its
// "paused" event reaching the script.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/host/temp_folder.h"

namespace {

int run(const hosttest::TempFolder& folder, const std::string& command)
{
    const char* tools = std::getenv("QV_TOOLS_DIR");
    const std::string line = "cd '" + folder.path() + "' && '" + std::string(tools ? tools : ".") + "/" + command +
                             " >>out.txt 2>&1";
    const int raw = std::system(line.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(AnimationRun, ScriptsCreateAnimationsFromContainers)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "walk.txt", "order big\nfps 2561\nslot 40 30 0 2\nsequence\n"
                                             "step 0 0 0 0\nstep 5 0 1 0\nstep 0 0 -4 0\nstep 0 0 0 0\nstep 0 0 -1 0\n"
                                             "image 4 4 3\nimage 6 2 .\n");
    ASSERT_EQ(run(folder, "qvaseq' write walk.aseq walk.txt"), 0) << hosttest::readText(folder / "out.txt");
    ASSERT_EQ(run(folder, "qvrc' write anims.rsc ASEQ:3001=walk.aseq"), 0) << hosttest::readText(folder / "out.txt");
    hosttest::writeText(folder / "walk.mps", "a=OMAnimation 300 300 3001\nset a paused onPaused\n"
                                             "get a x x\nget a y y\nsay at x y\nwait\n"
                                             "procedure onPaused\n[\nsay paused\nquit\n]\n");
    EXPECT_EQ(run(folder, "qvmps' run --time-limit 5000 --res anims.rsc walk.mps"), 0)
        << hosttest::readText(folder / "out.txt");
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "at 40 30\npaused\n");

    // Without the container the class makes nothing.
    hosttest::writeText(folder / "out.txt", "");
    EXPECT_EQ(run(folder, "qvmps' run --time-limit 500 walk.mps"), 124);
    hosttest::writeText(folder / "out.txt", "");
    EXPECT_EQ(run(folder, "qvmps' run --res walk.txt walk.mps"), 1);
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "qvmps: walk.txt is not a resource container\n");
}

} // namespace
