// The test movie library: the frames, palettes and rectangles the test
// gives, and every call recorded in order.
#include "host/media/test/testmovie.h"

#include <gtest/gtest.h>

namespace {

TEST(TestMovieLibrary, PlaysTheGivenFramesAndRecordsEveryCall)
{
    host::TestMovieLibrary library;
    host::TestMovieContent content;
    content.width = 2;
    content.height = 2;
    content.frameTime = 5000;
    // Each frame gives its indexes, a palette if it brings one, and its changed rectangles. Frame
    // 1 keeps the palette before it and frame 2 reports no rectangle.
    content.frames = {{{1, 2, 3, 4}, std::vector<host::RgbQuad>{{10, 20, 30, 0}}, {{0, 0, 2, 2}}},
                   {{1, 2, 3, 5}, std::nullopt, {{1, 1, 1, 1}}},
                   {{6, 6, 6, 6}, std::vector<host::RgbQuad>{{0, 0, 0, 0}, {1, 2, 3, 0}}, {}}};
    content.summary[3] = 42;
    library.addMovie("/movies/a.smk", content);

    EXPECT_FALSE(library.open("/movies/b.smk", 0x400, -1));
    std::unique_ptr<host::Movie> movie = library.open("/movies/a.smk", 0xFE400, -1);
    ASSERT_TRUE(movie);
    host::MovieRecord& r = movie->record();
    EXPECT_EQ(r.frames, 3u);
    EXPECT_EQ(r.newPalette, 1u);
    // Entry 0 of the first palette, read through the format word.
    const size_t skip = (r.paletteFormat & host::kMoviePaletteSkipFirst) ? 1 : 0;
    // Green is the middle colour byte in both RGB and BGR order, so only the skipped byte matters
    // here.
    EXPECT_EQ(r.palette[skip + 1], 20);

    uint8_t buffer[3 * 3] = {};
    // Waiting is whatever the test sets on the library; no clock takes part.
    library.setWaiting(true);
    EXPECT_TRUE(movie->wait());
    library.setWaiting(false);
    EXPECT_FALSE(movie->wait());
    movie->toBuffer(1, 0, 3, 3, buffer, true);
    movie->doFrame();
    EXPECT_TRUE(movie->toBufferRect());
    // The rectangle is moved by the left offset of 1 but not flipped, although the picture is
    // drawn bottom-up.
    EXPECT_EQ(r.lastRect, (host::MovieRect{1, 0, 2, 2}));
    EXPECT_FALSE(movie->toBufferRect());
    // Bottom-up: the frame's first row is the buffer's last.
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 9), (std::vector<uint8_t>{0, 0, 0, 0, 3, 4, 0, 1, 2}));
    movie->nextFrame();
    EXPECT_EQ(r.newPalette, 0u);
    // The jump past the end is held to frame 2, the last, yet the log below keeps the 7 that was
    // asked for.
    movie->goTo(7);
    EXPECT_EQ(r.frameNumber, 2u);
    EXPECT_EQ(r.newPalette, 1u);
    uint32_t words[host::kMovieSummaryWords];
    movie->summary(words);
    EXPECT_EQ(words[3], 42u);
    movie.reset();
    // The movie is destroyed first so that its close is logged. The failed open is logged too, and
    // flags are written in hex.
    EXPECT_EQ(library.calls(),
              (std::vector<std::string>{"open /movies/b.smk failed", "open /movies/a.smk FE400 -1", "wait 1", "wait 0",
                                        "toBuffer 1 0 3 3 1", "doFrame 0", "toBufferRect 1", "toBufferRect 0",
                                        "nextFrame", "goTo 7", "summary", "close"}));

    // The chosen library can be replaced by a test.
    auto previous = host::useMovieLibrary(std::make_unique<host::TestMovieLibrary>());
    EXPECT_STREQ(host::movieLibrary().name(), "test");
    // Puts the first library back, so tests that run later don't get the replacement.
    host::useMovieLibrary(std::move(previous));
    EXPECT_STREQ(host::movieLibrary().name(), "ffmpeg");
}

} // namespace
