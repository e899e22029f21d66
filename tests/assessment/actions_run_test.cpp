// Actions as scripts use them in the program run headless: groups filled
// with "add", their script properties, a verb that starts another group, a
// move halted by the script, and sound actions over the program's own
// sound loader. Object names are quoted: a variable holding an object
// passes no text of its own.
#include "tests/assessment/assessmentrun.h"
#include "tests/assessment/trinketfixture.h"

#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using assessmenttest::ProgramFolder;
using assessmenttest::RunResult;
using assessmenttest::kEndStep;
using assessmenttest::kLoopStep;
using assessmenttest::picture;

class ActionsRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.write("c/ZNTDescriptor.txt", "AODLL pictures.rsc\r\nWaveDLL sounds.rsc\r\n");
        // Two 20 x 10 pictures in a loop, 10 a second.
        const auto plane = assessmenttest::block({{picture(0), picture(1), kLoopStep, kEndStep}}, 2, 20, 10);
        folder_.container("c/PRsc/pictures.rsc", {{"ASEQ", 500, {}, plane}});
        folder_.container("c/PRsc/sounds.rsc",
                          {{"WAVE", 12, {}, tools::writeWave(std::vector<uint8_t>(4096, 160), 11025)}});
    }
    RunResult run(const std::string& script)
    {
        folder_.write("c/PScripts/welcome.mps", script);
        return folder_.run();
    }

    ProgramFolder folder_;
};

TEST_F(ActionsRunTest, GroupsRunWhatTheScriptAdded)
{
    // The queue waits 300 ms and starts the composite, twice; the second
    // start finds the composite running and is ignored. The composite ends
    // 400 ms after the first start, after the queue.
    const RunResult r = run("c=RCompositeAction\n"
                            "play c add DelayAction 200\nplay c add DelayAction 400\n"
                            "set c finished compositeDone\n"
                            "q=RQueue 2\nplay q add DelayAction 300\nplay q add VerbAction \"c\" 1 start\n"
                            "play q add delayAction 5\n"
                            "set q finished queueDone\n"
                            "get q actionCount n\nsay count n\nset q actionCount 9\nget q actionCount n\nsay count n\n"
                            "set q repeatCount 0\nget q repeatCount n\nsay repeat n\nset q repeatCount 2\n"
                            "play q start\nget q isActive n\nsay active n\nwait\n"
                            "procedure queueDone\n[\nsay queue done\n]\n"
                            "procedure compositeDone\n[\nsay composite done\nexec false\n]\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.trace, "count 2\ncount 2\nrepeat 1\nactive 1\nqueue done\ncomposite done\n");
}

TEST_F(ActionsRunTest, AHaltedMoveEndsAtItsEndWithoutFinishing)
{
    const RunResult r = run("plane=RAnimation 0 100 500\nset plane repeatCount -1\n"
                            "q=RQueue\nplay q add MoveXAction \"plane\" \"plane\" 0 20 0 600\n"
                            "play q add PropertyAction \"plane\" y 300\n"
                            "set q finished moved\nplay q start\npause 1\n"
                            "get plane x px\nsay moving px\nplay q halt\n"
                            "get plane x px\nget plane y py\nsay halted px py\nexec false\n"
                            "procedure moved\n[\nsay finished\n]\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::string moving = r.trace.substr(0, r.trace.find('\n'));
    EXPECT_NE(moving, "moving 0");
    EXPECT_NE(moving, "moving 600");
    EXPECT_EQ(r.trace.substr(r.trace.find('\n') + 1), "halted 600 300\n");
}

TEST_F(ActionsRunTest, SoundActionsPlayThroughTheProgramsLoader)
{
    // A missing sound finishes at once; the present one when it ends.
    const RunResult r = run("q=RQueue\nplay q add SoundAction 99\nplay q add SoundAction 12 1\n"
                            "set q finished played\nplay q start\nsay started\nwait\n"
                            "procedure played\n[\nsay sounds over\nexec false\n]\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.trace, "started\nsounds over\n");
}

} // namespace
