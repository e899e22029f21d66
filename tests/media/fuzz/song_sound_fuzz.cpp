// libFuzzer target: arbitrary bytes as a song file whose sound tracks are
// read and decoded through FFmpeg.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/media/ffmpeg/song_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/qv-song-fuzz-" + std::to_string(::getpid()) + ".mov";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    volatile size_t sink = 0;
    for (const host::SongSound& sound : host::decodeSongSounds(path, 44100, 10, 2000))
        sink = sink + sound.samples.size();
    return 0;
}
