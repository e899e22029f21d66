#pragma once
// The movie library over FFmpeg: the file is read by the "smk" demuxer, its
// video decoded to 8-bit indexes with a palette (copied as they come), its
// chosen audio tracks decoded at open and played as a second source.
// Go-to goes back to the start and decodes forward. FFmpeg reports no
// changed areas, so frames are compared by 4 x 4 blocks; a frame whose
// palette differs from the one shown before changes as a whole.
#include <memory>
#include <string>
#include <vector>

#include "host/media/ffmpeg/ffmpeg_input.h"
#include "host/media/movie.h"
#include "host/media/soundtrack.h"

namespace host {

class FfmpegMovie : public Movie {
public:
    static std::unique_ptr<FfmpegMovie> open(const std::string& hostPath, uint32_t flags);
    ~FfmpegMovie() override;

    bool wait() override;
    void doFrame() override;
    void nextFrame() override;
    void goTo(uint32_t frame) override;
    void summary(uint32_t (&words)[kMovieSummaryWords]) override;

    // The soundtrack, or null (tests).
    const Soundtrack* soundtrack() const { return sound_.get(); }

private:
    explicit FfmpegMovie(std::string hostPath) : path_(std::move(hostPath)) {}
    bool openVideo();
    // Decodes the stream's next frame into ahead_ and palette_.
    bool decodeNext();
    // The playing clock and the soundtrack land on the current frame.
    void rebaseClock();
    // Hundredths of milliseconds played since frame 0.
    uint64_t elapsed() const;

    std::string path_;
    FormatContext format_;
    CodecContext codec_;
    Packet packet_;
    Frame frame_;
    int stream_ = -1;
    std::vector<uint8_t> ahead_;
    std::vector<uint8_t> shown_;
    std::array<uint8_t, 256 * 4> shownPalette_{};
    bool haveShown_ = false;
    std::array<uint8_t, 256 * 4> palette_{};
    std::unique_ptr<Soundtrack> sound_;
    bool started_ = false;
    // The host clock when the clock was last set, and the playing time then.
    uint32_t startTime_ = 0;
    uint64_t startElapsed_ = 0;
    uint32_t openTime_ = 0;
    uint32_t framesPlayed_ = 0;
    uint64_t fileSize_ = 0;
};

class FfmpegMovieLibrary : public MovieLibrary {
public:
    const char* name() const override { return "ffmpeg"; }
    std::unique_ptr<Movie> open(const std::string& hostPath, uint32_t flags, int32_t extraBuffer) override;
};

} // namespace host
