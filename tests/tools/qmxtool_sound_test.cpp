// qmxtool sound: music and an effect mixed through the library's mixer on
// the null device under virtual time; what it prints, the WAVE file it
// writes, and the mistakes that end it with 2.
#include "tools/lib/container_writer.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/sound_writer.h"

#include "tests/host/temp_folder.h"
#include "tests/tools/qmxtool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

using qmxtooltest::Result;
using qmxtooltest::runTool;
using qmxtooltest::toolPath;

// A square wave around 128, the midpoint of 8-bit sound: the first half of each period lies above
// it, the second below. The swing must stay within 127 or the byte wraps.
std::vector<uint8_t> pattern(size_t n, int period, int swing)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(128 + (int(i % period) < period / 2 ? swing : -swing));
    return out;
}

class QmxToolSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(toolPath()))
            GTEST_SKIP() << toolPath() << " is not built";
        std::string error;
        ASSERT_TRUE(tools::writeContainerFile(data(),
                                              {{"WAVE", 30001, "", tools::writeWave(music, 22050)},
                                               {"WAVE", 1238, "", tools::writeWave(effect, 22050)}},
                                              {}, error))
            << error;
    }

    std::string data() const { return folder_ / "data.dat"; }

    // The music outlasts the effect, so the mix has a part with both and a tail of music alone.
    const std::vector<uint8_t> music = pattern(20000, 50, 40);
    const std::vector<uint8_t> effect = pattern(5000, 20, 100);
    hosttest::TempFolder folder_;
};

TEST_F(QmxToolSoundTest, MusicAndEffectMixIntoTheBuffersItPrintsAndWrites)
{
    const std::string out = folder_ / "out.wav";
    const Result r = runTool("sound '" + data() + "' --music 30001 --effect 1238 --out '" + out + "'");
    EXPECT_EQ(r.exitCode, 0);
    // The three buffers add up to the 20000 samples of the music; the last holds just what
    // remains.
    EXPECT_EQ(r.out, "rate 22050\nbuffer 8192\nbuffer 8192\nbuffer 3616\n");
    std::vector<uint8_t> mixed = music;
    // Both sounds carry the midpoint, so one 128 is taken off the sum. The swings reach both
    // limits: 168 + 228 - 128 = 268 is held to 255, and 88 + 28 - 128 = -12 to 0.
    for (size_t i = 0; i < effect.size(); ++i)
        mixed[i] = uint8_t(std::clamp(int(music[i]) + int(effect[i]) - 128, 0, 255));
    std::vector<uint8_t> written;
    ASSERT_TRUE(tools::readFileBytes(out, written));
    // Compares the entire file, header included, with what the writer gives for the expected mix.
    EXPECT_EQ(written, tools::writeWave(mixed, 22050));

    // The effect alone is one short block.
    EXPECT_EQ(runTool("sound '" + data() + "' --effect 1238").out, "rate 22050\nbuffer 5000\n");
    // A sound the data does not hold plays nothing.
    EXPECT_EQ(runTool("sound '" + data() + "' --effect 77").out, "");
}

TEST_F(QmxToolSoundTest, MistakesEndWith2)
{
    // In turn: an option without its value, a value that is no number, a negative one, and an
    // unknown option.
    for (const char* args : {"--music", "--music x", "--effect -1", "--loud 1"}) {
        SCOPED_TRACE(args);
        const Result r = runTool("sound '" + data() + "' " + args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(runTool("sound /nonexistent/data.dat --effect 1").exitCode, 2);
}

} // namespace
