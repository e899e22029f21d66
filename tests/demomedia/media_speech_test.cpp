// Speech: the fixed filter, and the espeak-ng path with a stand-in program
// (a script the test writes) that records its arguments and writes a known
// 22050 Hz file: the exact bytes made, one run per text through the cache,
// the text one argument whatever it holds, the private file removed, and
// the fall-back to tones.
#include "tools/lib/media_speech.h"
#include "tools/lib/media_tone.h"

#include "host/system/child_process.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> le16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(s & 0xFF));
        bytes.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return bytes;
}

TEST(MediaSpeechTest, TheFilterHalvesAndRounds)
{
    // out[i] = (s[2i-1] + 2 s[2i] + s[2i+1]) / 4, missing neighbours 0, then
    // / 256 + 128, rounded half up once.
    EXPECT_EQ(tools::halveSpeech({1000, -1000, 3000, 5000, -32768, 32767, 0, 256, 511}),
              (std::vector<uint8_t>{129, 138, 101, 160, 129}));
    EXPECT_EQ(tools::halveSpeech({32767, 32767, 32767, 32767}), (std::vector<uint8_t>{224, 255}));
    EXPECT_EQ(tools::halveSpeech({-32768, -32768, -32768}), (std::vector<uint8_t>{32, 32}));
    EXPECT_EQ(tools::halveSpeech({}), (std::vector<uint8_t>{}));
    // The key holds the version: another espeak-ng speaks anew.
    EXPECT_NE(tools::speechCacheKey("Hello", "1.51"), tools::speechCacheKey("Hello", "1.52"));
    EXPECT_EQ(tools::speechCacheKey("Hello", "1.51").size(), 64u);
}

class MediaSpeechStandInTest : public testing::Test {
protected:
    void SetUp() override
    {
        fixture_ = folder_ / "fixture.wav";
        ASSERT_TRUE(tools::writeFileBytes(
            fixture_, tools::writePcmWave(tools::monoPcm(22050, 16, le16({1000, -1000, 3000, 5000, -32768, 32767, 0,
                                                                          256, 511})))));
        program_ = folder_ / "espeak-stand-in";
        hosttest::writeText(program_, "#!/bin/sh\n"
                                      "if [ \"$1\" = --version ]; then\n"
                                      "  echo 'eSpeak NG text-to-speech: 9.9-test  Data at: /nowhere'; exit 0\n"
                                      "fi\n"
                                      // One write a run: runs side by side do not mix their lines.
                                      "line=$#; for a in \"$@\"; do line=\"$line [$a]\"; done\n"
                                      "printf '%s\\n' \"$line\" >> '" + log() + "'\n"
                                      "case \"$8\" in *fail*) exit 3;; esac\n"
                                      "cp '" + fixture_ + "' \"$6\"\n");
        ::chmod(program_.c_str(), 0755);
        fs::create_directories(folder_ / "tmp");
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp_)
            ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    std::string log() const { return folder_ / "runs.log"; }

    tools::SpeechSettings settings(tools::SpeechMode mode = tools::SpeechMode::Espeak) const
    {
        tools::SpeechSettings s;
        s.mode = mode;
        s.program = program_;
        s.cacheFolder = folder_ / "cache";
        return s;
    }

