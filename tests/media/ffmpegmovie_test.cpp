// The movie library over FFmpeg, on movies written by the movie writer:
// frames and palettes come back exactly, changed rectangles cover every
// change, go-to, pacing by the clock and by the soundtrack, and files that
// are not movies or are cut short.
#include "host/media/ffmpeg/ffmpegmovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host/audio/null/nullwavedevice.h"
#include "host/media/changed_rects.h"
#include "movie_fixtures.h"

namespace {

using mediatest::movingSquare;
using mediatest::writeMovie;

// The library object is a temporary that is gone before the movie is used, so the returned movie
// has to stand without it. The default flags choose no sound track, which leaves the pacing to the
// clock; a file that can't be opened gives a null pointer.
std::unique_ptr<host::Movie> openMovie(const std::string& path, uint32_t flags = 0x400)
{
    return host::FfmpegMovieLibrary().open(path, flags, -1);
}

// The palette entry i as red, green, blue, read through the format word.
std::array<uint8_t, 3> entry(const host::MovieRecord& r, size_t i)
{
    // An entry takes four bytes, of which three are colour. With the skip bit those are bytes 1 to
    // 3, without it bytes 0 to 2, and the BGR bit then decides which end holds red.
    const size_t skip = (r.paletteFormat & host::kMoviePaletteSkipFirst) ? 1 : 0;
    const uint8_t* e = r.palette.data() + i * 4 + skip;
    if (r.paletteFormat & host::kMoviePaletteBgr)
        return {e[2], e[1], e[0]};
    return {e[0], e[1], e[2]};
}

bool samePalette(const host::MovieRecord& r, const std::array<uint8_t, 768>& p)
{
    // The written palette is packed three bytes to an entry, so entry 10 is compared with bytes
    // 30, 31 and 32. All 256 entries have to match.
    for (size_t i = 0; i < 256; ++i)
        if (entry(r, i) != std::array<uint8_t, 3>{p[i * 3], p[i * 3 + 1], p[i * 3 + 2]})
            return false;
    return true;
}

// What one frame reported when it was shown: whether it brought a palette, and its changed
// rectangles in buffer coordinates, in the order they came.
struct Shown {
    bool newPalette;
    std::vector<host::MovieRect> rects;
};

// Shows the current frame into buffer and moves on.
Shown showFrame(host::Movie& movie, std::vector<uint8_t>& buffer, int32_t left, int32_t top, int32_t pitch,
                int32_t height, bool bottomUp)
{
    // The flag is read before it is cleared. Clearing it as a caller would means that a later true
    // value can't be one left over from this frame.
    Shown shown{movie.record().newPalette != 0, {}};
    movie.record().newPalette = 0;
    // The destination has to be given before doFrame, and the rectangles are fetched only after
    // it. Each toBufferRect call that returns true leaves one rectangle in lastRect, which the
    // next call may replace, so it is copied at once.
    movie.toBuffer(left, top, pitch, height, buffer.data(), bottomUp);
    movie.doFrame();
    while (movie.toBufferRect())
        shown.rects.push_back(movie.record().lastRect);
    return shown;
}

TEST(FfmpegMovie, DecodesTheWrittenFramesAndPalettesExactly)
{
    hosttest::TempFolder folder;
    // The fixture raises its palette seed at frames 3 and 6, so frames 0 to 2, 3 to 5 and 6 to 7
    // share a palette each.
    const tools::SmkMovie written = movingSquare(32, 24, 8, {3, 6});
    const std::string path = writeMovie(folder, "square.smk", written);
    ASSERT_FALSE(path.empty());

    struct Placement {
        int32_t left, top, pitch, height;
        bool bottomUp;
    };
    // The first buffer fits the frame exactly. The second leaves a margin on each side: 8 columns
    // left and 4 right of 32 in a pitch of 44, and 4 and 2 rows around 24 in a height of 30.
    for (const Placement& at : {Placement{0, 0, 32, 24, false}, Placement{8, 4, 44, 30, true}}) {
        SCOPED_TRACE(at.bottomUp);
        std::unique_ptr<host::Movie> movie = openMovie(path);
        ASSERT_TRUE(movie);
        const host::MovieRecord& r = movie->record();
        EXPECT_EQ(r.width, 32u);
        EXPECT_EQ(r.height, 24u);
        EXPECT_EQ(r.frames, 8u);
        // Frame times count hundredths of a millisecond, so 10000 is 100 ms a frame.
        EXPECT_EQ(r.frameTime, 10000u);
        // The fill value must not occur in the pictures, or the count at the end would be off. The
        // gradient reaches 31 + 3 * 23 = 100 here and the square 207, both below 0xEE, which is
        // 238.
        std::vector<uint8_t> buffer(size_t(at.pitch) * size_t(at.height), 0xEE);
        for (uint32_t f = 0; f < 8; ++f) {
            SCOPED_TRACE(f);
            ASSERT_EQ(r.frameNumber, f);
            // The palette of the frame about to be shown is known before it is.
            const bool changed = f == 0 || f == 3 || f == 6;
            EXPECT_EQ(r.newPalette != 0, changed);
            EXPECT_TRUE(samePalette(r, written.frames[f].palette));
            showFrame(*movie, buffer, at.left, at.top, at.pitch, at.height, at.bottomUp);
            for (int32_t y = 0; y < 24; ++y) {
                // Bottom-up, the frame's row 0 lands at 30 - 1 - (4 + 0) = 25 and its row 23 at 2,
                // so the top offset is measured from the buffer's end.
                const int32_t row = at.bottomUp ? at.height - 1 - (at.top + y) : at.top + y;
                ASSERT_TRUE(std::equal(written.frames[f].indexes.begin() + y * 32,
                                       written.frames[f].indexes.begin() + (y + 1) * 32,
                                       buffer.begin() + row * at.pitch + at.left))
                    << "row " << y;
            }
            if (f + 1 < 8)
                movie->nextFrame();
        }
        // Nothing outside the frame was written.
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xEE), ptrdiff_t(buffer.size() - 32 * 24));
    }
}

