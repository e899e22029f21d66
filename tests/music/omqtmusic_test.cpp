// The music player: starting the music system, taking the wave output over
// and giving it back, note channels, drum notes, songs found in the song
// folders the creative program's start-up gives the player, and played with
// their track volumes.
#include "omqtmusic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "Creative/songfolders.h"
#include "Creative/studiopaths.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/settings.h"
#include "music_test_support.h"
#include "omsound.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/qtsong_writer.h"

namespace {

using musictest::energy;

// The test device chosen, the engine's sound output open as a program has
// it, and the music system stopped afterwards.
class MusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        OMSound::openDevice(1);
        device().clearRecords();
    }
    void TearDown() override
    {
        qtTerminate();
        OMSound::closeDevice();
    }
    host::TestWaveOutDevice& device() { return scope_.device(); }
    std::vector<int16_t> listen(size_t frames)
    {
        device().clearRecords();
        device().renderSources(frames);
        return device().sourcePlayed();
    }

    musictest::TestDeviceScope scope_;
};

TEST_F(MusicTest, StartsOnceAndAnswersItsConstants)
{
    EXPECT_EQ(qtIsAvailable(), 1);
    EXPECT_EQ(qtGetMajorVersion(), 4);
    // Before qtInitialize the music does not open and the device is left alone.
    EXPECT_EQ(qtOpenMusic(), 3);
    EXPECT_TRUE(device().operations().empty());
    EXPECT_TRUE(device().isOpen());
    {
        const host::Settings previous = host::settings();
        host::Settings none = previous;
        none.set("soundfont", "/nonexistent/soundfont.sf2");
        host::useSettings(none);
        EXPECT_EQ(qtInitialize(), 3);
        host::useSettings(previous);
    }
    EXPECT_EQ(qtInitialize(), 0);
    EXPECT_EQ(qtInitialize(), 0);
    EXPECT_TRUE(device().operations().empty());
}

TEST_F(MusicTest, OpeningTakesTheWaveOutputAndClosingGivesItBack)
{
    ASSERT_EQ(qtInitialize(), 0);
    EXPECT_EQ(qtOpenMusic(), 0);
    EXPECT_FALSE(device().isOpen());
    EXPECT_EQ(device().sourceCount(), 1u);
    EXPECT_EQ(qtOpenMusic(), 0);
    EXPECT_EQ(device().sourceCount(), 1u);
    qtCloseMusic();
    EXPECT_TRUE(device().isOpen());
    EXPECT_EQ(device().sourceCount(), 0u);
    const std::vector<std::string> ops = device().operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "add source"), 1);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "remove source"), 1);
    qtCloseMusic();
    EXPECT_EQ(device().operations().size(), ops.size());

    // Suspensions count; the last resume opens it again.
    qtOpenMusic();
    qtSuspendMusic();
    EXPECT_EQ(device().sourceCount(), 0u);
    qtSuspendMusic();  // closed: not counted
    qtResumeMusic();
    EXPECT_EQ(device().sourceCount(), 1u);
}

TEST_F(MusicTest, NoteChannelsAndDrumNotesSound)
{
    ASSERT_EQ(qtInitialize(), 0);
    OMQTNoteChannel idle;
    EXPECT_EQ(idle.playNote(60, 100), 1);
    EXPECT_EQ(idle.reset(), 1);

    OMQTMusicPlayer player;  // opens the music and makes the drum channel
    OMQTNoteChannel channel;
    EXPECT_EQ(channel.open(1, 2), 0);
    ASSERT_GE(channel.channel(), 0);
    EXPECT_EQ(channel.instrument(), 1);
    EXPECT_EQ(channel.playNote(60, 100), 0);
    EXPECT_GT(energy(listen(4410)), 1e4);
    EXPECT_EQ(channel.stopNote(60), 0);
    EXPECT_EQ(channel.reset(), 0);
    listen(44100);
    EXPECT_LT(energy(listen(4410)), 10);
    // The same instrument touches nothing; another is set.
    EXPECT_EQ(channel.setInstrument(1), 0);
    EXPECT_EQ(channel.setInstrument(41), 0);
    EXPECT_EQ(channel.instrument(), 41);
    EXPECT_EQ(channel.setInstrument(99999), 1);
    EXPECT_EQ(channel.instrument(), 41);

    for (int key = 0; key < 9; ++key) {
        SCOPED_TRACE(key);
        qtPlayDrumNote(key);
        EXPECT_GT(energy(listen(4410)), 1e4);
        listen(88200);
    }
    qtPlayDrumNote(9);
    EXPECT_LT(energy(listen(4410)), 10);
    channel.close();
    EXPECT_EQ(channel.playNote(60, 100), 1);
}

