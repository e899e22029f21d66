#pragma once
// Songs from a readable description, one statement a line ('#' starts a
// comment):
//   track [TIMESCALE]            a new music track (time units a second,
//                                default 600)
//   track sound [RATE]           a new sound track of 16-bit mono samples
//                                (default 22050 a second), holding only
//   tone FREQUENCY MS [AMPLITUDE]  a sine tone after the last (default
//                                amplitude 8000)
//   part PART INSTRUMENT         a note request: the part's instrument
//                                (1-128 General MIDI, 16384 drums)
//   at TIME                      the time of the following events
//   rest DURATION                moves the time on
//   note PART KEY VELOCITY DURATION
//   controller PART NUMBER VALUE   (VALUE 8.8 fixed point)
#include <string>
#include <vector>

#include "tools/lib/qtsong_writer.h"

namespace tools {

// False, with "line N: reason" in error, for a line it cannot read.
bool parseSongDescription(const std::string& text, std::vector<QtSongTrack>& tracks, std::string& error);

} // namespace tools