TEST(FfmpegMovie, EveryPaletteLevelComesBackAsTheWriterSaysIt)
{
    hosttest::TempFolder folder;
    tools::SmkMovie movie = movingSquare(8, 8, 1);
    // Each byte value occurs three times, and because 256 is not a multiple of 3 it falls once in
    // each channel: 0 is the red of entry 0, the green of entry 85 and the blue of entry 170.
    for (size_t i = 0; i < 768; ++i)
        movie.frames[0].palette[i] = uint8_t(i % 256);
    const std::string path = writeMovie(folder, "levels.smk", movie);
    std::unique_ptr<host::Movie> opened = openMovie(path);
    ASSERT_TRUE(opened);
    for (size_t i = 0; i < 256; ++i) {
        // The expected colour goes through smkLevel because the movie keeps the writer's level and
        // not the raw byte. Entry 100 starts from 300 % 256 = 44, then 45 and 46.
        const std::array<uint8_t, 3> want{tools::smkLevel(uint8_t((i * 3) % 256)),
                                          tools::smkLevel(uint8_t((i * 3 + 1) % 256)),
                                          tools::smkLevel(uint8_t((i * 3 + 2) % 256))};
        ASSERT_EQ(entry(opened->record(), i), want) << i;
    }
}

TEST(FfmpegMovie, RectanglesCoverEveryChangedPixelAndStartWithTheWholeFrame)
{
    hosttest::TempFolder folder;
    // No palette change is asked for, so after frame 0 the rectangles depend on the indexes alone.
    tools::SmkMovie written = movingSquare(40, 32, 6);
    // Frame 4 repeats frame 3: nothing changed.
    written.frames[4] = written.frames[3];
    const std::string path = writeMovie(folder, "rects.smk", written);
    std::unique_ptr<host::Movie> movie = openMovie(path);
    ASSERT_TRUE(movie);
    std::vector<uint8_t> buffer(64 * 48);
    for (size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        const Shown shown = showFrame(*movie, buffer, 16, 8, 64, 48, false);
        if (f == 0) {
            // Rectangles are given in buffer coordinates: the whole 40 x 32 frame appears at its
            // place 16, 8 and not at the origin.
            EXPECT_EQ(shown.rects, (std::vector<host::MovieRect>{{16, 8, 40, 32}}));
        } else if (f == 4) {
            EXPECT_TRUE(shown.rects.empty());
        } else {
            EXPECT_FALSE(shown.rects.empty());
            EXPECT_LE(shown.rects.size(), size_t(host::kMaxChangedRects));
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 40; ++x) {
                    // The written frames decide what changed, not the buffer. The check goes one
                    // way only: a rectangle may take in unchanged pixels, but no changed pixel may
                    // be left out.
                    if (written.frames[f].indexes[size_t(y * 40 + x)] == written.frames[f - 1].indexes[size_t(y * 40 + x)])
                        continue;
                    const bool covered = std::any_of(shown.rects.begin(), shown.rects.end(), [&](const host::MovieRect& r) {
                        return x + 16 >= r.x && x + 16 < r.x + r.width && y + 8 >= r.y && y + 8 < r.y + r.height;
                    });
                    ASSERT_TRUE(covered) << x << "," << y;
                }
        }
        if (f + 1 < 6)
            movie->nextFrame();
    }
}