class SongFolders : public MusicTest {
protected:
    void SetUp() override
    {
        MusicTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::create_directories(std::filesystem::path(folder_.path()) / "data" / "MIDI");
        std::filesystem::current_path(folder_.path());
        // The CD is drive Q; the install's copies are in the current
        // folder's data folder.
        hosttest::writeText(folder_ / "QVCREATE.INI", "[Artlumen]\r\nCDDrive=Q:\\\r\n");
        std::filesystem::create_directories(std::filesystem::path(cd_.path()) / "data" / "MIDI");
        host::paths().mapDrive('Q', cd_.path());
        setupSongFolders();
    }
    void TearDown() override
    {
        OMQTMusicPlayer::setSongFolders({"data\\"});
        host::paths().mapDrive('Q', "");
        std::filesystem::current_path(previous_);
        MusicTest::TearDown();
    }
    void writeSong(const std::vector<tools::QtSongTrack>& tracks, const std::string& name = "tune")
    {
        tools::writeFileBytes(folder_ / ("data/MIDI/" + name + ".MOV"), tools::writeQtSong(tracks));
    }

    hosttest::TempFolder folder_;
    hosttest::TempFolder cd_;
    std::filesystem::path previous_;
};

// A track of one note (A4 at 600 units a second) at time.
tools::QtSongTrack noteTrack(uint32_t time, int instrument = 1, int key = 69)
{
    tools::QtSongTrack track;
    track.parts = {{1, instrument}};
    track.events = {{time, 1, true, key, 100, 180}};
    return track;
}

TEST_F(SongFolders, OpenFindsTheInstallsCopyAndEnablesEveryTrackSilently)
{
    ASSERT_EQ(qtInitialize(), 0);
    writeSong({noteTrack(0), noteTrack(0), noteTrack(300)});
    OMQTMusicPlayer player;
    EXPECT_EQ(player.idle(), 1);
    EXPECT_EQ(player.open("MIDI\\missing.MOV"), 2);
    EXPECT_EQ(player.open("MIDI\\TUNE.mov"), -1);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(player.getTrackVolume(t), 0);
    EXPECT_EQ(player.getTrackVolume(3), 0);
    player.setTrackVolume(3, 0x100);  // no such track: nothing
    EXPECT_EQ(player.getTrackVolume(3), 0);
    // Silent until the caller sets volumes.
    player.start();
    EXPECT_LT(energy(listen(22050)), 10);
    player.stop();
    player.setTrackVolume(1, 0x100);
    EXPECT_EQ(player.getTrackVolume(1), 0x100);
    player.start();
    EXPECT_EQ(player.idle(), 1);
    EXPECT_GT(energy(listen(13230)), 1e4);
    // The song ends after its last note (0.8 s): idle then gives 0.
    listen(44100);
    EXPECT_EQ(player.idle(), 0);
    player.stop();
    EXPECT_EQ(player.idle(), 1);
    // Not a song: a negative result other than 2, and no movie.
    tools::writeFileBytes(folder_ / "data/MIDI/junk.MOV", std::vector<uint8_t>(100, 7));
    EXPECT_LT(player.open("MIDI\\junk.MOV"), 0);
    EXPECT_NE(player.open("MIDI\\junk.MOV"), 2);
    EXPECT_EQ(player.idle(), 1);
}

TEST_F(SongFolders, TheCDIsTriedFirstThenTheInstall)
{
    ASSERT_EQ(qtInitialize(), 0);
    EXPECT_STREQ(getCDPath(), "Q:\\data\\");
    writeSong({noteTrack(0)});
    tools::writeFileBytes(cd_ / "data/MIDI/cd.MOV", tools::writeQtSong({noteTrack(0), noteTrack(0)}));
    tools::writeFileBytes(cd_ / "data/MIDI/tune.MOV", std::vector<uint8_t>(10, 0));
    OMQTMusicPlayer player;
    // Only on the CD: two tracks.
    EXPECT_EQ(player.open("MIDI\\cd.MOV"), -1);
    player.setTrackVolume(1, 0x100);
    EXPECT_EQ(player.getTrackVolume(1), 0x100);
    // On both: the CD's copy wins (and holds no song).
    EXPECT_NE(player.open("MIDI\\tune.MOV"), -1);
    std::filesystem::remove(cd_ / "data/MIDI/tune.MOV");
    EXPECT_EQ(player.open("MIDI\\tune.MOV"), -1);
}

