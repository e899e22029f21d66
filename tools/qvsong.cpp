// qvsong: writes songs from readable descriptions, and renders them through
// the music player into WAV files.
//
//   qvsong write OUT DESCRIPTION
//   qvsong render SONG OUT.wav [--volume TRACK=VALUE]... [--ms T]
//
// render opens the song as the player does (from a "data" folder made for
// it), sets the volumes given (8.8 fixed point: 256 is the track as
// written; the others stay silent), starts it and lets it play, calling
// idle, until idle gives 0 or T milliseconds (default 60000) have been
// rendered; the sound is written as 16-bit stereo at the synthesizer's rate.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/audio/test/testwavedevice.h"
#include "host/media/music_synth.h"
#include "host/system/paths.h"
#include "omqtmusic.h"
#include "omwinmain.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"
#include "tools/lib/qtsong_writer.h"
#include "tools/lib/song_description.h"

// The tool has no program entry: it never starts WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qvsong write OUT DESCRIPTION\n"
                         "       qvsong render SONG OUT.wav [--volume TRACK=VALUE]... [--ms T]\n");
    return 2;
}

int write(const std::string& out, const std::string& descriptionPath)
{
    std::vector<uint8_t> text;
    if (!tools::readFileBytes(descriptionPath, text)) {
        std::fprintf(stderr, "qvsong: cannot read %s\n", descriptionPath.c_str());
        return 1;
    }
    std::vector<tools::QtSongTrack> tracks;
    std::string error;
    if (!tools::parseSongDescription(std::string(text.begin(), text.end()), tracks, error)) {
        std::fprintf(stderr, "qvsong: %s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }
    if (!tools::writeFileBytes(out, tools::writeQtSong(tracks))) {
        std::fprintf(stderr, "qvsong: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int render(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path song = fs::absolute(argv[2]);
    const fs::path out = fs::absolute(argv[3]);
    std::vector<std::pair<int, int>> volumes;
    long limitMs = 60000;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--volume" && i + 1 < argc) {
            const std::string v = argv[++i];
            const size_t eq = v.find('=');
            if (eq == std::string::npos)
                return usage();
            volumes.emplace_back(std::atoi(v.substr(0, eq).c_str()), std::atoi(v.substr(eq + 1).c_str()));
        } else if (arg == "--ms" && i + 1 < argc) {
            limitMs = std::strtol(argv[++i], nullptr, 10);
            if (limitMs <= 0)
                return usage();
        } else {
            return usage();
        }
    }
    // The player looks for songs in the current folder's "data" folder.
    std::string folder = (fs::temp_directory_path() / "qvsong-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "data", ec);
    fs::create_symlink(song, fs::path(folder) / "data" / "song.mov", ec);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    auto device = std::make_unique<host::TestWaveOutDevice>();
    host::TestWaveOutDevice& heard = *device;
    host::useWaveOutDevice(std::move(device));
    int status = 0;
    if (qtInitialize() != 0) {
        std::fprintf(stderr, "qvsong: no soundfont: no music\n");
        status = 1;
    } else {
        OMQTMusicPlayer player;
        if (player.open("song.mov") != -1) {
            std::fprintf(stderr, "qvsong: %s is not a song\n", song.c_str());
            status = 1;
        } else {
            for (const auto& [track, volume] : volumes)
                player.setTrackVolume(track, int16_t(volume));
            player.start();
            const size_t slice = host::MusicSynth::kRate / 100;
            const size_t limit = size_t(limitMs) * host::MusicSynth::kRate / 1000;
            for (size_t done = 0; done < limit && player.idle() != 0; done += slice)
                heard.renderSources(std::min(slice, limit - done));
            player.stop();
        }
    }
    qtTerminate();
    fs::current_path(previous);
    fs::remove_all(folder, ec);
    if (status != 0)
        return status;
    tools::PcmWave wave;
    wave.rate = host::MusicSynth::kRate;
    wave.bits = 16;
    wave.channels = 2;
    for (int16_t s : heard.sourcePlayed()) {
        wave.data.push_back(uint8_t(s));
        wave.data.push_back(uint8_t(uint16_t(s) >> 8));
    }
    if (!tools::writeFileBytes(out.string(), tools::writePcmWave(wave))) {
        std::fprintf(stderr, "qvsong: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Songs are named by host paths: drive C is the host's root unless the
    // caller maps it.
    if (!std::getenv("QVHOST_DRIVE_C"))
        host::paths().mapDrive('C', "/");
    if (argc == 4 && std::string(argv[1]) == "write")
        return write(argv[2], argv[3]);
    if (argc >= 4 && std::string(argv[1]) == "render")
        return render(argc, argv);
    return usage();
}