// A frame that brings a new palette changes every pixel's colour, whether
// or not its index moved: it reports the whole frame. Frames here move one
// 4 x 4 block of indexes each, so the block alone is what changed else.
TEST(FfmpegMovie, AFrameWithANewPaletteChangesAsAWhole)
{
    hosttest::TempFolder folder;
    tools::SmkMovie written;
    written.width = 64;
    written.height = 48;
    for (int f = 0; f < 4; ++f) {
        tools::SmkFrame frame;
        frame.indexes.assign(64 * 48, 30);
        // The block starts at column 16 + 4f, so each frame's block sits right beside the one
        // before it, on a multiple of 4 in both directions.
        for (int y = 8; y < 12; ++y)
            for (int x = 16 + 4 * f; x < 20 + 4 * f; ++x)
                frame.indexes[size_t(y * 64 + x)] = 31;
        // Frame 2 brings new colours.
        frame.palette = mediatest::palette(f >= 2 ? 1 : 0);
        written.frames.push_back(std::move(frame));
    }
    const std::string path = writeMovie(folder, "recolour.smk", written);
    std::unique_ptr<host::Movie> movie = openMovie(path);
    ASSERT_TRUE(movie);
    std::vector<uint8_t> buffer(64 * 48);
    // Frame 1 clears columns 16 to 19 and sets 20 to 23, which makes one rectangle 8 wide from 16;
    // frame 3 does the same from column 24. Frame 2 moves its block too, but its palette makes the
    // whole frame count as changed.
    const std::vector<std::vector<host::MovieRect>> want = {
        {{0, 0, 64, 48}}, {{16, 8, 8, 4}}, {{0, 0, 64, 48}}, {{24, 8, 8, 4}}};
    for (size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        const Shown shown = showFrame(*movie, buffer, 0, 0, 64, 48, false);
        EXPECT_EQ(shown.newPalette, f == 0 || f == 2);
        EXPECT_EQ(shown.rects, want[f]);
        if (f + 1 < 4)
            movie->nextFrame();
    }
}

