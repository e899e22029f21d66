/*
 * Holds what movies share whatever decodes them: copying a frame into the caller's buffer, handing
 * out its changed rectangles one by one, and keeping the library in use. A decoder's doFrame
 * writes through the target set by toBuffer and then leaves its rectangles for toBufferRect to
 * report.
 */
#include "host/media/movie.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/media/ffmpeg/ffmpegmovie.h"

namespace host {

namespace {

std::unique_ptr<MovieLibrary>& chosenLibrary()
{
    static std::unique_ptr<MovieLibrary> chosen;
    return chosen;
}

} // namespace

uint32_t nativePaletteFormat()
{
    // Little-endian: B, G, R, A; big-endian: A, R, G, B.
    if constexpr (std::endian::native == std::endian::little)
        return kMoviePaletteQuad | kMoviePaletteBgr;
    else
        return kMoviePaletteQuad | kMoviePaletteSkipFirst;
}

void Movie::toBuffer(int32_t left, int32_t top, int32_t pitch, int32_t height, uint8_t* pixels, bool bottomUp)
{
    target_ = Target{left, top, pitch, height, pixels, bottomUp};
}

void Movie::writeToTarget(const uint8_t* indexes) const
{
    const Target& t = target_;
    // A target without pixels, or starting left of, above or beyond the right edge of the buffer,
    // gets nothing written.
    if (!t.pixels || t.pitch <= 0 || t.height <= 0 || t.left < 0 || t.top < 0 || t.left >= t.pitch)
        return;
    const int32_t width = int32_t(record_.width);
    const int32_t columns = std::min(width, t.pitch - t.left);
    // With top 100, height 480 and a 400-row frame, 380 rows fit; a top past the height gives 0.
    const int32_t rows = std::min(int32_t(record_.height), t.height - std::min(t.top, t.height));
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t row = t.top + y;
        // In a bottom-up buffer of 480 rows, row 0 is stored last, at 479.
        const int32_t stored = t.bottomUp ? t.height - 1 - row : row;
        std::memcpy(t.pixels + size_t(stored) * size_t(t.pitch) + size_t(t.left),
                    indexes + size_t(y) * size_t(width), size_t(columns));
    }
}

void Movie::setChangedRects(std::vector<MovieRect> rects)
{
    rects_ = std::move(rects);
    nextRect_ = 0;
}

bool Movie::toBufferRect()
{
    if (nextRect_ >= rects_.size())
        return false;
    // The offset is added to a copy, so the stored rectangles stay in frame coordinates.
    MovieRect r = rects_[nextRect_++];
    r.x += target_.left;
    r.y += target_.top;
    record_.lastRect = r;
    return true;
}

MovieLibrary& movieLibrary()
{
    std::unique_ptr<MovieLibrary>& chosen = chosenLibrary();
    if (!chosen)
        chosen = std::make_unique<FfmpegMovieLibrary>();
    return *chosen;
}

std::unique_ptr<MovieLibrary> useMovieLibrary(std::unique_ptr<MovieLibrary> library)
{
    std::unique_ptr<MovieLibrary> previous = std::move(chosenLibrary());
    chosenLibrary() = std::move(library);
    return previous;
}

} // namespace host
