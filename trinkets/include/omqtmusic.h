#pragma once
// The music player: starts and stops the music system, plays single drum
// notes, gives note channels for instrument notes, and plays songs (movie
// files with music tracks and, at times, sound tracks) with a volume per
// track. The sound comes from the host's General MIDI synthesizer, which
// takes over the wave output while the music is open: the engine's sounds
// are stopped and the device closed, and closing the music gives the device
// back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// 0, or 3 when no synthesizer can be had (no soundfont).
int32_t qtInitialize();
void qtTerminate();
// Constants: the creative program's start-up check reads them.
int32_t qtIsAvailable();
int32_t qtGetMajorVersion();
// 0, or 3 before qtInitialize (nothing changes then). Opening an open music
// system, and closing a closed one, does nothing.
int32_t qtOpenMusic();
void qtCloseMusic();
// Suspensions count; the last resume opens the music again and rebuilds the
// drum channel and every open note channel.
void qtSuspendMusic();
void qtResumeMusic();
// Drum key i (0 to 8) at velocity 127; not released.
void qtPlayDrumNote(int32_t i);

struct OMQTSong;

class OMQTMusicPlayer {
public:
    OMQTMusicPlayer();
    ~OMQTMusicPlayer();
    OMQTMusicPlayer(const OMQTMusicPlayer&) = delete;
    OMQTMusicPlayer& operator=(const OMQTMusicPlayer&) = delete;

    // The folders songs are looked for in, in order, each ending in a
    // backslash; one without a drive or a root is under the current folder.
    // The program sets them at start-up; until then, "data\" alone.
    static void setSongFolders(std::vector<std::string> folders);
    static const std::vector<std::string>& songFolders();

    // name is formatted by the caller ("MIDI\%s.MOV"): tried under each
    // song folder in turn. 2 when none opens; -1 once the song is made;
    // another negative value when the file is not a song.
    int32_t open(const char* fileName);
    void start();
    void stop();
    // 1 while nothing plays or the song goes on; 0 once it has ended.
    int32_t idle();
    void setTrackEnabled(int32_t track, int32_t flag);
    // 8.8 fixed point: 0x100 is the track as written.
    void setTrackVolume(int32_t track, int16_t volume);
    int16_t getTrackVolume(int32_t track);

private:
    int32_t openSongFile(const char* fileName);

    std::unique_ptr<OMQTSong> movie_;
    bool controller_ = false;
    int16_t fileReference_ = -1;
    int32_t playing_ = 0;
};

class OMQTNoteChannel {
public:
    OMQTNoteChannel() = default;
    ~OMQTNoteChannel();
    OMQTNoteChannel(const OMQTNoteChannel&) = delete;
    OMQTNoteChannel& operator=(const OMQTNoteChannel&) = delete;

    // 0 whatever happens; without a channel the other calls give 1.
    int32_t open(int32_t instrument, int32_t polyphony);
    void close();
    int32_t playNote(int32_t pitch, int32_t velocity);
    int32_t stopNote(int32_t pitch);
    int32_t reset();
    int32_t setInstrument(int32_t instrument);

    // The synthesizer's channel (-1: none) and the instrument kept.
    int32_t channel() const { return channel_; }
    int32_t instrument() const { return instrument_; }
    // Gives the channel its instrument again (after the music reopened).
    void rebuild();

private:
    int32_t channel_ = -1;
    int32_t instrument_ = 0;
};
