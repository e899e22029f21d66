/*
 * Reads a song from text, one statement a line, into a list of tracks. A track statement opens a
 * track and the lines after it add to that one, as tones rendered straight to samples for a sound
 * track, or as parts and timed events for the others. The first bad line ends the reading, and the
 * tracks read so far stay in the list.
 */
#include "tools/lib/song_description.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tools {

namespace {

void appendTone(QtSongTrack& track, double frequency, uint32_t ms, int amplitude)
{
    // The product is taken in 64 bits because 65535 * 600000 does not fit in 32. The result is
    // rounded down: 22050 a second for 500 ms gives 11025 samples.
    const size_t frames = size_t(uint64_t(track.soundRate) * ms / 1000);
    // The sine runs on from the track's start, not the tone's, so two tones of one frequency join
    // without a jump.
    const size_t first = track.pcm.size();
    for (size_t i = 0; i < frames; ++i)
        track.pcm.push_back(
            int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * double(first + i) / track.soundRate))));
}

} // namespace

bool parseSongDescription(const std::string& text, std::vector<QtSongTrack>& tracks, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    uint32_t now = 0;
    // The count goes up for blank and comment lines too, so messages give the line's place in the
    // text.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word))
            continue;
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (word == "track") {
            QtSongTrack track;
            std::string arg;
            if (in >> arg) {
                if (arg == "sound") {
                    track.sound = true;
                    unsigned long rate = 0;
                    if (in >> rate) {
                        if (rate < 8000 || rate > 65535)
                            return fail("a sound rate is 8000 to 65535");
                        track.soundRate = uint32_t(rate);
                    }
                } else if (const unsigned long scale = std::strtoul(arg.c_str(), nullptr, 10);
                         scale > 0 && scale < 0x7FFFFFFF)
                    track.timeScale = uint32_t(scale);
                else
                    return fail("a time scale is a number above 0");
            }
            tracks.push_back(track);
            // Each track has its own clock, starting at 0.
            now = 0;
            continue;
        }
        if (tracks.empty())
            return fail("a track must come first");
        QtSongTrack& track = tracks.back();
        long a = 0, b = 0, c = 0, d = 0;
        if (track.sound) {
            long amplitude = 8000;
            const bool read = word == "tone" && in >> a >> b;
            // A missing amplitude only fails this read, and the default stays.
            if (read && in >> c)
                amplitude = c;
            if (!read || a <= 0 || b < 0 || b > 600000 || amplitude < 0 || amplitude > 32767)
                return fail("a sound track holds tones: tone FREQUENCY MILLISECONDS [AMPLITUDE]");
            appendTone(track, double(a), uint32_t(b), int(amplitude));
        } else if (word == "part" && in >> a >> b) {
            track.parts.emplace_back(int(a), int(b));
        } else if (word == "at" && in >> a && a >= 0) {
            now = uint32_t(a);
        } else if (word == "rest" && in >> a && a >= 0) {
            now += uint32_t(a);
        } else if (word == "note" && in >> a >> b >> c >> d && b >= 0 && b < 128 && c >= 0 && c < 128 && d >= 0) {
            // A note does not move the clock, so notes on successive lines sound together; only
            // "at" and "rest" move it. After "at 100" a note starts at 100, and after a further
            // "rest 50" the next one at 150.
            track.events.push_back({now, int(a), true, int(b), int(c), uint32_t(d)});
        } else if (word == "controller" && in >> a >> b >> c) {
            track.events.push_back({now, int(a), false, int(b), int(c), 0});
        } else {
            return fail("not a statement of a song");
        }
    }
    if (tracks.empty()) {
        error = "no tracks";
        return false;
    }
    return true;
}

} // namespace tools
