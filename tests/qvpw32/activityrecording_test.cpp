// The child's voice in the bodies and costume activities (both record
// through the bodies module): a new recording replaces the earlier one only
// once it is saved whole, so a folder too full for it keeps the earlier one
// whole and playable and says so; with too little room nothing is recorded.
// The file is shared by every player, so only a recording of this run is
// offered for playback.
#include "bodies.h"
#include "syspaths.h"

#include "tests/qvpw32/programtest.h"
#include "tests/qvpw32/savefailure.h"

#include "host/audio/test/testwavedevice.h"
#include "host/audio/test/testwaveindevice.h"
#include "host/system/safe_save.h"
#include "host/system/eventlog.h"
#include "host/ui/window.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The test output, where each look at a playback's progress hears one more
// buffer.
class PlayingDevice : public host::TestWaveOutDevice {
public:
    void update() override { complete(1); }
};

std::vector<uint8_t> samples(size_t n, int step)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(i * size_t(step) % 251);
    return out;
}

class ActivityRecordingTest : public programtest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(data_.path() / "USERS");
        std::strcpy(gDataPath, (host::paths().toWindows(data_.path().string()).value() + "\\").c_str());
        std::strcpy(FullDataPath, "C:\\");
    }

    void TearDown() override
    {
        host::setSafeSaveProbe(nullptr);
        bodies::gVoiceRecorded = false;
        if (gWnd)
            host::destroyWindow(gWnd);
        gWnd = nullptr;
        if (swapped_) {
            host::useWaveOutDevice(std::move(previousOutput_));
            host::useWaveInDevice(std::move(previousInput_));
        }
        ProgramTest::TearDown();
    }

    // A headless world with this much free, the microphone hearing voice,
    // and the program's window in front, which the recording polls.
    void start(const std::string& free, const std::vector<uint8_t>& voice)
    {
        if (gWnd)
            host::destroyWindow(gWnd);
        startWorld("", {{"disk-free", free}});
        auto input = host::useWaveInDevice(std::make_unique<host::TestWaveInDevice>(tools::monoPcm(22050, 8, voice)));
        auto output = std::make_unique<PlayingDevice>();
        output_ = output.get();
        auto previous = host::useWaveOutDevice(std::move(output));
        if (!swapped_) {
            previousInput_ = std::move(input);
            previousOutput_ = std::move(previous);
            swapped_ = true;
        }
        host::WindowClass frame;
        frame.procedure = host::defWindowProc;
        frame.name = "QVRECORDINGWINDOW";
        host::registerClass(frame);
        gWnd = host::createWindow(frame.name, "program", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
    }

    fs::path recording() const { return data_.path() / "USERS" / "GP.WAV"; }
    std::vector<uint8_t> saved() const
    {
        std::vector<uint8_t> bytes;
        tools::readFileBytes(recording().string(), bytes);
        return bytes;
    }

    qmxtest::Folder data_;
    PlayingDevice* output_ = nullptr;

private:
    bool swapped_ = false;
    std::unique_ptr<host::WaveInDevice> previousInput_;
    std::unique_ptr<host::WaveOutDevice> previousOutput_;
};

TEST_F(ActivityRecordingTest, TheEarlierRecordingStaysUntilANewOneIsSavedWhole)
{
    const std::vector<uint8_t> earlier = samples(9000, 3);
    const std::vector<uint8_t> voice = samples(31 * 22050, 7);
    const std::vector<uint8_t> earlierFile = tools::writePcmWave(tools::monoPcm(22050, 8, earlier));
    const std::string unsaved = "The sound file cannot be written. Make sure the folder exists and the disk has room.";
    // Where the file there before came from: nowhere, a recording of this
    // run, or an earlier run (which may be another child's voice).
    enum Earlier { kNone, kThisRun, kOtherRun };
    struct Row {
        const char* what;
        Earlier earlier;
        const char* free;
        bool full;
        bool offered;
        bool replaced;
        size_t errors;
    };
    const Row rows[] = {
        {"room: the new one replaces it", kThisRun, "2000000", false, true, true, 0},
        {"a full folder: the earlier one stays and is said", kThisRun, "2000000", true, true, false, 1},
        {"too little room: nothing recorded", kThisRun, "1000000", false, true, false, 0},
        {"a full folder and nothing earlier: nothing to play", kNone, "2000000", true, false, false, 1},
        {"a full folder and an earlier run's file: kept, never offered", kOtherRun, "2000000", true, false, false, 1},
        {"room and an earlier run's file: the new one replaces it", kOtherRun, "2000000", false, true, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start(row.free, voice);
        fs::remove(recording());
        if (row.earlier != kNone)
            tools::writeFileBytes(recording().string(), earlierFile);
        bodies::gVoiceRecorded = row.earlier == kThisRun;
        if (row.full)
            host::setSafeSaveProbe(&programtest::diskFull);
        EXPECT_EQ(bodies::RecordVoice(), row.offered);
        EXPECT_EQ(bodies::VoiceRecorded(), row.offered);
        host::setSafeSaveProbe(nullptr);
        EXPECT_EQ(programtest::occurrences(eventLog(), host::quotedForLog(unsaved)), row.errors) << eventLog();
        if (row.replaced) {
            const std::vector<uint8_t> bytes = saved();
            ASSERT_EQ(bytes.size(), 44u + 30000u * 22050u / 1000u);
            EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), voice.begin()));
        } else if (row.earlier != kNone) {
            EXPECT_EQ(saved(), earlierFile);
        } else {
            EXPECT_FALSE(fs::exists(recording()));
        }
        // What is kept plays back as it was recorded.
        if (row.offered && !row.replaced) {
            bodies::PlayVoice();
            EXPECT_EQ(output_->played(), earlier);
        }
    }
}

} // namespace