TEST(ChangedRects, ScatteredChangesMergeIntoAHandfulThatCoverThem)
{
    const int32_t w = 64, h = 64;
    // The images start equal, so the pixels set below are the only differences. Their columns jump
    // about: row 1 differs at column 7, row 7 at column 49, row 13 at column 27.
    std::vector<uint8_t> a(size_t(w * h), 0), b = a;
    // A change every 8 rows: 8 separate bands, more than are kept.
    for (int32_t y = 1; y < h; y += 6)
        b[size_t(y * w + (y * 7) % w)] = 1;
    const std::vector<host::MovieRect> rects = host::changedRects(a.data(), b.data(), w, h);
    EXPECT_LE(rects.size(), size_t(host::kMaxChangedRects));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (a[size_t(y * w + x)] != b[size_t(y * w + x)]) {
                EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const host::MovieRect& r) {
                    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                }));
            }
    // Sizes that are not multiples of the block stay inside the frame.
    std::vector<uint8_t> c(7 * 5, 0), d = c;
    // Offset 34 is 4 * 7 + 6, the last pixel of the 7 x 5 image. Its block starts at 4, 4 and is
    // clipped to the 3 columns and 1 row that remain.
    d[34] = 9;
    EXPECT_EQ(host::changedRects(c.data(), d.data(), 7, 5), (std::vector<host::MovieRect>{{4, 4, 3, 1}}));
    EXPECT_TRUE(host::changedRects(c.data(), c.data(), 7, 5).empty());
}

TEST(FfmpegMovie, GoToLandsOnTheFrameAskedFor)
{
    hosttest::TempFolder folder;
    const tools::SmkMovie written = movingSquare(24, 16, 10, {5});
    const std::string path = writeMovie(folder, "goto.smk", written);
    std::unique_ptr<host::Movie> movie = openMovie(path);
    ASSERT_TRUE(movie);
    std::vector<uint8_t> buffer(24 * 16);
    showFrame(*movie, buffer, 0, 0, 24, 16, false);
    movie->nextFrame();
    showFrame(*movie, buffer, 0, 0, 24, 16, false);
    // The targets go forward, back, to the last frame, to the first and past the end, where 40 is
    // held to frame 9. Each jump crosses the palette change at frame 5, so a palette left from the
    // old position would show.
    for (uint32_t target : {7u, 2u, 9u, 0u, 40u}) {
        SCOPED_TRACE(target);
        movie->goTo(target);
        const uint32_t expect = std::min(target, 9u);
        EXPECT_EQ(movie->record().frameNumber, expect);
        EXPECT_TRUE(samePalette(movie->record(), written.frames[expect].palette));
        const Shown shown = showFrame(*movie, buffer, 0, 0, 24, 16, false);
        EXPECT_TRUE(shown.newPalette);
        // After a jump the buffer may hold a picture from anywhere in the movie, so the whole
        // frame is reported and not just the difference from its neighbour.
        EXPECT_EQ(shown.rects, (std::vector<host::MovieRect>{{0, 0, 24, 16}}));
        EXPECT_EQ(buffer, written.frames[expect].indexes);
    }
    // After the last frame, the next one is the first.
    movie->goTo(9);
    movie->nextFrame();
    EXPECT_EQ(movie->record().frameNumber, 0u);
}

TEST(FfmpegMovie, WaitPacesByTheFrameTimeOnTheHostClock)
{
    hosttest::VirtualClockScope clock;
    hosttest::TempFolder folder;
    tools::SmkMovie written = movingSquare(8, 8, 4);
    // 6666 is 66.66 ms, deliberately not a whole number of milliseconds, so the due times below
    // depend on rounding.
    written.frameTime = 6666;  // 15 frames a second
    const std::string path = writeMovie(folder, "pace.smk", written);
    std::unique_ptr<host::Movie> movie = openMovie(path);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->record().frameTime, 6666u);
    std::vector<uint8_t> buffer(64);
    // The first frame is due at once; the clock starts with it.
    EXPECT_FALSE(movie->wait());
    clock.clock().advance(500);
    EXPECT_FALSE(movie->wait());
    showFrame(*movie, buffer, 0, 0, 8, 8, false);
    movie->nextFrame();
    // The due times are 66.66, 133.32 and 199.98 ms after frame 0 was shown, each rounded up. They
    // are counted from that start: adding 67 ms a frame would drift to 201 by the third.
    for (uint32_t due : {67u, 134u, 200u}) {
        SCOPED_TRACE(due);
        // The 1500 is the clock's reading when frame 0 was shown, after the advance of 500. One
        // millisecond before the due time the movie still waits.
        clock.clock().set(1500 + due - 1);
        EXPECT_TRUE(movie->wait());
        clock.clock().set(1500 + due);
        EXPECT_FALSE(movie->wait());
        showFrame(*movie, buffer, 0, 0, 8, 8, false);
        if (movie->record().frameNumber + 1 < 4)
            movie->nextFrame();
    }
    // Go-to moves the clock with it: the frame after is one frame time away.
    movie->goTo(1);
    showFrame(*movie, buffer, 0, 0, 8, 8, false);
    movie->nextFrame();
    // The clock still stands at 1700, when frame 1 was shown after the jump, so frame 2 needs its
    // full 66.66 ms.
    EXPECT_TRUE(movie->wait());
    clock.clock().advance(67);
    EXPECT_FALSE(movie->wait());
}