// Not on the CD: the CD's path without its drive letter, on the current
// drive, comes before the current folder's data folder.
TEST_F(SongFolders, TheCDPathOnTheCurrentDriveComesSecond)
{
    ASSERT_EQ(qtInitialize(), 0);
    EXPECT_STREQ(getCDPath(), "Q:\\data\\");
    // Drive C is a folder of the test's own, the current folder a folder on it.
    hosttest::TempFolder drive;
    const std::filesystem::path root = drive.path();
    std::filesystem::create_directories(root / "data" / "MIDI");
    std::filesystem::create_directories(root / "install" / "data" / "MIDI");
    struct DriveC {
        DriveC(const std::string& folder) { host::paths().mapDrive('C', folder); }
        ~DriveC() { host::paths().mapDrive('C', "/"); }
    } driveC(drive.path());
    std::filesystem::current_path(root / "install");
    ASSERT_EQ(host::paths().currentFolder(), "C:\\install");

    tools::writeFileBytes(root / "data/MIDI/both.MOV", tools::writeQtSong({noteTrack(0), noteTrack(0)}));
    tools::writeFileBytes(root / "install/data/MIDI/both.MOV", tools::writeQtSong({noteTrack(0)}));
    tools::writeFileBytes(root / "install/data/MIDI/install.MOV", tools::writeQtSong({noteTrack(0)}));
    OMQTMusicPlayer player;
    // In both places: the rooted path wins, with its two tracks.
    EXPECT_EQ(player.open("MIDI\\both.MOV"), -1);
    player.setTrackVolume(1, 0x100);
    EXPECT_EQ(player.getTrackVolume(1), 0x100);
    // Only in the current folder's data folder: found there, one track.
    EXPECT_EQ(player.open("MIDI\\install.MOV"), -1);
    player.setTrackVolume(1, 0x100);
    EXPECT_EQ(player.getTrackVolume(1), 0);
    EXPECT_EQ(player.open("MIDI\\nowhere.MOV"), 2);
}

TEST_F(SongFolders, AtMostTenTracksAreKept)
{
    ASSERT_EQ(qtInitialize(), 0);
    std::vector<tools::QtSongTrack> tracks;
    for (int t = 0; t < 12; ++t)
        tracks.push_back(noteTrack(0));
    writeSong(tracks);
    OMQTMusicPlayer player;
    ASSERT_EQ(player.open("MIDI\\tune.MOV"), -1);
    player.setTrackVolume(9, 0x100);
    player.setTrackVolume(10, 0x100);
    player.setTrackVolume(11, 0x100);
    EXPECT_EQ(player.getTrackVolume(9), 0x100);
    EXPECT_EQ(player.getTrackVolume(10), 0);
    EXPECT_EQ(player.getTrackVolume(11), 0);
}

TEST_F(SongFolders, TrackVolumesScaleTheirNotes)
{
    ASSERT_EQ(qtInitialize(), 0);
    writeSong({noteTrack(0, 1, 60)});
    OMQTMusicPlayer player;
    ASSERT_EQ(player.open("MIDI\\tune.MOV"), -1);
    std::vector<double> loudness;
    for (int16_t volume : {int16_t(0), int16_t(0x100), int16_t(0x200)}) {
        player.setTrackVolume(0, volume);
        player.start();
        loudness.push_back(energy(listen(8820)));
        player.stop();
        listen(88200);
    }
    EXPECT_LT(loudness[0], 10);
    EXPECT_GT(loudness[1], 1e4);
    EXPECT_GT(loudness[2], loudness[1] * 1.2);
}

