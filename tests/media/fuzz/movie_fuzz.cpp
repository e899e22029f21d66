// libFuzzer target: arbitrary bytes as a movie file, opened with every sound
// track through FFmpeg, played frame by frame into a buffer, and sought.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/audio/test/testwavedevice.h"
#include "host/media/ffmpeg/ffmpegmovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/qv-movie-fuzz-" + std::to_string(::getpid()) + ".smk";
    static bool deviceChosen = false;
    if (!deviceChosen) {
        host::useWaveOutDevice(std::make_unique<host::TestWaveOutDevice>());
        deviceChosen = true;
    }
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::unique_ptr<host::Movie> movie = host::FfmpegMovieLibrary().open(path, host::kMovieAllTracks, -1);
    if (!movie)
        return 0;
    host::MovieRecord& r = movie->record();
    // The buffer is the caller's: as large as the pitch and height given.
    std::vector<uint8_t> buffer((size_t(r.width) + 3) * (size_t(r.height) + 1));
    for (int i = 0; i < 16; ++i) {
        movie->toBuffer(i % 3, i % 2, int32_t(r.width) + 3, int32_t(r.height) + 1, buffer.data(), i % 2 == 1);
        movie->doFrame();
        while (movie->toBufferRect()) {
        }
        if (r.frameNumber + 1 >= r.frames)
            break;
        movie->nextFrame();
    }
    static_cast<host::TestWaveOutDevice&>(host::waveOutDevice()).renderSources(256);
    movie->goTo(2);
    uint32_t words[host::kMovieSummaryWords];
    movie->summary(words);
    return 0;
}