// 8-bit mono and 16-bit stereo tracks of a ramp, at 10000 frames a second.
tools::SmkMovie movieWithSound(size_t frames)
{
    tools::SmkMovie movie = movingSquare(8, 8, 5);
    movie.frameTime = 10000;
    tools::SmkTrack mono{10000, 8, 1, {}};
    tools::SmkTrack stereo{10000, 16, 2, {}};
    for (size_t i = 0; i < frames; ++i) {
        // Unsigned 8-bit sound is silent at 128, so this ramp runs from 0 to 63 above silence.
        mono.data.push_back(uint8_t(128 + (i % 64)));
        const int16_t left = int16_t(i * 3), right = int16_t(-int(i));
        // Samples go in low byte first, left before right: frame 1 is 3 and -1, stored as 3, 0,
        // 255, 255.
        stereo.data.insert(stereo.data.end(), {uint8_t(left), uint8_t(left >> 8), uint8_t(right), uint8_t(right >> 8)});
    }
    movie.tracks = {mono, stereo};
    return movie;
}

TEST(FfmpegMovie, TheSoundtrackPlaysAsASecondSourceAndPacesTheFrames)
{
    mediatest::TestDeviceScope audio;
    hosttest::TempFolder folder;
    const std::string path = writeMovie(folder, "sound.smk", movieWithSound(5000));

    struct Case {
        uint32_t flags;
        bool mono, stereo;
    };
    // Bit 0x2000 chooses the first track and 0x4000 the second; 0xFE400 holds both, and the two
    // are then mixed.
    for (const Case& c : {Case{0xFE400, true, true}, Case{0x2400, true, false}, Case{0x4400, false, true}}) {
        SCOPED_TRACE(c.flags);
        audio.device().clearRecords();
        std::unique_ptr<host::Movie> movie = openMovie(path, c.flags);
        ASSERT_TRUE(movie);
        host::TestWaveOutDevice& device = audio.device();
        // The engine's wave output stays closed: the track is a source of its own.
        EXPECT_EQ(device.operations(), (std::vector<std::string>{"add source"}));
        EXPECT_FALSE(device.isOpen());
        // Silent until the first frame is shown.
        device.renderSources(10);
        EXPECT_EQ(device.sourcePlayed(), std::vector<int16_t>(20, 0));
        // Drops the silence rendered so far, so that the first sample played below is the first of
        // the track.
        device.clearRecords();
        std::vector<uint8_t> buffer(64);
        showFrame(*movie, buffer, 0, 0, 8, 8, false);
        movie->nextFrame();
        // Frame 1 is due after 1000 frames of sound (100 ms at 10000 Hz).
        device.renderSources(999);
        EXPECT_TRUE(movie->wait());
        device.renderSources(1);
        EXPECT_FALSE(movie->wait());
        const std::vector<int16_t>& played = device.sourcePlayed();
        ASSERT_EQ(played.size(), 2000u);
        for (size_t i = 0; i < 1000; ++i) {
            // An 8-bit sample becomes 16-bit by taking off 128 and shifting by 8, and mono goes to
            // both sides. The mix stays below 16128 + 2997 = 19125, so nothing is clipped.
            const int monoSample = (int(i % 64)) << 8;
            const int left = (c.mono ? monoSample : 0) + (c.stereo ? int(i * 3) : 0);
            const int right = (c.mono ? monoSample : 0) + (c.stereo ? -int(i) : 0);
            ASSERT_EQ(played[i * 2], left) << i;
            ASSERT_EQ(played[i * 2 + 1], right) << i;
        }
        // Destroying the movie has to take its source off the device, or the next case would begin
        // with one too many.
        movie.reset();
        EXPECT_EQ(device.sourceCount(), 0u);
    }
    // No track chosen: no source, and the clock paces.
    audio.device().clearRecords();
    EXPECT_TRUE(openMovie(path, 0x400));
    EXPECT_TRUE(audio.device().operations().empty());
}

