// The two-channel mixer on the test wave device: what each output block
// holds, how long channels count as playing, sizes that pass their
// resource, replaced effects, music freed while it plays, the device's
// rate, and a wait on the null device under virtual time.
#include "soundtest.h"

#include "tests/host/temp_folder.h"

#include "host/system/eventlog.h"

#include "host/audio/null/nullwavedevice.h"
#include "host/ui/virtual_time.h"
#include "waveutil.h"

#include <algorithm>

using namespace soundtest;

namespace {

// Unsigned 8-bit samples rest at 128, so adding two of them counts that rest twice; taking 128 off
// once puts the sum back around it. 255 and 200 give 327, held at 255; 10 and 20 give -98, held at
// 0.
uint8_t clampedSum(uint8_t a, uint8_t b)
{
    return uint8_t(std::clamp(int(a) + int(b) - 128, 0, 255));
}

class QmxMixerTest : public SoundFixture {};

TEST_F(QmxMixerTest, EffectAndMusicMixAsTheirSumClampedBehindALoudFirstBlock)
{
    const auto loud = samples(8192, [](size_t) { return 255; });
    const auto effect = samples(3000, [](size_t i) { return (i * 7) % 256; });
    const auto music = samples(10000, [](size_t i) { return (i * 3 + 100) % 256; });
    data({{"WAVE", 1, "", wave(loud)}, {"WAVE", 2, "", wave(effect)}, {"WAVE", 3, "", wave(music)}});

    // A loud block first leaves the accumulator full behind what follows.
    smPlaySFX(1, 0, 0);
    playOut();
    // Drops the loud block from the records, so that lengths() and heard() below cover only the
    // music and the second effect.
    device_->clearRecords();

    QMXMusicLoad(3);
    QMXMusicStart(3);
    smPlaySFX(2, 0, 0);
    sndDoTimeSlice();
    sndDoTimeSlice();
    // The music's 10000 samples fill one block of 8192 and leave 1808 for the second. The effect's
    // 3000 end inside the first block and add no length.
    ASSERT_EQ(lengths(), (std::vector<size_t>{8192, 1808}));
    std::vector<uint8_t> expected(music.begin(), music.end());
    // Effect sample i has to fall on music sample i, so both channels must enter the same block.
    // From sample 3000 on, the music is expected unchanged.
    for (size_t i = 0; i < effect.size(); ++i)
        expected[i] = clampedSum(effect[i], music[i]);
    EXPECT_EQ(heard(), expected);
    playOut();
}

TEST_F(QmxMixerTest, ShortEffectAloneIsOneBlockOfItsLengthMixedAtOnce)
{
    const auto effect = samples(3000, [](size_t i) { return i % 256; });
    data({{"WAVE", 5, "", wave(effect, 22050)}});
    smPlaySFX(5, 0, 0);
    // Starting it mixed and queued the first block without a pump.
    EXPECT_EQ(lengths(), (std::vector<size_t>{3000}));
    EXPECT_EQ(heard(), effect);
    // The device is opened with the rate from the header of the first sound played, and that is
    // the first thing it is asked to do.
    EXPECT_EQ(device_->operations().front(), "open 22050");
    EXPECT_GE(countCalls("ResetTimer"), 1);
}

TEST_F(QmxMixerTest, HeaderSizesBeyondTheResourcePlayOnlyWhatItHolds)
{
    // headerSize is what the wave header claims, held is what the resource really contains, and
    // heard is the smaller of the two: 501 against 500 plays 500, 200 against 500 plays 200.
    struct Case {
        const char* name;
        uint32_t headerSize;
        size_t held;
        size_t heard;
    };
    const Case cases[] = {
        {"size far beyond", 1000000, 500, 500},
        {"size one beyond", 501, 500, 500},
        {"size within", 200, 500, 200},
        {"size 0", 0, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = samples(c.held, [](size_t i) { return 1 + i % 200; });
        // A neighbour follows the effect in the file; it must not be heard.
        data({{"WAVE", 7, "", wave(sound, 11025, c.headerSize)},
              {"WAVE", 8, "", wave(samples(4000, [](size_t) { return 9; }))}});
        // The comparison is with the whole output, so reading on into the neighbour would show as
        // extra bytes after the expected part.
        const std::vector<uint8_t> part(sound.begin(), sound.begin() + long(c.heard));
        device_->clearRecords();
        smPlaySFX(7, 0, 0);
        playOut();
        EXPECT_EQ(heard(), part) << "effect";
        // The records add up until they are cleared; without this the music would be compared
        // together with the effect before it.
        device_->clearRecords();
        QMXMusicLoad(7);
        QMXMusicStart(7);
        playOut();
        EXPECT_EQ(heard(), part) << "music";
        QMXMusicFree();
    }
}

// The first start has no loaded music behind it, the second has one of only 30 bytes. Neither may
// hand the device a block, not even a silent one.
TEST_F(QmxMixerTest, AMusicShorterThanItsHeaderOrNoneAtAllPlaysNothing)
{
    data({{"WAVE", 9, "", std::vector<uint8_t>(30, 0x80)}});
    QMXMusicStart(9);
    EXPECT_FALSE(QMXMusicIsPlaying());
    QMXMusicLoad(9);
    QMXMusicStart(9);
    sndDoTimeSlice();
    EXPECT_FALSE(QMXMusicIsPlaying());
    EXPECT_TRUE(device_->writes().empty());
}

TEST_F(QmxMixerTest, TwentyReplacedEffectsKeepNoSlotAndTheLastPlays)
{
    std::vector<tools::ContainerResource> resources;
    // Each effect consists of its own number as sample value, so the output tells which effect was
    // heard.
    for (uint16_t n = 1; n <= 20; ++n)
        resources.push_back({"WAVE", n, "", wave(samples(20000, [n](size_t) { return n; }))});
    data(resources, false);
    for (int16_t n = 1; n <= 20; ++n) {
        smPlaySFX(n, 0, 0);
        device_->completeAll();
    }
    // An entry with an open file but no buffer is a stream. Every replaced effect must give its
    // entry back, which leaves only that of effect 20.
    const int streams = int(std::count_if(std::begin(gResFile), std::end(gResFile),
                                          [](const RESINFO& r) { return r.hFile && !r.hBuff; }));
    EXPECT_EQ(streams, 1);
    device_->clearRecords();
    playOut();
    const std::vector<uint8_t> rest = heard();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(std::count(rest.begin(), rest.end(), 20), long(rest.size()));
    // With the first block mixed at the start, the rest of the last effect.
    EXPECT_EQ(rest.size(), 20000u - 8192u);
}

TEST_F(QmxMixerTest, AStarvedChannelLosesTheRestOfItsBlock)
{
    data({{"WAVE", 4, "", wave(samples(20000, [](size_t) { return 200; }))}});
    smPlaySFX(4, 0, 0);
    ASSERT_EQ(sndNumLeftToPlay[0], 20000 - 8192);
    // Only 1000 bytes of the next block have come in.
    sndLoadData(0);
    // Cut down after the load, so that the next time slice finds 1000 bytes where a block of 8192
    // is due.
    sndLoadSize[0] = 1000;
    device_->completeAll();
    sndDoTimeSlice();
    EXPECT_EQ(lengths(), (std::vector<size_t>{8192, 1000}));
    // The count drops by a whole block although 1000 bytes went out: 20000 - 16384 = 3616. The
    // 7192 missing samples are skipped, not played late, which keeps the channel on its schedule.
    EXPECT_EQ(sndNumLeftToPlay[0], 20000 - 2 * 8192);
}

TEST_F(QmxMixerTest, AChannelPlaysUntilItsLastBufferIsDone)
{
    data({{"WAVE", 4, "", wave(samples(3000, [](size_t) { return 1; }))}});
    smPlaySFX(4, 0, 0);
    // However often the mixer is pumped, the channel counts as playing while the device still
    // holds its buffer.
    for (int i = 0; i < 50; ++i)
        sndDoTimeSlice();
    EXPECT_TRUE(sndIsThisPlaying(0));
    EXPECT_TRUE(smIsAnySFXPlaying());
    // Everything is mixed: the stream went back, the buffer still plays.
    EXPECT_EQ(sndStreamFIOHandle[0], 0);
    device_->complete(1);
    sndDoTimeSlice();
    EXPECT_FALSE(sndIsThisPlaying(0));
}

TEST_F(QmxMixerTest, EffectsStartOnlyWithZeroArgumentsAndTheSwitchOn)
{
    const auto sound = samples(20000, [](size_t) { return 3; });
    data({{"WAVE", 4, "", wave(sound)}});
    smPlaySFX(4, 1, 0);
    smPlaySFX(4, 0, 1);
    sndDoTimeSlice();
    EXPECT_FALSE(sndIsThisPlaying(0));
    EXPECT_TRUE(device_->writes().empty());

    smPlaySFX(4, 0, 0);
    ASSERT_TRUE(sndIsThisPlaying(0));
    gSoundFlag = 0;
    // Nothing new starts, and the sound that plays goes on to its end.
    smPlaySFX(4, 0, 0);
    QMXMusicLoad(4);
    QMXMusicStart(4);
    EXPECT_FALSE(QMXMusicIsPlaying());
    playOut();
    // Exactly 20000 samples: the refused start neither cut the playing effect short nor added a
    // second one.
    EXPECT_EQ(heard().size(), sound.size());
}

TEST_F(QmxMixerTest, EachMusicThatReallyStartsIsLoggedOnce)
{
    hosttest::TempFolder logs;
    host::openEventLog(logs.path() + "/events.log");
    data({{"WAVE", 12, "", wave(samples(3000, [](size_t) { return 50; }))}, {"WAVE", 13, "", {1, 2, 3}}});
    QMXMusicStart(12);   // not loaded: nothing plays
    QMXMusicLoad(12);
    QMXMusicStart(12);
    QMXMusicLoad(13);    // shorter than its header
    QMXMusicStart(13);
    QMXMusicLoad(12);
    gSoundFlag = 0;
    QMXMusicStart(12);
    gSoundFlag = 1;
    QMXMusicFree();
    host::openEventLog("");
    const std::string log = hosttest::readText(logs.path() + "/events.log");
    // Of the four starts only the second really plays; the others meet no loaded music, a resource
    // that is too short, and the switch turned off.
    const size_t first = log.find(" music 12\n");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(" music ", first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find(" sound "), std::string::npos) << log;
}

TEST_F(QmxMixerTest, MusicFreedWhilePlayingStopsItsChannel)
{
    data({{"WAVE", 12, "", wave(samples(30000, [](size_t) { return 50; }))}});
    QMXMusicLoad(12);
    QMXMusicStart(12);
    sndDoTimeSlice();
    ASSERT_TRUE(QMXMusicIsPlaying());
    QMXMusicFree();
    EXPECT_EQ(gMusicData, nullptr);
    EXPECT_EQ(sndNumLeftToPlay[1], 0);
    EXPECT_EQ(sndStreamFIOHandle[1], 0);
    // Counted after the free: what was already queued may run out, but no further block may follow
    // from the 30000 samples.
    const size_t before = device_->writes().size();
    playOut();
    EXPECT_EQ(device_->writes().size(), before);
    // Loading another music frees the playing one the same way.
    QMXMusicLoad(12);
    QMXMusicStart(12);
    QMXMusicLoad(12);
    EXPECT_EQ(sndNumLeftToPlay[1], 0);
}

TEST_F(QmxMixerTest, TheDeviceKeepsTheRateItOpenedWithUntilTheMixerEnds)
{
    data({{"WAVE", 1, "", wave(samples(100, [](size_t) { return 7; }), 11025)},
          {"WAVE", 2, "", wave(samples(100, [](size_t) { return 7; }), 22050)}});
    smPlaySFX(1, 0, 0);
    playOut();
    smPlaySFX(2, 0, 0);
    playOut();
    EXPECT_EQ(device_->rate(), 11025u);
    // A sound with another rate does not reopen the device, so 22050 takes effect only once the
    // mixer has ended and started again.
    smEnd();
    smInit();
    smPlaySFX(2, 0, 0);
    playOut();
    EXPECT_EQ(device_->rate(), 22050u);
    const auto& ops = device_->operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "open 11025"), 1);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "open 22050"), 1);
}

