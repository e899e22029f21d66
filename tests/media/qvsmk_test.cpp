// The qvsmk command line: palette PNG frames and a WAV file in, a movie
// out; the movie's frames out again as PNG pictures with a line per frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "host/drawing/pixels.h"
#include "host/media/ffmpeg/ffmpegmovie.h"
#include "host/media/palette_png.h"
#include "host/ui/png.h"
#include "movie_fixtures.h"
#include "tools/lib/sound_writer.h"
#include "tests/support/tool_run.h"

namespace {

using testsupport::commandOutput;
using testsupport::toolPath;

// A 16 x 8 frame: index 1 everywhere but a 4 x 4 square of index 2 at x.
host::PixelBuffer frame(int32_t x, uint8_t blue)
{
    host::PixelBuffer pixels(16, 8, 8, true);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t i = 0; i < 16; ++i)
            pixels.setPixel(i, y, i >= x && i < x + 4 && y < 4 ? 2 : 1);
    const host::RgbQuad table[3] = {{0, 0, 0, 0}, {blue, 0x40, 0x80, 0}, {0xFF, 0xFF, 0xFF, 0}};
    pixels.setColorTable(0, 3, table);
    return pixels;
}

TEST(Qvsmk, WritesAMovieFromPaletteFramesAndShowsItsFrames)
{
    const std::string qvsmk = toolPath("qvsmk");
    if (!std::filesystem::exists(qvsmk))
        GTEST_SKIP() << qvsmk << " is not built";
    hosttest::TempFolder dir;
    const host::PixelBuffer frames[3] = {frame(0, 0x20), frame(4, 0x20), frame(4, 0x60)};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(host::writePalettePng(dir / ("f" + std::to_string(i) + ".png"), frames[i]));
    ASSERT_TRUE(tools::writeFileBytes(dir / "sound.wav", tools::writeWave(std::vector<uint8_t>(2205, 200), 22050)));

    ASSERT_EQ(commandOutput("'" + qvsmk + "' write '" + (dir / "m.smk") + "' --fps 20 --audio '" + (dir / "sound.wav") +
                            "' '" + (dir / "f0.png") + "' '" + (dir / "f1.png") + "' '" + (dir / "f2.png") + "'")
                  .exitCode,
              0);
    std::unique_ptr<host::Movie> movie = host::FfmpegMovieLibrary().open(dir / "m.smk", 0xFE400, -1);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->record().frameTime, 5000u);
    EXPECT_EQ(static_cast<host::FfmpegMovie&>(*movie).soundtrack()->frames(), 2205u);

    std::filesystem::create_directories(dir / "out");
    const testsupport::CommandOutput listed =
        commandOutput("'" + qvsmk + "' frames '" + (dir / "m.smk") + "' '" + (dir / "out") + "'");
    ASSERT_EQ(listed.exitCode, 0);
    // Frame 2 keeps frame 1's indexes with new colours: it changed as a whole.
    EXPECT_EQ(listed.out, "0 1 0,0,16,8\n1 0 0,0,8,4\n2 1 0,0,16,8\n");
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "out/frame%04d.png", i);
        const std::optional<host::PixelBuffer> shown = host::readPng(dir / name);
        ASSERT_TRUE(shown) << name;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const host::RgbQuad c = frames[i].colorOf(frames[i].pixel(x, y));
                const uint32_t rgb = uint32_t(tools::smkLevel(c.red)) << 16 |
                                     uint32_t(tools::smkLevel(c.green)) << 8 | tools::smkLevel(c.blue);
                ASSERT_EQ(shown->pixel(x, y), rgb) << name << " " << x << "," << y;
            }
    }

    // Refusals: no frames, frames of other sizes, a size the blocks do not fit.
    host::PixelBuffer odd(6, 8, 8, true);
    ASSERT_TRUE(host::writePalettePng(dir / "odd.png", odd));
    for (const std::string& args : {std::string(" write '") + (dir / "x.smk") + "'",
                                    " write '" + (dir / "x.smk") + "' '" + (dir / "f0.png") + "' '" + (dir / "odd.png") + "'",
                                    " write '" + (dir / "x.smk") + "' '" + (dir / "odd.png") + "'",
                                    " frames '" + (dir / "f0.png") + "' '" + (dir / "out") + "'"}) {
        EXPECT_NE(commandOutput("'" + qvsmk + "'" + args + " 2>/dev/null").exitCode, 0) << args;
    }
}

} // namespace
