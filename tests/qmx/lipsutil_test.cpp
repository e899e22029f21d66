// Lip-sync tracks and the effects layer on the test wave device: which
// resource a number loads, the cels one per frame, silent tracks that follow
// the speech, tracks that claim more than they hold, SoundStart, the key
// tables and the sound switch with the toy program's player and key
// handler, and a build with an effects player of its own.
#include "soundtest.h"

#include "tests/host/temp_folder.h"
#include "tests/host/uitest.h"

#include "host/system/eventlog.h"

using namespace soundtest;

namespace {

tools::ContainerResource lips(const char* type, uint16_t number, uint16_t aoID, std::vector<int16_t> cels,
                              std::optional<uint16_t> count = std::nullopt)
{
    tools::LipsTrack track;
    track.aoID = aoID;
    track.cels = std::move(cels);
    track.count = count;
    return {type, number, "", tools::writeLips(track)};
}

int16_t aoIDOf(int track)
{
    return int16_t(gLipsPtr[track][2] | gLipsPtr[track][3] << 8);
}

class LipsTest : public SoundFixture {};

TEST_F(LipsTest, TypeChosenBySignAndTracksLoaded)
{
    data({lips("LIPS", 6, 100, {1}), lips("LIP2", 6, 200, {1}), lips("LIP3", 6, 300, {1})});
    struct Case {
        const char* name;
        std::vector<int16_t> loads;
        std::vector<int16_t> aoIDs;
    };
    const Case cases[] = {
        {"speech", {6}, {100}},
        {"silent second", {6, -6}, {100, 200}},
        {"silent third and later", {6, -6, -6, -6}, {100, 200, 300, 300}},
        {"silent first", {-6, 6}, {300, 100}},
        {"a sixth is ignored", {6, -6, -6, -6, -6, 6}, {100, 200, 300, 300, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeLIPS();
        for (int16_t n : c.loads)
            LoadLIPS(n);
        std::vector<int16_t> got;
        for (int t = 0; t < gLipsCount; ++t)
            got.push_back(aoIDOf(t));
        EXPECT_EQ(got, c.aoIDs);
    }
    // Only speech tracks add their sound.
    EXPECT_EQ(gSndCount, 1);
}

TEST_F(LipsTest, CelsOnePerFrameThenZeroThenMinusOne)
{
    data({lips("LIPS", 8, 1, {5, -2, 7}), {"WAVE", 8, "", wave(samples(20000, [](size_t) { return 1; }))},
          lips("LIPS", 9, 1, {})});
    LoadLIPS(8);
    LoadLIPS(9);
    InitLipsPos(0);
    EXPECT_EQ(gFrameCount, 4);
    std::vector<int16_t> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(NextLipsPos(0));
    EXPECT_EQ(got, (std::vector<int16_t>{5, -2, 7, 0, -1, -1}));
    // The first call started the track's speech.
    EXPECT_TRUE(SoundTest());
    // A track with count 1 ends at once; a track that does not exist shows
    // nothing.
    EXPECT_EQ(NextLipsPos(1), 0);
    EXPECT_EQ(NextLipsPos(1), -1);
    EXPECT_EQ(NextLipsPos(2), -1);
    EXPECT_EQ(NextLipsPos(-1), -1);
}

TEST_F(LipsTest, EachLoadedTrackAndEachStartedSoundIsLoggedOnce)
{
    hosttest::TempFolder logs;
    host::openEventLog(logs.path() + "/events.log");
    data({lips("LIPS", 8, 1, {5, 6}), {"WAVE", 8, "", wave(samples(3000, [](size_t) { return 1; }))},
          lips("LIP2", 4, 1, {11, 12})});
    LoadLIPS(8);
    LoadLIPS(-4);
    LoadLIPS(12); // no such track
    NextLipsPos(0);
    NextLipsPos(0);
    host::openEventLog("");
    const std::string log = hosttest::readText(logs.path() + "/events.log");
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(" lips 8\n"), 1u) << log;
    EXPECT_EQ(count(" lips -4\n"), 1u) << log;
    EXPECT_EQ(count(" lips 12\n"), 0u) << log;
    EXPECT_EQ(count(" sound 8\n"), 1u) << log;
}

TEST_F(LipsTest, ASilentTrackAdvancesOnlyWhileSpeechPlays)
{
    data({lips("LIPS", 8, 1, {5, 6}), {"WAVE", 8, "", wave(samples(3000, [](size_t) { return 1; }))},
          lips("LIP2", 4, 1, {11, 12, 13})});
    LoadLIPS(8);
    LoadLIPS(-4);
    EXPECT_EQ(NextLipsPos(1), -1);
    EXPECT_EQ(NextLipsPos(0), 5);
    EXPECT_EQ(NextLipsPos(1), 11);
    EXPECT_EQ(NextLipsPos(1), 12);
    playOut();
    EXPECT_EQ(NextLipsPos(1), -1);
    EXPECT_EQ(NextLipsPos(0), -1);
    EXPECT_EQ(gLipsPos[1], 3);
}

TEST_F(LipsTest, TracksThatClaimMoreThanTheyHoldOrDoNotFitAreIgnored)
{
    // 1300 cels take 7812 of the 8192 bytes; 100 more do not fit.
    data({lips("LIPS", 1, 1, {1, 2}, 10), lips("LIPS", 2, 1, std::vector<int16_t>(1300, 3)),
          lips("LIPS", 3, 1, std::vector<int16_t>(100, 4)), lips("LIPS", 4, 1, {9}),
          {"LIPS", 5, "", {1, 0, 2, 0}}});
    LoadLIPS(1);
    LoadLIPS(5);
    EXPECT_EQ(gLipsCount, 0);
    EXPECT_EQ(gSndCount, 0);
    LoadLIPS(2);
    LoadLIPS(3);
    LoadLIPS(4);
    ASSERT_EQ(gLipsCount, 2);
    EXPECT_EQ(gLipsSize, 1301 * 6 + 6 + 2 * 6 + 6);
    EXPECT_EQ(aoIDOf(1), 1);
    EXPECT_EQ((std::vector<int16_t>(gSndList, gSndList + gSndCount)), (std::vector<int16_t>{2, 4}));
    // Nothing stays in the cache.
    EXPECT_EQ(gResourceCount, 0);
}

// A track no data file holds is ignored, speech or silent: the program goes
// on (the load would have ended it with "Resource not found").
TEST_F(LipsTest, AMissingTrackIsIgnored)
{
    // Dialogs answer themselves, as in a headless run.
    uitest::HeadlessWorld headless;
    data({lips("LIPS", 8, 1, {5, 6}), lips("LIP2", 9, 1, {5})});
    LoadLIPS(999);
    EXPECT_EQ(gLipsCount, 0);
    EXPECT_EQ(gSndCount, 0) << "no speech for a missing track";
    LoadLIPS(8);
    // Loaded second: a LIP2, first one that is missing, then one there is.
    LoadLIPS(-998);
    EXPECT_EQ(gLipsCount, 1);
    LoadLIPS(-9);
    ASSERT_EQ(gLipsCount, 2);
    EXPECT_EQ(gLipsList[1], -9);
    // Loaded third: a LIP3, and the data holds none of that number.
    LoadLIPS(-9);
    EXPECT_EQ(gLipsCount, 2);
    EXPECT_EQ((std::vector<int16_t>(gSndList, gSndList + gSndCount)), (std::vector<int16_t>{8}));
}

TEST_F(LipsTest, SoundStartEndsEveryTrackAndPlaysItsSound)
{
    const auto sound = samples(2000, [](size_t) { return 77; });
    data({lips("LIPS", 8, 1, {5, 6}), lips("LIP2", 9, 1, {5, 6}), {"WAVE", 30, "", wave(sound)}});
    LoadLIPS(8);
    LoadLIPS(-9);
    SoundStart(30);
    EXPECT_EQ(gLipsCount, 0);
    EXPECT_EQ(NextLipsPos(0), -1);
    EXPECT_EQ((std::vector<int16_t>(gSndList, gSndList + gSndCount)), (std::vector<int16_t>{30}));
    EXPECT_EQ(heard(), sound);
    EXPECT_TRUE(SoundTest());
    SoundStop();
    EXPECT_EQ(gSndCount, 0);
    EXPECT_FALSE(SoundTest());
}

TEST_F(LipsTest, KeyTablesStopAtKeyZeroOrAfter99Pairs)
{
    std::vector<int16_t> table;
    for (int16_t key = 1; key <= 100; ++key)
        table.insert(table.end(), {key, int16_t(1000 + key)});
    table.insert(table.end(), {0, 0, 200, 2200});
    struct Case {
        int16_t key;
        int16_t started;
    };
    for (const Case& c : {Case{1, 1001}, Case{99, 1099}, Case{100, 0}, Case{200, 0}}) {
        SCOPED_TRACE(c.key);
        FreeLIPS();
        sndEffect(table.data(), c.key);
        EXPECT_EQ(gSndCount ? gSndList[0] : 0, c.started);
    }
    const int16_t shortTable[] = {5, 1005, 0, 0, 6, 1006};
    FreeLIPS();
    sndEffect(shortTable, 6);
    EXPECT_EQ(gSndCount, 0);
}

int16_t gHandlerSaw;
void keyHandler()
{
    gHandlerSaw = gEventCode;
    QMXTrace("key handler " + std::to_string(gEventCode));
}

TEST_F(LipsTest, SoundToggleKeepsTheSwitchInThePlayerAndConfirmsOnlyGoingOff)
{
    const auto confirm = samples(1000, [](size_t) { return 12; });
    data({{"WAVE", 1238, "", wave(confirm)}, {"WAVE", 40, "", wave(samples(30000, [](size_t) { return 1; }))}});
    USER_INFO user{};
    user.sound = 1;
    gUser = &user;
    gKeyboardHandler = keyHandler;
    gEventCode = 77;
    QMXMusicLoad(40);
    QMXMusicStart(40);
    sndDoTimeSlice();
    device_->clearRecords();
    QMXTraceCalls().clear();

    SoundToggle();
    EXPECT_EQ(gSoundFlag, 0);
    EXPECT_EQ(user.sound, 0);
    EXPECT_FALSE(QMXMusicIsPlaying() && sndNumLeftToPlay[1] > 0);
    playOut();
    EXPECT_EQ(heard(), confirm);
    // The music had not ended yet: the confirmation did not wait for its
    // first block.
    EXPECT_EQ(callsWithoutPump(),
              (std::vector<std::string>{"SoundToggle", "SoundStop", "MarkPlayerRec", "key handler -1"}));
    EXPECT_EQ(gEventCode, 77);

    device_->clearRecords();
    QMXTraceCalls().clear();
    SoundToggle();
    playOut();
    EXPECT_EQ(gSoundFlag, 1);
    EXPECT_EQ(user.sound, 1);
    EXPECT_TRUE(device_->writes().empty());
    EXPECT_EQ(callsWithoutPump(), (std::vector<std::string>{"SoundToggle", "MarkPlayerRec", "key handler -1"}));

    // No player, no key handler: only the switch.
    gUser = nullptr;
    gKeyboardHandler = nullptr;
    QMXTraceCalls().clear();
    SoundToggle();
    EXPECT_EQ(callsWithoutPump(), (std::vector<std::string>{"SoundToggle", "SoundStop", "ResetTimer"}));
}

// The launcher's build: its own player takes the effects, and the switch
// stays with the running program.
std::vector<std::string> gPlayerCalls;
const SOUNDPLAYER kOwnPlayer = {
    [](int16_t n) { gPlayerCalls.push_back("start " + std::to_string(n) + " flag " + std::to_string(gSoundFlag)); },
    [] { gPlayerCalls.push_back("stop"); },
    []() -> int16_t {
        gPlayerCalls.push_back("test");
        return 1;
    },
    nullptr,
};

TEST_F(LipsTest, ABuildWithItsOwnPlayerRoutesTheEffectsAndTogglesWithoutTheRecord)
{
    data({{"WAVE", 21040, "", wave(samples(100, [](size_t) { return 3; }))}});
    SHELLBUILD launcher = LauncherShell(nullptr, nullptr, resLoad, resUnload, nullptr, &kOwnPlayer);
    launcher.title = toy::program().build.title;
    toy::program().build = launcher;
    gPlayerCalls.clear();
    USER_INFO user{};
    user.sound = 1;
    gUser = &user;

    SoundStart(5);
    EXPECT_EQ(SoundTest(), 1);
    SoundStop();
    SoundToggle();
    EXPECT_EQ(gPlayerCalls, (std::vector<std::string>{"start 5 flag 1", "test", "stop", "stop", "start 21040 flag 1"}));
    EXPECT_EQ(gSoundFlag, 0);
    EXPECT_EQ(user.sound, 1);
    EXPECT_EQ(countCalls("MarkPlayerRec"), 0);
    // The library's sound list was not used.
    EXPECT_EQ(gSndCount, 0);
    EXPECT_TRUE(device_->writes().empty());
    gUser = nullptr;
}

} // namespace
