#pragma once
// The pre-assessment's own trinkets on the headless stage of the test
// program: ASEQ blocks served by id through the animation class's source
// hook, the watch registry installed, mouse input at given points, script
// events logged, and idle passes (world tick and idle tasks) on the virtual
// clock.
#include "Assessment/trinketwatch.h"

#include "host/system/clock.h"
#include "omcomponent.h"
#include "omscriptargs.h"
#include "tests/trinkets/standardtrinkettest.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/aseq_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace assessmenttest {

using Steps = std::vector<tools::AseqStepRecord>;

inline tools::AseqStepRecord picture(int16_t image) { return {0, 0, image, 0}; }
inline tools::AseqStepRecord soundStep(int16_t id) { return {0, 0, -101, id}; }
inline constexpr tools::AseqStepRecord kPauseStep{0, 0, -4, 0};
inline constexpr tools::AseqStepRecord kLoopStep{0, 0, -2, 0};
inline constexpr tools::AseqStepRecord kEndStep{0, 0, -1, 0};

// A block of `images` solid w x h pictures (colours 10, 11, ...) stored at
// (x, y), 10 frames a second, with these sequences.
inline std::vector<uint8_t> block(const std::vector<Steps>& sequences, int images, int w, int h, int x = 0, int y = 0)
{
    tools::AseqDescription d;
    d.framesPerSecond = 10;
    d.slot0 = {uint8_t(x), uint8_t(y), uint8_t((x >> 8 & 0x0F) | (y >> 8 & 0x0F) << 4), 0};
    d.sequences = sequences;
    for (int i = 0; i < images; ++i) {
        tools::RlePicture p;
        p.width = w;
        p.height = h;
        p.pixels.assign(size_t(w * h), 10 + i);
        d.images.push_back(p);
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

class TrinketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TrinketWatch::install();
        stage.settle();
    }
    void TearDown() override { TrinketWatch::uninstall(); }

    // An object of the script class, its interface declared.
    template <class T, class... Texts>
    T* make(const char* className, Texts... texts)
    {
        return dynamic_cast<T*>(OMComponentRegistration::create(className, texts..., OMScriptArgsEnd));
    }
    // Idle passes every `step` ms until the clock reads `ms` from now.
    void runFor(uint32_t ms, uint32_t step = 10)
    {
        auto& clock = static_cast<host::VirtualClock&>(host::clock());
        const uint32_t end = clock.milliseconds() + ms;
        while (clock.milliseconds() < end) {
            clock.set(std::min(end, clock.milliseconds() + step));
            stage.app().runIdleHooks();
        }
    }
    // Calls a script method with the texts.
    static void call(OMScriptableObject* object, const char* method, std::vector<const char*> texts)
    {
        OMScriptArgs::clear();
        texts.push_back(OMScriptArgsEnd);
        texts.push_back(nullptr);
        object->invokeMethodList(method, texts.data());
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(stage.log.lines);
        return out;
    }

    trinkettest::Stage stage;
    standardtest::Blocks blocks;
    standardtest::Mouse mouse{stage.world()};
    standardtest::EventLog events{&stage.log};
};

} // namespace assessmenttest
