// Voice recording: RecordToFile and PlayFromFile on the test wave input and
// output under the virtual clock, ended by the headless timeline's input;
// the recording files; the microphone level; and the errors shown.
#include "shelltest.h"

#include "wrecord.h"

#include "host/audio/mixer.h"
#include "host/audio/test/testwavedevice.h"
#include "host/audio/test/testwaveindevice.h"
#include "tests/host/sound_settings_scope.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"

namespace {

namespace fs = std::filesystem;

using tools::monoPcm;

// The test output, where each look at a playback's progress hears one more
// buffer.
class PlayingDevice : public host::TestWaveOutDevice {
public:
    void update() override { complete(1); }
};

// Runs the recorder against test devices owned by the host. input_ and output_ are plain pointers
// into those devices, good only from SetUp until TearDown puts the previous devices back.
class RecordTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // 31 seconds at 22050 samples a second is 683550 bytes, one second more than the longest
        // recording tested (30000 ms), so the source does not run out before the limit. i * 5
        // alone would repeat every 256 samples; i / 300 shifts the pattern, so sample 300 is 1501
        // mod 256 = 221, and a recording from the wrong place does not compare equal.
        source_.resize(31 * 22050);
        for (size_t i = 0; i < source_.size(); ++i)
            source_[i] = uint8_t(i * 5 + i / 300);
        auto input = std::make_unique<host::TestWaveInDevice>(monoPcm(22050, 8, source_));
        // The pointer has to be taken before the move, which leaves input empty; the same goes for
        // output below.
        input_ = input.get();
        previousInput_ = host::useWaveInDevice(std::move(input));
        auto output = std::make_unique<PlayingDevice>();
        output_ = output.get();
        previousOutput_ = host::useWaveOutDevice(std::move(output));
        // The capture gain and the saved level are globals that outlive a test. Without this, a
        // level left raised by one test would be taken as the starting level of the next.
        host::resetCaptureGain();
        oldLVal = oldRVal = 0;
        oldValSaved = false;
        fs::create_directories(players_.path() / "USERS");
        // File names are appended to the data path as they are, so it has to end in a backslash.
        toy::program().dataPath = players_.winPath("") + "\\";
    }
    void TearDown() override
    {
        // Swapping the previous devices back in destroys the test devices, since the returned
        // owners are dropped here; input_ and output_ dangle from then on.
        host::resetCaptureGain();
        host::useWaveOutDevice(std::move(previousOutput_));
        host::useWaveInDevice(std::move(previousInput_));
        ShellTest::TearDown();
    }

    void start(const std::string& timeline) { openScreen(shelltest::Buffer::Dib, 640, 480, 8, MainWndProc, timeline); }
    fs::path users(const std::string& name) const { return players_.path() / "USERS" / name; }
    // A file that cannot be read fails the test but does not stop it; the caller then compares
    // whatever bytes were read.
    std::vector<uint8_t> saved(const std::string& name) const
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(tools::readFileBytes(users(name).string(), bytes)) << name;
        return bytes;
    }
    // Takes the text after "ErrorMsg ", which is 9 characters long, from the recorded calls and
    // keeps their order.
    std::vector<std::string> errorsShown() const
    {
        std::vector<std::string> out;
        for (const std::string& call : QMXTraceCalls())
            if (call.rfind("ErrorMsg ", 0) == 0)
                out.push_back(call.substr(9));
        return out;
    }
    // n may not go past the 683550 samples of source_.
    std::vector<uint8_t> firstSamples(size_t n) const { return {source_.begin(), source_.begin() + std::ptrdiff_t(n)}; }

    std::vector<uint8_t> source_;
    qmxtest::Folder players_;
    host::TestWaveInDevice* input_ = nullptr;
    PlayingDevice* output_ = nullptr;

private:
    std::unique_ptr<host::WaveInDevice> previousInput_;
    std::unique_ptr<host::WaveOutDevice> previousOutput_;
};

