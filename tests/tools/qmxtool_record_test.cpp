// qmxtool record and playback: a page recorded from a file standing for the
// microphone, ended by the timeline's click, then played back; the texts
// shown, and the mistakes that end the tool with 2.
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"

#include "tests/host/temp_folder.h"
#include "tests/tools/qmxtool_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using qmxtooltest::Result;
using qmxtooltest::runTool;
using qmxtooltest::toolPath;

class QmxToolRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so a build without the tool
        // reports skips, not failures.
        if (!fs::exists(toolPath()))
            GTEST_SKIP() << toolPath() << " is not built";
        fs::create_directories(players() + "/USERS");
        // Two seconds at one byte per sample, 44100 in all. A recording of 1500 ms takes 33075, so
        // the comparison with the saved data stays inside this vector.
        micSamples.resize(22050 * 2);
        // The step of 3 wraps at 256 and repeats only after 256 samples, so a small shift or a
        // dropped sample shows up in the comparison.
        for (size_t i = 0; i < micSamples.size(); ++i)
            micSamples[i] = uint8_t(i * 3);
        ASSERT_TRUE(tools::writeFileBytes(folder_ / "mic.wav", tools::writePcmWave(tools::monoPcm(22050, 8, micSamples))));
        hosttest::writeText(folder_ / "click.txt", "at 1500 click 10 10\n");
    }

    std::string players() const { return folder_ / "players"; }
    // Begins with a space so that it can be appended straight after the positional arguments.
    std::string mic() const { return " --host-audio-in=file:'" + folder_ / "mic.wav" + "'"; }

    std::vector<uint8_t> micSamples;
    hosttest::TempFolder folder_;
};

TEST_F(QmxToolRecordTest, RecordsAPageUntilTheClickAndPlaysItBack)
{
    Result r = runTool("record '" + players() + "' 3 1" + mic() + " --host-timeline='" + folder_ / "click.txt" + "'");
    EXPECT_EQ(r.exitCode, 0);
    // Fatal on mismatch, because the number is cut out after these nine characters and std::stoi
    // throws when it finds no digits.
    ASSERT_EQ(r.out.rfind("recorded ", 0), 0u) << r.out;
    const int ms = std::stoi(r.out.substr(9));
    // The length may fall somewhat short of the click at 1500 ms but must not pass it.
    EXPECT_GT(ms, 1000);
    EXPECT_LE(ms, 1500);
    std::vector<uint8_t> saved;
    // Book 3 and page 1 become two-digit numbers in the file name.
    ASSERT_TRUE(tools::readFileBytes(players() + "/USERS/B03P01.WAV", saved));
    tools::PcmWave wave;
    std::string error;
    ASSERT_TRUE(tools::readPcmWave(saved, wave, error)) << error;
    // Whole milliseconds, rounded down: 33000 bytes would give 1496.
    EXPECT_EQ(size_t(ms), wave.data.size() * 1000 / 22050);
    EXPECT_TRUE(std::equal(wave.data.begin(), wave.data.end(), micSamples.begin()));

    r = runTool("playback '" + players() + "' 3 1");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "played " + std::to_string(wave.data.size() * 1000 / 22050) + "\n");

    // GP.WAV for a book below 0; the file source is longer than the limit.
    r = runTool("record '" + players() + "' -1 0 --host-audio-in=file:'" + folder_ / "mic.wav" + "'");
    EXPECT_EQ(r.out, "recorded 30000\n");
    EXPECT_TRUE(fs::exists(players() + "/USERS/GP.WAV"));
}

TEST_F(QmxToolRecordTest, ShowsTheErrorsItMeets)
{
    // The fixture is built anew for each test, so no recording exists here. Such errors are
    // printed on standard output with exit code 1, whereas argument mistakes print nothing there
    // and give 2.
    Result r = runTool("playback '" + players() + "' 2 2");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "error The sound file cannot be found. Make sure the path and the file name are correct.\n");
    // No USERS folder to save in.
    r = runTool("record '" + (folder_ / "empty") + "' 0 0" + mic() + " --host-timeline='" + folder_ / "click.txt" + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "error The sound file cannot be written. Make sure the folder exists and the disk has room.\n");
}

TEST_F(QmxToolRecordTest, MistakesEndWith2)
{
    // In turn: a book that is no number, a page that is none, a missing page, and a page out of
    // range.
    for (const char* args : {"record FOLDER x 1", "playback FOLDER 1 y", "record FOLDER 1", "playback FOLDER 1 99999"}) {
        SCOPED_TRACE(args);
        std::string line = args;
        line.replace(line.find("FOLDER"), 6, "'" + players() + "'");
        const Result r = runTool(line);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