    hosttest::TempFolder folder_;
    std::string fixture_;
    std::string program_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(MediaSpeechStandInTest, SpeaksEachTextOnceAsOneArgument)
{
    const std::string odd = "Go; rm -rf $(pwd) `id` \"now\" -w x";
    tools::SpeechMaker maker(settings());
    std::string error;
    ASSERT_TRUE(maker.start(error)) << error;
    EXPECT_TRUE(maker.usesEspeak());
    EXPECT_EQ(maker.version(), "9.9-test");
    std::string failed;
    // How many are made, told from 0 to all, one at a time.
    std::vector<std::pair<size_t, size_t>> told;
    ASSERT_TRUE(maker.speak({"Hello there", odd, "Hello there"}, failed, error, {},
                            [&](size_t made, size_t total) { told.emplace_back(made, total); }))
        << error;
    EXPECT_EQ(told, (std::vector<std::pair<size_t, size_t>>{{0, 2}, {1, 2}, {2, 2}}));
    const std::string runs = hosttest::readText(log());
    // Eight arguments each time, the text last and whole, after "--".
    EXPECT_NE(runs.find("8 [-v] [en-us] [-s] [150] [-w] ["), std::string::npos) << runs;
    EXPECT_NE(runs.find(".wav] [--] [Hello there]\n"), std::string::npos) << runs;
    EXPECT_NE(runs.find(".wav] [--] [" + odd + "]\n"), std::string::npos) << runs;
    EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 2);
    // The exact samples, and no private file left behind.
    EXPECT_EQ(maker.samples("Hello there", 5), (std::vector<uint8_t>{129, 138, 101, 160, 129}));
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));

    // A second maker finds both in the cache and runs nothing.
    tools::SpeechMaker again(settings());
    ASSERT_TRUE(again.start(error));
    ASSERT_TRUE(again.speak({odd, "Hello there"}, failed, error)) << error;
    EXPECT_EQ(hosttest::readText(log()), runs);
    EXPECT_EQ(again.runs(), 0);
    EXPECT_EQ(tools::demoWave(again.samples(odd, 5)),
              tools::writeWave({129, 138, 101, 160, 129}, 11025));
}

TEST_F(MediaSpeechStandInTest, AFailureNamesTheText)
{
    tools::SpeechMaker maker(settings());
    std::string error;
    ASSERT_TRUE(maker.start(error));
    std::string failed;
    EXPECT_FALSE(maker.speak({"fine", "this will fail"}, failed, error));
    EXPECT_EQ(failed, "this will fail");
    EXPECT_NE(error.find("ended with 3"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
    // What was made before the failure is kept for the next run.
    tools::SpeechMaker again(settings());
    ASSERT_TRUE(again.start(error));
    ASSERT_TRUE(again.speak({"fine"}, failed, error)) << error;
    EXPECT_EQ(again.runs(), 0);
}

TEST_F(MediaSpeechStandInTest, WithoutEspeakTonesStandIn)
{
    tools::SpeechSettings s = settings();
    s.program = folder_ / "no-such-program";
    std::string error;
    tools::SpeechMaker strict(s);
    EXPECT_FALSE(strict.start(error));
    EXPECT_NE(error.find("--version does not run"), std::string::npos);

    s.mode = tools::SpeechMode::Auto;
    tools::SpeechMaker fallback(s);
    ASSERT_TRUE(fallback.start(error));
    EXPECT_FALSE(fallback.usesEspeak());
    EXPECT_NE(fallback.note().find("speech is made of tones"), std::string::npos);
    std::string failed;
    EXPECT_TRUE(fallback.speak({"Two words"}, failed, error));
    EXPECT_EQ(fallback.samples("Two words", 9), tools::toneSamples(9, 1000));

    tools::SpeechMaker tones(settings(tools::SpeechMode::Tone));
    ASSERT_TRUE(tones.start(error));
    EXPECT_FALSE(tones.usesEspeak());
    EXPECT_TRUE(tones.speak({"Hi"}, failed, error));
    EXPECT_EQ(tones.samples("Hi", 2).size(), size_t(600 * 11025 / 1000));
    EXPECT_FALSE(fs::exists(log()));
}

TEST(MediaSpeechTest, RealEspeakWhenInstalled)
{
    std::string version;
    if (host::runChildProcess({"espeak-ng", "--version"}, &version) != 0)
        GTEST_SKIP() << "espeak-ng is not installed";
    hosttest::TempFolder folder;
    tools::SpeechSettings s;
    s.mode = tools::SpeechMode::Espeak;
    s.cacheFolder = folder / "cache";
    tools::SpeechMaker maker(s);
    std::string error;
    std::string failed;
    ASSERT_TRUE(maker.start(error)) << error;
    ASSERT_TRUE(maker.speak({"Hello"}, failed, error)) << error;
    const std::vector<uint8_t> samples = maker.samples("Hello", 1);
    EXPECT_GT(samples.size(), 2000u);
    EXPECT_NE(std::count(samples.begin(), samples.end(), 128), long(samples.size()));
}

} // namespace
