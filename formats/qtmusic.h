#pragma once
// Songs stored as movie files in the big-endian atom format (moov, trak,
// mdia, minf, stbl): the music tracks ('musi' media) hold a tune header in
// their sample description (general events; the note requests name each
// part's instrument) and samples of 32-bit big-endian music events in the
// media's time scale. Parsed into timed part events, every size and offset
// checked against the bytes held; a damaged atom or event ends what it is
// in, never the read.
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/bytes.h"

namespace formats {

struct QtMusicPart {
    int part = 0;
    int polyphony = 0;
    // The General MIDI number when the request has one, else its
    // instrument number (16384 and up: drum kits).
    int instrument = 0;
};

struct QtMusicEvent {
    uint64_t time = 0;  // in the track's time scale
    int part = 0;
    bool note = true;       // else a controller
    int key = 0;            // note: MIDI key; controller: its number
    int value = 0;          // note: velocity; controller: 8.8 value
    uint32_t duration = 0;  // notes
};

struct QtTrack {
    // 'musi', 'soun', 'vide'...
    uint32_t mediaType = 0;
    uint32_t timeScale = 600;
    uint64_t duration = 0;
    std::vector<QtMusicPart> parts;
    std::vector<QtMusicEvent> events;
};

struct QtMovie {
    // Every track, in file order.
    std::vector<QtTrack> tracks;
};

constexpr uint32_t kQtMusicMedia = 0x6D757369;  // 'musi'
constexpr uint32_t kQtSoundMedia = 0x736F756E;  // 'soun'
// Events kept per track at most.
constexpr size_t kQtMaxEvents = 1 << 20;

// Nothing when the bytes hold no movie atom.
std::optional<QtMovie> parseQtMovie(ByteView bytes);

// The music events of a sample (or a tune header) from time start on:
// rests advance the time, an end marker ends the list.
void parseQtMusicEvents(ByteView words, uint64_t start, std::vector<QtMusicEvent>& events,
                        std::vector<QtMusicPart>* parts);

} // namespace formats
