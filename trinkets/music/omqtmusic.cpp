/*
 * Plays songs, drum hits and single notes through one synthesizer that the whole program shares;
 * it sits in a single Music record with the open state, the track settings and the open note
 * channels. qtInitialize must have made the synthesizer before qtOpenMusic can take the wave
 * output over from OMSound, and qtCloseMusic hands it back. A player turns a song file into an
 * OMQTSong, loads that into the synthesizer and steers its loudness by track gains. Note channels
 * are allocated from the same synthesizer, and a resume after a suspend gives them and the drum
 * channel their instruments again.
 */
#include "omqtmusic.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/qtmusic.h"
#include "host/audio/wavedevice.h"
#include "host/media/ffmpeg/song_sound.h"
#include "host/media/music_synth.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "omsound.h"

namespace {

// Bounds the settings array, the gains and the track numbers callers may pass; tracks of a song
// beyond this count are ignored.
constexpr int kSongTracks = 10;
// Indexed by the drum number of qtPlayDrumNote, so drum 0 plays key 54; the size of the array is
// also the range check there.
constexpr int32_t kDrumKeys[9] = {54, 82, 61, 81, 75, 63, 56, 74, 92};
// The result for a file that holds no song.
constexpr int32_t kInvalidMovie = -2010;
// Song times are kept in microseconds.
constexpr uint32_t kSongTimeScale = 1000000;
// A sound track plays at most this long (a damaged file may claim hours).
constexpr uint64_t kMaxSoundMs = 5 * 60 * 1000;

// Settings of one track of the loaded song. They turn into a gain in applyTrackGains, so a change
// has no effect until that runs.
struct SongTrack {
    bool present = false;
    bool enabled = false;
    int16_t volume = 0;
};

// The module's state, one for the program.
struct Music {
    bool initialised = false;
    bool open = false;
    // Raised by a suspend that finds the music open; the music stays closed until resumes bring it
    // back to 0.
    int32_t suspendCount = 0;
    std::unique_ptr<host::MusicSynth> synth;
    // Set once a player has given the drum channel its kit, so that a resume knows to do it again.
    bool drumChannel = false;
    SongTrack tracks[kSongTracks];
    // Live players, so that one going does not close the music of another.
    int32_t players = 0;
    // Not owned: a channel enters when its open succeeds and leaves in its close, which its
    // destructor calls.
    std::vector<OMQTNoteChannel*> channels;
    // Tried in order and joined to the file name as they stand, so a folder needs its closing
    // backslash.
    std::vector<std::string> songFolders{"data\\"};
};

Music& music()
{
    static Music state;
    return state;
}

// Null while the music is closed, even though the synthesizer itself lives on until qtTerminate.
host::MusicSynth* openSynth()
{
    Music& m = music();
    return m.open ? m.synth.get() : nullptr;
}

void applyTrackGains()
{
    Music& m = music();
    if (!m.synth)
        return;
    for (int t = 0; t < kSongTracks; ++t) {
        const SongTrack& track = m.tracks[t];
        // A track that is absent or disabled gets gain 0, and so does one with a negative volume,
        // though the volume itself is kept as it was set.
        m.synth->setTrackGain(t, track.present && track.enabled ? std::max<int>(track.volume, 0) : 0);
    }
}

// The file at a path, opened for reading; null when it is missing or a
// folder.
std::FILE* openSong(const std::string& winPath)
{
    return host::fileExists(winPath) ? host::openFile(winPath, "rb") : nullptr;
}

// Takes the file over: it is closed here, and the caller must not use it again.
std::vector<uint8_t> readWhole(std::FILE* f)
{
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

} // namespace

// The song as the synthesizer plays it.
struct OMQTSong {
    host::SynthSong song;
    int tracks = 0;
};

namespace {

// hostPath: the song file, whose sound tracks are decoded.
OMQTSong makeSong(const formats::QtMovie& movie, const std::string& hostPath)
{
    OMQTSong made;
    made.tracks = int(std::min<size_t>(movie.tracks.size(), kSongTracks));
    host::SynthSong& song = made.song;
    song.timeScale = kSongTimeScale;
    for (int t = 0; t < made.tracks; ++t) {
        const formats::QtTrack& track = movie.tracks[size_t(t)];
        if (track.mediaType != formats::kQtMusicMedia)
            continue;
        // Track time units to microseconds, rounded down: time 300 in a track of 600 units a
        // second gives 300 * 1000000 / 600 = 500000.
        auto toSong = [&](uint64_t time) { return time * kSongTimeScale / track.timeScale; };
        song.length = std::max(song.length, toSong(track.duration));
        // Finds the song part for this track and part number, adding it when missing. A part that
        // the track does not list gets instrument 1; one listed twice takes the instrument of the
        // last entry.
        auto partIndex = [&](int part) {
            for (size_t i = 0; i < song.parts.size(); ++i)
                if (song.parts[i].track == t && song.parts[i].part == part)
                    return int(i);
            int instrument = 1;
            for (const formats::QtMusicPart& p : track.parts)
                if (p.part == part)
                    instrument = p.instrument;
            song.parts.push_back({t, part, instrument});
            return int(song.parts.size() - 1);
        };
        // Listed parts go in first, so they exist in the track's order even when no event uses
        // them.
        for (const formats::QtMusicPart& p : track.parts)
            partIndex(p.part);
        for (const formats::QtMusicEvent& e : track.events) {
            host::SynthSong::Event event;
            event.time = toSong(e.time);
            event.part = partIndex(e.part);
            event.note = e.note;
            event.key = e.key;
            // A note keeps its value; any other event drops the low 8 bits and is held to 0 to
            // 127, so 16384 becomes 64.
            event.value = e.note ? e.value : std::clamp(e.value >> 8, 0, 127);
            event.duration = toSong(e.duration);
            song.events.push_back(event);
        }
    }
    // Decoding goes back to the file on disk, so it is done just for songs with a sound track
    // among the tracks kept.
    const bool hasSound = std::any_of(movie.tracks.begin(), movie.tracks.begin() + made.tracks,
                                      [](const formats::QtTrack& t) { return t.mediaType == formats::kQtSoundMedia; });
    if (hasSound) {
        for (host::SongSound& sound :
             host::decodeSongSounds(hostPath, host::MusicSynth::kRate, made.tracks, kMaxSoundMs)) {
            if (movie.tracks[size_t(sound.track)].mediaType == formats::kQtSoundMedia)
                song.sounds.push_back({sound.track, std::move(sound.samples)});
        }
    }
    return made;
}

} // namespace

// Answers 0 when the synthesizer is ready and 3 when it could not be made; after a 3 the call may
// be repeated.
int32_t qtInitialize()
{
    Music& m = music();
    if (m.initialised)
        return 0;
    m.synth = host::MusicSynth::create();
    if (!m.synth)
        return 3;
    m.initialised = true;
    return 0;
}

void qtTerminate()
{
    Music& m = music();
    if (!m.initialised)
        return;
    // Closing comes first because it still resets channels on the synthesizer and takes it off the
    // wave device.
    qtCloseMusic();
    m.synth.reset();
    m.drumChannel = false;
    m.initialised = false;
}

int32_t qtIsAvailable()
{
    return 1;
}

int32_t qtGetMajorVersion()
{
    return 4;
}

int32_t qtOpenMusic()
{
    Music& m = music();
    if (!m.initialised)
        return 3;
    if (m.open)
        return 0;
    // OMSound lets go of its device before the synthesizer becomes a source of the wave output.
    OMSound::stopAll();
    OMSound::closeDevice();
    m.open = true;
    host::waveOutDevice().addSource(*m.synth);
    return 0;
}

void qtCloseMusic()
{
    Music& m = music();
    if (!m.open)
        return;
    // Channels fall silent but stay allocated and listed with their instrument numbers, which is
    // what rebuild() needs after a resume.
    for (OMQTNoteChannel* channel : m.channels)
        channel->reset();
    m.synth->resetChannel(host::MusicSynth::kDrumChannel);
    host::waveOutDevice().removeSource(*m.synth);
    m.open = false;
    OMSound::openDevice(1);
}

void qtSuspendMusic()
{
    Music& m = music();
    if (!m.open)
        return;
    ++m.suspendCount;
    qtCloseMusic();
}

void qtResumeMusic()
{
    Music& m = music();
    if (m.suspendCount <= 0)
        return;
    if (--m.suspendCount > 0)
        return;
    if (qtOpenMusic() != 0)
        return;
    // The drum channel and the note channels get their instruments again.
    if (m.drumChannel)
        m.synth->setInstrument(host::MusicSynth::kDrumChannel, host::MusicSynth::kDrumInstrument);
    for (OMQTNoteChannel* channel : m.channels)
        channel->rebuild();
}

void qtPlayDrumNote(int32_t i)
{
    host::MusicSynth* synth = openSynth();
    if (!synth || i < 0 || i >= int32_t(std::size(kDrumKeys)))
        return;
    // Walks read the drums that reach the synthesizer from the log.
    host::logEvent("drum", std::to_string(i));
    synth->playDrum(kDrumKeys[i], 127);
}

// When qtInitialize has not succeeded the player is still made, but the music stays closed and the
// drum channel is not set.
OMQTMusicPlayer::OMQTMusicPlayer()
{
    Music& m = music();
    ++m.players;
    qtOpenMusic();
    // The drum channel: the kit on channel 10.
    if (host::MusicSynth* synth = openSynth()) {
        synth->setInstrument(host::MusicSynth::kDrumChannel, host::MusicSynth::kDrumInstrument);
        m.drumChannel = true;
    }
}

OMQTMusicPlayer::~OMQTMusicPlayer()
{
    // stop() does nothing without a song, so it has to run before movie_ is dropped.
    stop();
    movie_.reset();
    controller_ = false;
    Music& m = music();
    if (--m.players == 0)
        qtCloseMusic();
}

void OMQTMusicPlayer::setSongFolders(std::vector<std::string> folders)
{
    music().songFolders = std::move(folders);
}

const std::vector<std::string>& OMQTMusicPlayer::songFolders()
{
    return music().songFolders;
}

// Answers 2 for a null name or a file found in no folder, kInvalidMovie for a file that holds no
// song, and otherwise the value of fileReference_, which opening sets to -1.
int32_t OMQTMusicPlayer::open(const char* fileName)
{
    if (!fileName)
        return 2;
    const int32_t result = openSongFile(fileName);
    // Walks read which song opened, and why not, from the log.
    host::logEvent("song", std::string(fileName) + " " + std::to_string(result));
    return result;
}

int32_t OMQTMusicPlayer::openSongFile(const char* fileName)
{
    std::string path;
    std::FILE* file = nullptr;
    for (const std::string& folder : music().songFolders) {
        path = folder + fileName;
        // A folder with neither a drive nor a leading backslash counts from the current folder:
        // with C:\game current, "data\" and a.mov give C:\game\data\a.mov.
        if (folder.find(':') == std::string::npos && (folder.empty() || folder[0] != '\\')) {
            std::string current = host::paths().currentFolder();
            if (current.empty() || current.back() != '\\')
                current += '\\';
            path = current + path;
        }
        if ((file = openSong(path)))
            break;
    }
    if (!file)
        return 2;
    const std::vector<uint8_t> bytes = readWhole(file);
    // The old song goes once the new file has been found, so a missing file leaves it playing,
    // while a file that is no song leaves the player empty.
    stop();
    movie_.reset();
    controller_ = false;
    fileReference_ = -1;
    Music& m = music();
    for (SongTrack& track : m.tracks)
        track = SongTrack();
    const std::optional<formats::QtMovie> parsed = formats::parseQtMovie({bytes.data(), bytes.size()});
    if (!parsed)
        return kInvalidMovie;
    movie_ = std::make_unique<OMQTSong>(makeSong(*parsed, host::paths().toHost(path).value_or("")));
    controller_ = true;
    // Every track enabled and silent until the caller sets its volume.
    for (int t = 0; t < movie_->tracks; ++t)
        m.tracks[t] = SongTrack{true, true, 0};
    if (m.synth)
        m.synth->loadSong(movie_->song);
    applyTrackGains();
    return fileReference_;
}

void OMQTMusicPlayer::start()
{
    if (!movie_)
        return;
    Music& m = music();
    if (m.synth) {
        // Loaded again because the synthesizer is shared and another player may have put its own
        // song there since open.
        m.synth->loadSong(movie_->song);
        applyTrackGains();
        m.synth->startSong();
    }
    playing_ = 1;
}

void OMQTMusicPlayer::stop()
{
    if (!movie_)
        return;
    if (music().synth)
        music().synth->stopSong();
    playing_ = 0;
}

// Answers 0 once a started song is done and 1 in all other cases, also when nothing is loaded or
// playing.
int32_t OMQTMusicPlayer::idle()
{
    if (!movie_ || !playing_)
        return 1;
    host::MusicSynth* synth = music().synth.get();
    if (!synth)
        return 1;
    if (music().open)
        host::waveOutDevice().update();
    return synth->songDone() ? 0 : 1;
}

void OMQTMusicPlayer::setTrackEnabled(int32_t track, int32_t flag)
{
    Music& m = music();
    if (!movie_ || track < 0 || track >= kSongTracks || !m.tracks[track].present)
        return;
    m.tracks[track].enabled = flag != 0;
    applyTrackGains();
}

void OMQTMusicPlayer::setTrackVolume(int32_t track, int16_t volume)
{
    Music& m = music();
    if (!movie_ || track < 0 || track >= kSongTracks || !m.tracks[track].present)
        return;
    m.tracks[track].volume = volume;
    host::logEvent("track-volume", std::to_string(track) + " " + std::to_string(volume));
    applyTrackGains();
}

int16_t OMQTMusicPlayer::getTrackVolume(int32_t track)
{
    Music& m = music();
    if (!movie_ || track < 0 || track >= kSongTracks || !m.tracks[track].present)
        return 0;
    return m.tracks[track].volume;
}

OMQTNoteChannel::~OMQTNoteChannel()
{
    close();
}

// Answers 0 on each path; after a failure channel_ stays -1, and playNote then answers 1.
int32_t OMQTNoteChannel::open(int32_t instrument, int32_t polyphony)
{
    close();
    host::MusicSynth* synth = openSynth();
    if (!synth || polyphony <= 0)
        return 0;
    const int channel = synth->allocateChannel(instrument);
    if (channel < 0)
        return 0;
    if (!synth->setInstrument(channel, instrument)) {
        // Without this a refused instrument would leave the channel allocated with no owner to
        // free it.
        synth->freeChannel(channel);
        return 0;
    }
    channel_ = channel;
    instrument_ = instrument;
    music().channels.push_back(this);
    host::logEvent("note-channel", std::to_string(instrument));
    return 0;
}

void OMQTNoteChannel::close()
{
    if (channel_ < 0)
        return;
    Music& m = music();
    if (m.synth) {
        m.synth->resetChannel(channel_);
        m.synth->freeChannel(channel_);
    }
    std::erase(m.channels, this);
    channel_ = -1;
}

int32_t OMQTNoteChannel::playNote(int32_t pitch, int32_t velocity)
{
    host::MusicSynth* synth = music().synth.get();
    if (channel_ < 0 || !synth)
        return 1;
    // Walks read the notes that reach the synthesizer from the log.
    host::logEvent("note", std::to_string(pitch) + " " + std::to_string(velocity));
    return synth->playNote(channel_, pitch, velocity) ? 0 : 1;
}

int32_t OMQTNoteChannel::stopNote(int32_t pitch)
{
    // A note played with velocity 0 is the stop.
    return playNote(pitch, 0);
}

int32_t OMQTNoteChannel::reset()
{
    host::MusicSynth* synth = music().synth.get();
    if (channel_ < 0 || !synth)
        return 1;
    return synth->resetChannel(channel_) ? 0 : 1;
}

int32_t OMQTNoteChannel::setInstrument(int32_t instrument)
{
    if (instrument == instrument_)
        return 0;
    host::MusicSynth* synth = music().synth.get();
    if (channel_ < 0 || !synth)
        return 1;
    reset();
    if (!synth->setInstrument(channel_, instrument))
        return 1;
    // Stored after the synthesizer took it, so that rebuild() repeats an instrument that was
    // accepted.
    instrument_ = instrument;
    return 0;
}

void OMQTNoteChannel::rebuild()
{
    if (channel_ >= 0 && music().synth)
        music().synth->setInstrument(channel_, instrument_);
}