TEST(WaveUtil, SampleLoops)
{
    const uint8_t s[] = {0, 128, 255};
    int16_t acc[3];
    waveCopy(acc, s, 3);
    EXPECT_EQ(std::vector<int16_t>(acc, acc + 3), (std::vector<int16_t>{-128, 0, 127}));
    waveSum(acc, s, 3);
    // The accumulator is signed and wider than a sample, so sums pass the 8-bit range unclamped:
    // -128 twice is -256, 127 twice is 254.
    EXPECT_EQ(std::vector<int16_t>(acc, acc + 3), (std::vector<int16_t>{-256, 0, 254}));
    uint8_t out[3];
    waveClampAndCopy(out, acc, 3);
    // Clamping happens only here, after 128 is added back: -256 becomes -128 and then 0, 254
    // becomes 382 and then 255.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0, 128, 255}));
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
    waveXlate(out, s, 3, table);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{255, 127, 0}));
    waveCopy(acc, s, 3);
    waveXlateAndSum(acc, s, 3, table);
    // The table mirrors each sample before it is added: 0 turns into 255, which is 127 signed, and
    // -128 + 127 = -1. The other two also end at -1.
    EXPECT_EQ(std::vector<int16_t>(acc, acc + 3), (std::vector<int16_t>{-1, -1, -1}));
}

// On the null device a wait on the mixer moves virtual time: starting an
// effect behind two queued buffers and playing it out both end.
TEST_F(QmxMixerTest, WaitsOnTheNullDeviceMoveVirtualTime)
{
    host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
    host::SteppingClock* clock = host::useSteppingClock();
    ASSERT_NE(clock, nullptr);
    // Restarted after the device and the clock are replaced, so that the mixer starts afresh on
    // the null device.
    smEnd();
    smInit();
    data({{"WAVE", 1, "", wave(samples(20000, [](size_t) { return 7; }), 44100)},
          {"WAVE", 2, "", wave(samples(20000, [](size_t) { return 7; }), 44100)}});
    smPlaySFX(1, 0, 0);
    sndDoTimeSlice();
    smPlaySFX(2, 0, 0);
    const uint32_t start = clock->milliseconds();
    while (sndIsThisPlaying(0))
        sndDoTimeSlice();
    // 20000 samples at 44100 a second last 453 ms, so at least 253 must pass. The clock is read
    // only after smPlaySFX returns, so time spent inside that call is not counted.
    EXPECT_GE(clock->milliseconds() - start, 20000u * 1000 / 44100 - 200);
}

} // namespace
