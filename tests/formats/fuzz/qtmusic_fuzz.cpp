// libFuzzer target: arbitrary bytes as a song file, and as a stream of
// music events.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/qtmusic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const formats::ByteView bytes{data, size};
    if (std::optional<formats::QtMovie> movie = formats::parseQtMovie(bytes)) {
        volatile size_t sink = 0;
        for (const formats::QtTrack& track : movie->tracks)
            sink = sink + track.events.size() + track.parts.size();
    }
    std::vector<formats::QtMusicEvent> events;
    std::vector<formats::QtMusicPart> parts;
    formats::parseQtMusicEvents(bytes, 0, events, &parts);
    return 0;
}