TEST_F(RecordTest, AClickEndsTheRecordingAndThePartRecordedIsSaved)
{
    // A quiet microphone, raised for the recording.
    host::HMIXER mixer = 0;
    ASSERT_EQ(host::mixerOpen(mixer, 0), 0u);
    // 1000 is far below the full level of 65535, so the checks below can tell both that the level
    // was raised and that the old one was remembered.
    ASSERT_EQ(host::mixerSetControlDetails(mixer, 2, {1000, 1000}), 0u);
    host::mixerClose(mixer);
    // A file of that name is recorded over.
    tools::writeFileBytes(users("B03P01.WAV").string(), {1, 2, 3});

    start("at 1000 click 100 100");
    QMXTraceCalls().clear();
    // Opening the screen may already have moved the virtual clock, so the length is reckoned from
    // here: from 0 to the click at 1000 ms would be 22050 samples.
    const uint32_t started = host::timeGetTime();
    RecordToFile(3, 1);
    EXPECT_EQ(host::timeGetTime(), 1000u);
    EXPECT_EQ(gEventCode, kMouseEvent);
    // The whole file is compared, header and samples, so bytes left from the three-byte file or a
    // sample too many would show.
    EXPECT_EQ(saved("B03P01.WAV"),
              tools::writePcmWave(monoPcm(22050, 8, firstSamples((1000 - started) * 22050 / 1000))));
    EXPECT_EQ(input_->operations(), (std::vector<std::string>{"start 22050 8", "stop"}));
    EXPECT_EQ(host::captureGain()[0], 65535u);
    // RecordToFile returns with the level still raised and the old one kept; SetVolume(0) is what
    // lowers it again.
    EXPECT_TRUE(oldValSaved);
    EXPECT_EQ(oldLVal, 1000);
    // The save shows the wait cursor; nothing went wrong.
    const std::vector<std::string> calls = callsWithoutPump();
    const auto watch = std::find(calls.begin(), calls.end(), "SetWatchCursor");
    // Both iterators are checked before the one after watch is read; a cursor call that is missing
    // or last would otherwise be read past the end.
    ASSERT_NE(watch, calls.end());
    ASSERT_NE(watch + 1, calls.end());
    EXPECT_EQ(*(watch + 1), "SetArrowCursor");
    EXPECT_EQ(countCalls("SetWatchCursor"), 1);
    EXPECT_TRUE(errorsShown().empty());
}

TEST_F(RecordTest, TheRecordingEndsAtTheLimitAKeyOrAQuitRequest)
{
    struct Case {
        const char* name;
        const char* timeline;
        uint32_t endsAt;
    };
    const Case cases[] = {
        {"no input", "", 30000},
        {"a key", "at 700 text \"a\"", 700},
        {"the window closed", "at 500 close", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.timeline);
        // A quit request stays set after the run that received it, and would end the next
        // recording too early.
        gQuitFlag = 0;
        // Book -1 stands for the single recording GP.WAV, which each case writes over.
        RecordToFile(-1, 0);
        EXPECT_EQ(host::timeGetTime(), c.endsAt);
        const std::vector<uint8_t> bytes = saved("GP.WAV");
        // A 44-byte header and one byte per sample: 700 ms gives 700 * 22050 / 1000 = 15435
        // samples and a file of 15479 bytes, with no pad byte although the count is odd.
        ASSERT_EQ(bytes.size(), 44u + c.endsAt * 22050 / 1000);
        EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), source_.begin()));
        // The end times are counted from 0, so each case needs a new screen rather than the one
        // that the last case has used up.
        world_.reset();
    }
}

TEST_F(RecordTest, PlaysARecordingThroughTheWaveOutputConvertingWhatTheFileHolds)
{
    std::vector<uint8_t> sixteen, expect;
    for (int i = 0; i < 6000; ++i) {
        // Climbs by 131 a sample and wraps nearly twelve times, so it covers the 16-bit range from
        // -32768 up, both signs included.
        const int16_t v = int16_t((i * 131) % 65536 - 32768);
        // Low byte first, as PCM wave data is stored.
        sixteen.insert(sixteen.end(), {uint8_t(v & 0xFF), uint8_t(uint16_t(v) >> 8)});
        // Signed 16-bit becomes unsigned 8-bit by keeping the high byte and moving zero to 128:
        // -32768 gives 0, and -32506 (i = 2) gives -127 + 128 = 1.
        expect.push_back(uint8_t((v >> 8) + 128));
    }
    tools::writeFileBytes(users("B00P04.WAV").string(), tools::writePcmWave(monoPcm(11025, 16, sixteen)));
    start("");
    PlayFromFile(0, 4);
    // The output is opened at the file's own rate; only the sample width is converted.
    EXPECT_EQ(output_->operations().front(), "open 11025");
    EXPECT_EQ(output_->played(), expect);
    EXPECT_FALSE(output_->isOpen());
    EXPECT_TRUE(errorsShown().empty());

    // A recording plays back as recorded.
    output_->clearRecords();
    tools::writeFileBytes(users("B01P02.WAV").string(), tools::writePcmWave(monoPcm(22050, 8, firstSamples(9000))));
    PlayFromFile(1, 2);
    EXPECT_EQ(output_->played(), firstSamples(9000));
}

TEST_F(RecordTest, APageNeverRecordedShowsTheMissingFileAndReturns)
{
    start("");
    PlayFromFile(2, 2);
    EXPECT_EQ(errorsShown(), std::vector<std::string>{
                                 "The sound file cannot be found. Make sure the path and the file name are correct."});
    // The file is looked for before the device is touched, so a missing one leaves the output
    // unopened.
    EXPECT_TRUE(output_->operations().empty());
}