TEST(FfmpegMovie, OnTheNullDeviceTheSoundtrackClockFollowsTheHostClock)
{
    hosttest::VirtualClockScope clock;
    // The inner block destroys the movie before the previous device is put back, so its source
    // never outlives the device it plays on.
    auto previous = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
    {
        hosttest::TempFolder folder;
        const std::string path = writeMovie(folder, "null.smk", movieWithSound(3000));
        std::unique_ptr<host::Movie> movie = openMovie(path, 0xFE400);
        ASSERT_TRUE(movie);
        std::vector<uint8_t> buffer(64);
        showFrame(*movie, buffer, 0, 0, 8, 8, false);
        movie->nextFrame();
        // Frame 1 is due after 1000 sound frames at 10000 Hz, which is 100 ms: at 99 ms the movie
        // still waits.
        clock.clock().advance(99);
        EXPECT_TRUE(movie->wait());
        clock.clock().advance(1);
        EXPECT_FALSE(movie->wait());
    }
    host::useWaveOutDevice(std::move(previous));
}

TEST(FfmpegMovie, FilesThatAreNotMoviesDoNotOpen)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "text.smk", "This is not a movie at all, just some words.");
    hosttest::writeText(folder / "empty.smk", "");
    // This one has the right signature, but every size and count after it is zero, so the
    // signature alone must not be enough.
    hosttest::writeText(folder / "header.smk", std::string("SMK2") + std::string(100, '\0'));
    for (const char* name : {"text.smk", "empty.smk", "header.smk", "missing.smk"})
        EXPECT_FALSE(openMovie(folder / name)) << name;
}

TEST(FfmpegMovie, ACutMovieFailsToOpenOrStopsCleanly)
{
    mediatest::TestDeviceScope audio;
    hosttest::TempFolder folder;
    const std::string path = writeMovie(folder, "whole.smk", movieWithSound(4000));
    std::vector<uint8_t> whole;
    ASSERT_TRUE(tools::readFileBytes(path, whole));
    // Cuts the file at about sixty evenly spaced lengths, from nothing up to just short of the
    // whole. The minimum step of 1 keeps the loop moving should the file be under 61 bytes.
    for (size_t keep = 0; keep < whole.size(); keep += std::max<size_t>(1, whole.size() / 61)) {
        SCOPED_TRACE(keep);
        const std::string cut = folder / "cut.smk";
        tools::writeFileBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(keep)));
        std::unique_ptr<host::Movie> movie = openMovie(cut, 0xFE400);
        if (!movie)
            continue;
        std::vector<uint8_t> buffer(64);
        // Plays to a last frame, as a caller that stops there does.
        int steps = 0;
        // The movie has five frames, so 20 steps are ample; reaching them means the frame number
        // never came to the last frame. The count is read again on each step, beside the number.
        for (; steps < 20; ++steps) {
            showFrame(*movie, buffer, 0, 0, 8, 8, false);
            if (movie->record().frameNumber + 1 >= movie->record().frames)
                break;
            movie->nextFrame();
        }
        EXPECT_LT(steps, 20);
        // Frame 3 may lie beyond what the cut left readable. Wherever the jump ends, the frame
        // number has to stay below the frame count.
        movie->goTo(3);
        EXPECT_LT(movie->record().frameNumber, movie->record().frames);
    }
}

} // namespace
