#pragma once
// Writes songs as the music player reads them: a movie file of big-endian
// atoms whose music tracks carry a tune header (a note request per part)
// and one sample of music events (notes, controllers, rests, the end
// marker). Short notes are written as note events, others as extended
// notes. Sound tracks hold plain 16-bit samples, as FFmpeg reads them.
#include <cstdint>
#include <vector>

namespace tools {

struct QtSongEvent {
    uint32_t time = 0;
    int part = 1;
    bool note = true;        // else a controller
    int key = 60;            // note: MIDI key; controller: its number
    int value = 100;         // note: velocity; controller: 8.8 value
    uint32_t duration = 0;   // notes
};

struct QtSongTrack {
    uint32_t timeScale = 600;
    // (part number, instrument number) of each note request.
    std::vector<std::pair<int, int>> parts;
    std::vector<QtSongEvent> events;
    // Written as a sound track ('soun' media) instead: 16-bit mono samples
    // at soundRate (big-endian 'twos'), its time scale being the rate.
    bool sound = false;
    uint32_t soundRate = 22050;
    std::vector<int16_t> pcm;
};

std::vector<uint8_t> writeQtSong(const std::vector<QtSongTrack>& tracks);

} // namespace tools
