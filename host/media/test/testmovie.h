#pragma once
// The test movie library: movies whose frames, palettes and changed
// rectangles the test gives, opened by path. Every call on the library and
// its movies is recorded in order, as text:
//   "open PATH FLAGS EXTRA" (flags in hex), "open PATH failed", "wait 1",
//   "toBuffer LEFT TOP PITCH HEIGHT BOTTOMUP", "doFrame N",
//   "toBufferRect 1" / "toBufferRect 0", "nextFrame", "goTo N", "summary",
//   "close".
// wait answers from the movie's waiting flag, which the test sets.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/drawing/color.h"
#include "host/media/movie.h"

namespace host {

struct TestMovieFrame {
    // width x height indexes, rows packed.
    std::vector<uint8_t> indexes;
    // A new palette that comes with this frame (the first frame always
    // brings one: black when not given).
    std::optional<std::vector<RgbQuad>> palette;
    // Changed rectangles reported after the frame is shown, in frame
    // coordinates.
    std::vector<MovieRect> rects;
};

struct TestMovieContent {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameTime = 6666;
    std::vector<TestMovieFrame> frames;
    uint32_t summary[kMovieSummaryWords] = {};
};

class TestMovieLibrary : public MovieLibrary {
public:
    TestMovieLibrary();
    const char* name() const override { return "test"; }
    std::unique_ptr<Movie> open(const std::string& hostPath, uint32_t flags, int32_t extraBuffer) override;

    // The test's side.
    void addMovie(const std::string& hostPath, TestMovieContent content);
    // Whether wait answers "not yet" on every movie.
    void setWaiting(bool waiting) { *waiting_ = waiting; }
    const std::vector<std::string>& calls() const { return *calls_; }
    void clearCalls() { calls_->clear(); }

private:
    std::map<std::string, std::shared_ptr<const TestMovieContent>> movies_;
    std::shared_ptr<std::vector<std::string>> calls_;
    std::shared_ptr<bool> waiting_;
};

} // namespace host
