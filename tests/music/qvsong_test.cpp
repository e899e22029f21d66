// The qvsong command line: a song written from its description and rendered
// through the music player at the volumes given.
#include <gtest/gtest.h>

#include <cstdlib>

#include "music_test_support.h"
#include "tests/support/tool_run.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"
#include "tools/lib/song_description.h"

namespace {

// Gives the interleaved samples of a 16-bit wave file. A file that can't be read or parsed, or has
// another sample width, gives an empty vector, which the caller's length check then fails on: 0 s
// is not within 0.05 of 0.5 s.
std::vector<int16_t> samplesOf(const std::string& path)
{
    std::vector<uint8_t> bytes;
    tools::PcmWave wave;
    std::string error;
    if (!tools::readFileBytes(path, bytes) || !tools::readPcmWave(bytes, wave, error) || wave.bits != 16)
        return {};
    std::vector<int16_t> samples(wave.data.size() / 2);
    // The low byte comes first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives 65535, which the cast
    // turns into -1.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(wave.data[i * 2] | wave.data[i * 2 + 1] << 8);
    return samples;
}

TEST(Qvsong, WritesAndRendersASongAtItsTrackVolumes)
{
    if (!testsupport::toolBuilt("qvsong"))
        GTEST_SKIP() << testsupport::toolPath("qvsong") << " is not built";
    const std::string qvsong = testsupport::toolCommand("qvsong");
    hosttest::TempFolder dir;
    // The note on track 0 lasts 300 units at 600 a second, 0.5 s; the two tones together last 400
    // ms, so the note sets the song's length.
    hosttest::writeText(dir / "song.txt", "# A for half a second on track 0; drums on track 1\n"
                                          "track 600\npart 1 74\nnote 1 69 100 300\n"
                                          "track\npart 1 16384\nat 60\nnote 1 36 127 100\n"
                                          "# a recorded 1000 Hz tone on track 2\n"
                                          "track sound 11025\ntone 1000 200\ntone 1000 200 12000\n");
    const std::string write = qvsong + " write '" + (dir / "song.mov") + "' '" + (dir / "song.txt") + "'";
    ASSERT_EQ(std::system(write.c_str()), 0);

    // The flags say which track must be heard. Without a volume option the song has to render
    // silent, and each other case raises one track alone.
    struct Case {
        std::string volumes;
        bool melody, drums, tone;
    };
    for (const Case& c : {Case{"", false, false, false}, Case{" --volume 0=256", true, false, false},
                          Case{" --volume 1=512", false, true, false}, Case{" --volume 2=256", false, false, true}}) {
        SCOPED_TRACE(c.volumes);
        // The 5000 ms must act only as an upper limit, since the length checked below is that of
        // the song.
        const std::string render =
            qvsong + " render '" + (dir / "song.mov") + "' '" + (dir / "out.wav") + "'" + c.volumes + " --ms 5000";
        ASSERT_EQ(std::system(render.c_str()), 0);
        const std::vector<int16_t> samples = samplesOf(dir / "out.wav");
        // The song ends with its last note, half a second in.
        EXPECT_NEAR(double(samples.size()) / 2 / 44100, 0.5, 0.05);
        // Comparing the two truth values checks both ways: a song with no volume set must also
        // stay under the threshold.
        EXPECT_EQ(musictest::energy(samples) > 1e4, c.melody || c.drums || c.tone);
        // 493 Hz is about a whole tone above A at 440 Hz, so a melody played at the wrong pitch
        // fails here.
        if (c.melody) {
            const double at = musictest::powerAt(samples, 440, 44100);
            EXPECT_GT(at, 10 * musictest::powerAt(samples, 493, 44100));
        }
        // The power at 440 Hz also shows that the silent melody track doesn't leak into the tone.
        if (c.tone) {
            const double at = musictest::powerAt(samples, 1000, 44100);
            EXPECT_GT(at, 100 * musictest::powerAt(samples, 440, 44100));
            EXPECT_GT(at, 100 * musictest::powerAt(samples, 1100, 44100));
        }
    }

    std::vector<tools::QtSongTrack> tracks;
    std::string error;
    EXPECT_FALSE(tools::parseSongDescription("note 1 60 100 10\n", tracks, error));
    EXPECT_EQ(error, "line 1: a track must come first");
    // Each text breaks one rule, such as key 200 or an amplitude of 40000, beyond what a 16-bit
    // sample holds. The line in the message counts from 1.
    const std::pair<const char*, const char*> wrong[] = {
        {"track\nnote 1 200 100 10\n", "line 2: not a statement of a song"},
        {"track sound\nnote 1 60 100 10\n", "line 2: a sound track holds tones: tone FREQUENCY MILLISECONDS [AMPLITUDE]"},
        {"track sound\ntone 0 100\n", "line 2: a sound track holds tones: tone FREQUENCY MILLISECONDS [AMPLITUDE]"},
        {"track sound\ntone 440 100 40000\n", "line 2: a sound track holds tones: tone FREQUENCY MILLISECONDS [AMPLITUDE]"},
        {"track sound 100\n", "line 1: a sound rate is 8000 to 65535"},
    };
    for (const auto& [text, why] : wrong) {
        tracks.clear();
        EXPECT_FALSE(tools::parseSongDescription(text, tracks, error)) << text;
        EXPECT_EQ(error, why);
    }
}

} // namespace
