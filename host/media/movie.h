#pragma once
// The movie library: plays the movie files of the standard movie trinket.
// A movie is opened from a host path, paced by wait, decoded frame by frame
// into the caller's 8-bit buffer (indexes as stored, never converted) at a
// position with a row pitch and row order, and reports the rectangles each
// frame changed. The record holds what the caller reads: sizes, frame count
// and time, the palette of the frame about to be shown with its new-palette
// flag, the current frame number and the last changed rectangle.
//
// The frame about to be shown is always decoded ahead (after open, next
// frame and go-to), so its palette is known before the caller asks for the
// pixels. A movie with a soundtrack plays it as a second source on the
// wave output device from its first frame on.
//
// The library in use is FFmpeg's unless a test installs its own.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct MovieRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const MovieRect&) const = default;
};

// Open flags. Bit 13 + n selects audio track n (n = 0 to 6).
constexpr uint32_t kMovieTrackFlag0 = 0x2000;
constexpr uint32_t kMovieAllTracks = 0xFE000;
constexpr int kMovieTracks = 7;

// Palette format word: bit 0 16-bit components (else bytes), bit 1 blue
// first (else red first), bit 2 four components an entry, bits 2 and 3 one
// component to skip at the start.
constexpr uint32_t kMoviePalette16Bit = 0x1;
constexpr uint32_t kMoviePaletteBgr = 0x2;
constexpr uint32_t kMoviePaletteQuad = 0x4;
constexpr uint32_t kMoviePaletteSkipFirst = 0x8;
// Entries of four bytes as a native 0xAARRGGBB word lies in memory.
uint32_t nativePaletteFormat();

struct MovieRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frames = 0;
    // Hundredths of milliseconds per frame.
    uint32_t frameTime = 0;
    // Set when the frame about to be shown brings a new palette; the caller
    // clears it once it has used the palette.
    uint32_t newPalette = 0;
    uint32_t paletteFormat = 0;
    // 256 entries in paletteFormat.
    std::array<uint8_t, 256 * 4> palette{};
    // The frame about to be shown (after doFrame: the one shown), from 0.
    uint32_t frameNumber = 0;
    // The rectangle that toBufferRect reported last.
    MovieRect lastRect;
};

constexpr int kMovieSummaryWords = 19;

class Movie {
public:
    virtual ~Movie() = default;

    MovieRecord& record() { return record_; }
    const MovieRecord& record() const { return record_; }

    // True while it is not yet time to show the current frame.
    virtual bool wait() = 0;
    // Where doFrame writes: the frame's top-left at (left, top) of a buffer
    // of rows of pitch bytes and height rows, stored bottom-up when
    // bottomUp. Parts outside the buffer are not written.
    virtual void toBuffer(int32_t left, int32_t top, int32_t pitch, int32_t height, uint8_t* pixels,
                          bool bottomUp);
    // Shows the current frame: writes it into the buffer and prepares its
    // changed rectangles (the whole frame after open and go-to).
    virtual void doFrame() = 0;
    // True, with the rectangle (in buffer coordinates) in the record, for
    // each changed rectangle of the frame shown last.
    virtual bool toBufferRect();
    // Moves on to the next frame (after the last: back to the first).
    virtual void nextFrame() = 0;
    // Makes the frame (from 0; past the end: the last) the current one.
    virtual void goTo(uint32_t frame) = 0;
    virtual void summary(uint32_t (&words)[kMovieSummaryWords]) = 0;

protected:
    struct Target {
        int32_t left = 0;
        int32_t top = 0;
        int32_t pitch = 0;
        int32_t height = 0;
        uint8_t* pixels = nullptr;
        bool bottomUp = false;
    };
    // Writes a frame of width x height indexes into the target, clipped.
    void writeToTarget(const uint8_t* indexes) const;
    // Rectangles of the frame shown last, in frame coordinates.
    void setChangedRects(std::vector<MovieRect> rects);

    MovieRecord record_;
    Target target_;

private:
    std::vector<MovieRect> rects_;
    size_t nextRect_ = 0;
};

class MovieLibrary {
public:
    virtual ~MovieLibrary() = default;
    virtual const char* name() const = 0;
    // Null when the file is missing or not a playable movie. extraBuffer
    // is the caller's, passed on as given.
    virtual std::unique_ptr<Movie> open(const std::string& hostPath, uint32_t flags, int32_t extraBuffer) = 0;
};

// The library chosen at its first use (FFmpeg's).
MovieLibrary& movieLibrary();
// Replaces it (tests); null chooses again at the next use. Returns the
// previous one.
std::unique_ptr<MovieLibrary> useMovieLibrary(std::unique_ptr<MovieLibrary> library);

} // namespace host
