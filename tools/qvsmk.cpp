// qvsmk: writes movie files from palette PNG frames, and shows a movie's
// frames as the movie library decodes them.
//
//   qvsmk write OUT [--fps N] [--audio WAV] FRAME.png...
//   qvsmk frames MOVIE OUTDIR
//
// write: each frame keeps its own palette (a palette that differs from the
// previous frame's is stored with the frame); the sound, 8 or 16-bit PCM, is
// stored raw. frames: writes OUTDIR/frameNNNN.png (palette applied) and
// prints a line per frame: its number from 0, 1 when the palette changed
// (else 0), and its changed rectangles as x,y,w,h.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/drawing/pixels.h"
#include "host/media/movie.h"
#include "host/media/palette_png.h"
#include "host/ui/png.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"
#include "tools/lib/smk_writer.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qvsmk write OUT [--fps N] [--audio WAV] FRAME.png...\n"
                         "       qvsmk frames MOVIE OUTDIR\n");
    return 2;
}

// Gathers the options and frame names first, then loads the frames into one SmkMovie, encodes it
// in memory and writes OUT last, so a bad WAV or frame leaves OUT untouched. Options and frame
// names may be mixed; the frames keep their command line order. Returns 2 for a wrong command
// line, 1 when a file or the encoding fails.
int write(int argc, char** argv)
{
    const std::string out = argv[2];
    tools::SmkMovie movie;
    std::vector<std::string> frames;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fps" && i + 1 < argc) {
            // strtol gives 0 for a word that is no number; the range check turns that away before
            // it can become a divisor.
            const long fps = std::strtol(argv[++i], nullptr, 10);
            if (fps < 1 || fps > 1000)
                return usage();
            // The time counts in units of 10 microseconds and the division drops the remainder: 15
            // frames a second give 6666, the limit of 1000 gives 100.
            movie.frameTime = uint32_t(100000 / fps);
        } else if (arg == "--audio" && i + 1 < argc) {
            std::vector<uint8_t> bytes;
            tools::PcmWave wave;
            std::string error;
            // argv[++i] moves i to the WAV's name, which the message then prints. When the read
            // fails, readPcmWave is not run and error stays empty, hence the "cannot read" text.
            if (!tools::readFileBytes(argv[++i], bytes) || !tools::readPcmWave(bytes, wave, error)) {
                std::fprintf(stderr, "qvsmk: %s: %s\n", argv[i], error.empty() ? "cannot read" : error.c_str());
                return 1;
            }
            movie.tracks.push_back({wave.rate, wave.bits, wave.channels, std::move(wave.data)});
        } else {
            frames.push_back(arg);
        }
    }
    if (frames.empty())
        return usage();
    for (const std::string& name : frames) {
        const std::optional<host::PixelBuffer> png = host::readPalettePng(name);
        if (!png) {
            std::fprintf(stderr, "qvsmk: %s is not a palette PNG\n", name.c_str());
            return 1;
        }
        // A frame is added only at the end of a pass, so this holds just for the first picture,
        // which sets the size the others must have.
        if (movie.frames.empty()) {
            movie.width = uint32_t(png->width());
            movie.height = uint32_t(png->height());
        }
        if (png->width() != int32_t(movie.width) || png->height() != int32_t(movie.height)) {
            std::fprintf(stderr, "qvsmk: %s is not of the first frame's size\n", name.c_str());
            return 1;
        }
        tools::SmkFrame frame;
        // Takes exactly width bytes from the start of each row, so the indexes are packed whatever
        // the distance between rows: 320 x 200 gives 64000 bytes.
        for (int32_t y = 0; y < png->height(); ++y)
            frame.indexes.insert(frame.indexes.end(), png->row(y), png->row(y) + png->width());
        for (int i = 0; i < 256; ++i) {
            const host::RgbQuad c = png->colorTable()[i];
            // Three bytes per colour, red first: colour 2 fills bytes 6 to 8.
            frame.palette[size_t(i) * 3] = c.red;
            frame.palette[size_t(i) * 3 + 1] = c.green;
            frame.palette[size_t(i) * 3 + 2] = c.blue;
        }
        movie.frames.push_back(std::move(frame));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::writeSmk(movie, bytes, error)) {
        std::fprintf(stderr, "qvsmk: %s\n", error.c_str());
        return 1;
    }
    if (!tools::writeFileBytes(out, bytes)) {
        std::fprintf(stderr, "qvsmk: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

// The movie's palette as a colour table.
void applyPalette(const host::MovieRecord& r, host::PixelBuffer& picture)
{
    // Entries are four bytes apart and their colour starts at byte 0 or 1. With the skip, entry
    // 255 reads bytes 1021 to 1023, so the palette must hold 1024 bytes.
    const size_t skip = (r.paletteFormat & host::kMoviePaletteSkipFirst) ? 1 : 0;
    const bool bgr = (r.paletteFormat & host::kMoviePaletteBgr) != 0;
    std::vector<host::RgbQuad> table(256);
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* e = r.palette.data() + i * 4 + skip;
        // RgbQuad takes blue, green, red in that order: a BGR entry is copied as it stands, the
        // other kind is turned round.
        table[i] = bgr ? host::RgbQuad{e[0], e[1], e[2], 0} : host::RgbQuad{e[2], e[1], e[0], 0};
    }
    picture.setColorTable(0, 256, table.data());
}

int frames(const std::string& path, const std::string& outDir)
{
    std::unique_ptr<host::Movie> movie = host::movieLibrary().open(path, 0, -1);
    if (!movie) {
        std::fprintf(stderr, "qvsmk: %s cannot be played\n", path.c_str());
        return 1;
    }
    // A reference to the movie's own record, which the calls below update; the frame's number and
    // palette flag are therefore read before doFrame.
    host::MovieRecord& r = movie->record();
    // One picture serves the whole movie, so colours and pixels that a frame leaves alone carry
    // over into its PNG.
    host::PixelBuffer picture(int32_t(r.width), int32_t(r.height), 8, true);
    for (;;) {
        const uint32_t n = r.frameNumber;
        const bool newPalette = r.newPalette != 0;
        if (newPalette) {
            applyPalette(r, picture);
            // Cleared here so that a later frame counts as a palette change only if the flag is
            // set anew.
            r.newPalette = 0;
        }
        movie->toBuffer(0, 0, picture.pitch(), picture.height(), picture.bits(), false);
        movie->doFrame();
        std::string line = std::to_string(n) + (newPalette ? " 1" : " 0");
        // Each true result leaves one rectangle in r.lastRect, to be read before the next call.
        // With no rectangles the line ends after the palette flag.
        while (movie->toBufferRect()) {
            const host::MovieRect& rect = r.lastRect;
            line += " " + std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width) +
                    "," + std::to_string(rect.height);
        }
        std::printf("%s\n", line.c_str());
        char name[32];
        std::snprintf(name, sizeof name, "/frame%04u.png", n);
        if (!host::writePng(outDir + name, picture)) {
            std::fprintf(stderr, "qvsmk: cannot write %s%s\n", outDir.c_str(), name);
            return 1;
        }
        // Numbers start at 0: a movie of 10 frames ends after frame 9, without another nextFrame.
        if (n + 1 >= r.frames)
            break;
        movie->nextFrame();
        // A cut file ends at the frame shown last.
        if (r.frameNumber == n)
            break;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The word after OUT may be an option, so write itself still checks that a frame was named.
    if (argc >= 4 && std::string(argv[1]) == "write")
        return write(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "frames")
        return frames(argv[2], argv[3]);
    return usage();
}
