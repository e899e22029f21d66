#pragma once
// mkdemo's generator: the demo install from its readable sources.
//
// SOURCES/layout.txt, one statement a line ("#" starts a comment line),
// paths on drive C or E in Windows form, every statement optional:
//   folder PATH                          a folder (and those above it)
//   placeholder PATH                     an empty file
//   ini PATH SECTION KEY=VALUE           an INI line, CR LF, in the order given
//   text PATH SOURCE                     a file of SOURCES, LF written as CR LF
//   song PATH SOURCE                     a song file from a song description of
//                                        SOURCES (tools/lib/song_description.h)
//   container PATH[,PATH...] LIST [place=RULE]
//                                        resource containers from a list of
//                                        SOURCES (demo_list.h); without a
//                                        rule every path gets every resource
//   registry [FILE.txt] KEY NAME=VALUE   a registry value (NAME @: the default)
//                                        of registry.txt, or of the registry
//                                        file FILE.txt beside it
//   users SEED                           C:\install\users from that seed
//
// Place rule sound-dll (seven paths, in the older library's data-file order
// GRAPHIC, SPEECH, SOUNDS, MUSIC, GRAPHNEW, MOVIES, ZNTRES): a WAVE goes
// where the older library looks for its number, anything else to the first.
//
// The output: c/ (drive C), e/ (drive E), registry.txt (and the other
// registry files), seeds/<seed>/users/
// for every seed of SOURCES/players, timelines/ (a copy of
// SOURCES/timelines), demo.env and manifest.tsv (tools/lib/manifest.h). It
// is written beside OUT and renamed into place at the end, so a failed run
// leaves OUT as it was; an OUT that may not be replaced (demo_output.h) is
// refused before anything is made.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace demo {

struct GenerateOptions {
    std::string sources;
    std::string out;
    // The seed for C:\install\users in place of the layout's.
    std::optional<std::string> players;
    // Host folder of the suite's programs, for demo.env.
    std::string programs;
    // Generator settings that roles read; each goes into the manifest
    // ("speech": tone, the default, espeak or auto), with what the media were
    // made with (espeak-ng's version when it spoke, FreeType's version, the
    // SHA-256 of the pictures' face).
    std::map<std::string, std::string> settings;
    // The program that speaks, and the folder that keeps what it said
    // (empty: speech-cache beside OUT).
    std::string espeakProgram = "espeak-ng";
    std::string speechCache;
    // Hears what should be said once (speech falling back to tones,
    // espeak-ng at work), and how many speech lines espeak-ng has made of
    // those it makes.
    std::function<void(const std::string&)> note;
    std::function<void(size_t made, size_t total)> speechProgress;
};

// False, with "FILE:LINE: reason" for a bad source or the reason otherwise.
bool generateDemo(const GenerateOptions& options, std::string& error);

} // namespace demo
