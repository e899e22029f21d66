/*
 * Plays movies held in memory in place of decoded files and writes the calls it gets to a text
 * log, so that a test can compare their order and arguments. The library maps paths to contents,
 * and open() gives out a movie that shares its content, the log and the waiting flag with the
 * library. In the movie, land() sets the frame number and palette for the constructor, nextFrame
 * and goTo, while doFrame does the drawing.
 */
#include "host/media/test/testmovie.h"

#include <algorithm>
#include <cstdio>

namespace host {

namespace {

class TestMovie : public Movie {
public:
    TestMovie(std::shared_ptr<const TestMovieContent> content, std::shared_ptr<std::vector<std::string>> calls,
              std::shared_ptr<bool> waiting)
        : content_(std::move(content)), calls_(std::move(calls)), waiting_(std::move(waiting))
    {
        record_.width = content_->width;
        record_.height = content_->height;
        record_.frames = uint32_t(content_->frames.size());
        record_.frameTime = content_->frameTime;
        record_.paletteFormat = nativePaletteFormat();
        // Reads frame 0, so the content needs at least one frame; open() refuses an empty one.
        land(0);
    }
    ~TestMovie() override { calls_->push_back("close"); }

    bool wait() override
    {
        calls_->push_back(*waiting_ ? "wait 1" : "wait 0");
        return *waiting_;
    }

    void toBuffer(int32_t left, int32_t top, int32_t pitch, int32_t height, uint8_t* pixels, bool bottomUp) override
    {
        calls_->push_back("toBuffer " + std::to_string(left) + " " + std::to_string(top) + " " +
                          std::to_string(pitch) + " " + std::to_string(height) + " " + (bottomUp ? "1" : "0"));
        Movie::toBuffer(left, top, pitch, height, pixels, bottomUp);
    }

    void doFrame() override
    {
        calls_->push_back("doFrame " + std::to_string(record_.frameNumber));
        const TestMovieFrame& frame = content_->frames[record_.frameNumber];
        // A frame with fewer indexes than the picture has pixels is not drawn, but its changed
        // rectangles are still set.
        if (frame.indexes.size() >= size_t(record_.width) * record_.height)
            writeToTarget(frame.indexes.data());
        setChangedRects(frame.rects);
    }

    bool toBufferRect() override
    {
        // The base class goes first because the log line holds its result.
        const bool more = Movie::toBufferRect();
        calls_->push_back(more ? "toBufferRect 1" : "toBufferRect 0");
        return more;
    }

    void nextFrame() override
    {
        calls_->push_back("nextFrame");
        // After the last frame it starts again at 0.
        land(record_.frameNumber + 1 < record_.frames ? record_.frameNumber + 1 : 0);
    }

    void goTo(uint32_t frame) override
    {
        calls_->push_back("goTo " + std::to_string(frame));
        // A frame past the end lands on the last one.
        land(std::min(frame, record_.frames - 1));
    }

    void summary(uint32_t (&words)[kMovieSummaryWords]) override
    {
        calls_->push_back("summary");
        std::copy(std::begin(content_->summary), std::end(content_->summary), words);
    }

private:
    // The frame's palette is the last one given at or before it.
    void land(uint32_t frame)
    {
        record_.frameNumber = frame;
        const auto& frames = content_->frames;
        record_.newPalette = frame == 0 || frames[frame].palette ? 1 : 0;
        std::vector<RgbQuad> colors(256);
        // Searching from the first frame makes a jump backwards give the same palette as playing
        // up to that frame. With palettes on frames 0 and 5, frame 3 gets that of frame 0.
        for (uint32_t i = 0; i <= frame; ++i)
            if (frames[i].palette)
                colors = *frames[i].palette;
        // A shorter palette is filled up to 256 entries, as the loop below reads that many.
        colors.resize(256);
        const bool bgr = (record_.paletteFormat & kMoviePaletteBgr) != 0;
        const size_t skip = (record_.paletteFormat & kMoviePaletteSkipFirst) ? 1 : 0;
        for (size_t i = 0; i < 256; ++i) {
            uint8_t* e = record_.palette.data() + i * 4;
            // Stays only when the first byte is skipped; otherwise a colour overwrites it and the
            // last byte gets 0xFF. Red 10, green 20, blue 30 become 10 20 30 FF plain, or FF 30 20
            // 10 with both flags.
            e[0] = 0xFF;
            e[skip + 0] = bgr ? colors[i].blue : colors[i].red;
            e[skip + 1] = colors[i].green;
            e[skip + 2] = bgr ? colors[i].red : colors[i].blue;
            if (!skip)
                e[3] = 0xFF;
        }
    }

    std::shared_ptr<const TestMovieContent> content_;
    // Shared with the library, so the "close" written by the destructor can still be read after
    // the movie is gone.
    std::shared_ptr<std::vector<std::string>> calls_;
    std::shared_ptr<bool> waiting_;
};

} // namespace

TestMovieLibrary::TestMovieLibrary()
    : calls_(std::make_shared<std::vector<std::string>>()), waiting_(std::make_shared<bool>(false))
{
}

void TestMovieLibrary::addMovie(const std::string& hostPath, TestMovieContent content)
{
    // Replacing a path's movie leaves those already open with their old content, which they share
    // in ownership.
    movies_[hostPath] = std::make_shared<const TestMovieContent>(std::move(content));
}

std::unique_ptr<Movie> TestMovieLibrary::open(const std::string& hostPath, uint32_t flags, int32_t extraBuffer)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", flags);
    const auto it = movies_.find(hostPath);
    // An unknown path and a movie without frames fail alike, with a null result and a log line.
    if (it == movies_.end() || it->second->frames.empty()) {
        calls_->push_back("open " + hostPath + " failed");
        return nullptr;
    }
    calls_->push_back("open " + hostPath + " " + hex + " " + std::to_string(extraBuffer));
    return std::make_unique<TestMovie>(it->second, calls_, waiting_);
}

} // namespace host