TEST_F(RecordTest, NoCaptureDeviceOnARealDisplayShowsTheErrorAndRecordsNothing)
{
    start("");
    {
        // The scope ends before the checks below, so the changed settings do not reach TearDown.
        hosttest::SettingsScope scope({{"display", "window"}}, "no-such-driver");
        // Taking the test device out leaves no input at all. It is held in test, which keeps
        // input_ valid until it is put back.
        auto test = host::useWaveInDevice(nullptr);
        QMXTraceCalls().clear();
        RecordToFile(3, 0);
        EXPECT_EQ(host::waveInDevice(), nullptr);
        host::useWaveInDevice(std::move(test));
    }
    EXPECT_EQ(errorsShown(), std::vector<std::string>{"There is no sound input device to record with."});
    // The failure comes before any file is made, so the page still counts as never recorded.
    EXPECT_FALSE(fs::exists(users("B03P00.WAV")));
}

TEST_F(RecordTest, MCIErrorShowsTheTextOrTheUnknownError)
{
    MCIError(host::MCIERR_FILE_NOT_SAVED);
    MCIError(4242);
    EXPECT_EQ(errorsShown(),
              (std::vector<std::string>{
                  "The sound file cannot be written. Make sure the folder exists and the disk has room.",
                  "QMXSound:  Unknown error"}));
}

TEST_F(RecordTest, FileNamesAndWhatTheRemovalsDelete)
{
    struct Name {
        int16_t book, page;
        const char* file;
    };
    // Book and page take two digits each; with book -1 the page, here 7, plays no part in the
    // name.
    for (const Name& n : {Name{3, 1, "USERS\\B03P01.WAV"}, Name{12, 4, "USERS\\B12P04.WAV"}, Name{-1, 7, "USERS\\GP.WAV"}}) {
        setupRecording(n.book, n.page);
        EXPECT_EQ(gSoundInputFName, toy::program().dataPath + n.file);
    }
    // A long data path is kept whole.
    toy::program().dataPath = "C:\\" + std::string(300, 'd') + "\\";
    // The 304-character folder is longer than the classic Windows path limit of 260, so a fixed
    // buffer of that size would cut the name.
    setupRecording(5, 0);
    EXPECT_EQ(gSoundInputFName, toy::program().dataPath + "USERS\\B05P00.WAV");
    toy::program().dataPath = players_.winPath("") + "\\";

    // B03P05 and B04P00 are there to survive: removing a book covers its pages 0 to 4 and no other
    // book.
    const std::vector<std::string> all = {"B03P00.WAV", "B03P01.WAV", "B03P02.WAV", "B03P03.WAV", "B03P04.WAV",
                                          "B03P05.WAV", "B04P00.WAV", "GP.WAV"};
    for (const std::string& name : all)
        tools::writeFileBytes(users(name).string(), {1});
    const auto left = [&] {
        std::vector<std::string> out;
        for (const std::string& name : all)
            if (fs::exists(users(name)))
                out.push_back(name);
        return out;
    };
    RemoveRecordedBook(3);
    EXPECT_EQ(left(), (std::vector<std::string>{"B03P05.WAV", "B04P00.WAV", "GP.WAV"}));
    RemoveRecordedPage();
    EXPECT_EQ(left(), (std::vector<std::string>{"B03P05.WAV", "B04P00.WAV"}));
    // With the files already gone, both removals have nothing to delete and must leave the others
    // alone.
    RemoveRecordedPage();
    RemoveRecordedBook(3);
    EXPECT_EQ(left(), (std::vector<std::string>{"B03P05.WAV", "B04P00.WAV"}));
}

TEST_F(RecordTest, RaisingTwiceThenLoweringPutsBackTheLevelFoundFirst)
{
    // The level 0, 0 shows that oldValSaved, not a nonzero value, tells whether a level is kept;
    // 65535 is a level that raising does not change.
    for (const std::vector<uint32_t>& level :
         {std::vector<uint32_t>{40000, 20000}, std::vector<uint32_t>{0, 0}, std::vector<uint32_t>{65535, 65535}}) {
        SCOPED_TRACE(std::to_string(level[0]) + " " + std::to_string(level[1]));
        host::HMIXER mixer = 0;
        ASSERT_EQ(host::mixerOpen(mixer, 0), 0u);
        ASSERT_EQ(host::mixerSetControlDetails(mixer, 2, level), 0u);
        host::mixerClose(mixer);
        SetVolume(1);
        EXPECT_EQ(host::captureGain(), (std::array<uint32_t, 2>{65535, 65535}));
        // The second raise finds the level at 65535 already. Saving it again would lose the first
        // one, and lowering would then leave the microphone at full.
        SetVolume(1);
        SetVolume(0);
        EXPECT_EQ(host::captureGain(), (std::array<uint32_t, 2>{level[0], level[1]}));
        // Lowering drops the flag, so the next raise saves the level it finds, as the next round
        // of this loop needs.
        EXPECT_FALSE(oldValSaved);
    }
}

} // namespace