// A sound track of a 1000 Hz tone (0.5 s at 22050 a second) beside a music
// track: it plays at its own track's volume, above unity too, limited at
// full scale instead of wrapping, and the song lasts as long as it does.
TEST_F(SongFolders, SoundTracksPlayAtTheirTracksVolumes)
{
    ASSERT_EQ(qtInitialize(), 0);
    tools::QtSongTrack tone;
    tone.sound = true;
    for (int i = 0; i < 11025; ++i)
        tone.pcm.push_back(int16_t(std::lround(8000 * std::sin(2 * M_PI * 1000 * i / 22050.0))));
    writeSong({noteTrack(0), tone});
    OMQTMusicPlayer player;
    ASSERT_EQ(player.open("MIDI\\tune.MOV"), -1);
    struct Case {
        int16_t music, sound;
        double lowest, highest;  // the tone's energy
    };
    const Case cases[] = {
        {0, 0, 0, 10},
        {0, 0x100, 8000.0 * 8000 / 2 * 0.8, 8000.0 * 8000 / 2 * 1.2},
        {0, 0x200, 16000.0 * 16000 / 2 * 0.8, 16000.0 * 16000 / 2 * 1.2},
        // Sixteen times: clipped near a square wave of full scale.
        {0, 0x1000, 32767.0 * 32767 * 0.85, 32767.0 * 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        player.setTrackVolume(0, c.music);
        player.setTrackVolume(1, c.sound);
        player.start();
        const std::vector<int16_t> heard = listen(8820);
        EXPECT_GE(energy(heard), c.lowest);
        EXPECT_LE(energy(heard), c.highest);
        if (c.sound > 0) {
            EXPECT_GT(musictest::powerAt(heard, 1000, 44100), 100 * musictest::powerAt(heard, 440, 44100));
        }
        player.stop();
        listen(44100);
    }
    // The tone outlasts the note (0.3 s): the song ends with the tone.
    player.setTrackVolume(1, 0x100);
    player.start();
    listen(13230);
    EXPECT_EQ(player.idle(), 1);
    EXPECT_GT(energy(listen(4410)), 1e4);
    EXPECT_EQ(player.idle(), 1);
    listen(8820);
    EXPECT_EQ(player.idle(), 0);
}

TEST_F(SongFolders, APlayerGoingLeavesTheMusicOfAnotherOpen)
{
    ASSERT_EQ(qtInitialize(), 0);
    auto first = std::make_unique<OMQTMusicPlayer>();
    {
        OMQTMusicPlayer second;
    }
    EXPECT_EQ(device().sourceCount(), 1u);
    EXPECT_FALSE(device().isOpen());
    first.reset();
    EXPECT_EQ(device().sourceCount(), 0u);
    EXPECT_TRUE(device().isOpen());
}

} // namespace

namespace {

// The event log's lines of the music player's kinds, without their times.
std::vector<std::string> musicLines(const std::string& path)
{
    std::vector<std::string> out;
    for (const std::string& line : hosttest::splitLines(hosttest::readText(path))) {
        const size_t space = line.find(' ');
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        for (const char* kind : {"song ", "track-volume ", "drum "})
            if (rest.rfind(kind, 0) == 0)
                out.push_back(rest);
    }
    return out;
}

TEST_F(SongFolders, TheLogSaysEachSongOpenedEachTrackVolumeAndEachDrum)
{
    const std::string log = folder_ / "events.log";
    host::openEventLog(log);
    ASSERT_EQ(qtInitialize(), 0);
    qtPlayDrumNote(1);  // the music is not open: no drum
    writeSong({noteTrack(0), noteTrack(0)});
    tools::writeFileBytes(folder_ / "data/MIDI/junk.MOV", std::vector<uint8_t>(100, 7));
    {
        OMQTMusicPlayer player;
        player.setTrackVolume(0, 0x100);  // no song: nothing
        player.open("MIDI\\missing.MOV");
        player.open("MIDI\\junk.MOV");
        player.open("MIDI\\tune.MOV");
        player.setTrackVolume(1, 510);
        player.setTrackVolume(2, 0x100);  // no such track: nothing
        qtPlayDrumNote(8);
        qtPlayDrumNote(9);  // no such drum
    }
    qtPlayDrumNote(0);  // the music closed with the player
    host::openEventLog("");
    EXPECT_EQ(musicLines(log), (std::vector<std::string>{"song MIDI\\missing.MOV 2", "song MIDI\\junk.MOV -2010",
                                                          "song MIDI\\tune.MOV -1", "track-volume 1 510", "drum 8"}));
}

} // namespace
