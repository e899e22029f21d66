#pragma once
// The resource lists of the demo's sources (demo/<program>/<name>.list),
// one resource a line ("#" starts a comment line):
//
//   TYPE ID @FILE [pack=nc1]      a file beside the list, by its ending:
//                                 .comb the COMB writer, .txt a TEXT
//                                 resource, .anim the ASEQ writer, .pal the
//                                 QVGB writer, anything else its bytes
//   TYPE ID[-ID2] ROLE [ARG]...   a resource made by a role's generator
//                                 (demo_roles.h), one per id of a range
//   include OTHER.list            that list's resources, in its place
//
// TYPE is three or four characters ("snd " in double quotes) or a standard
// type name; ids are 1 to 32767; pack=nc1 stores the resource NC1-packed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/media_roles.h"

namespace demo {

struct ListResource {
    std::string type;
    uint16_t id = 0;
    std::string role;            // how it was made: comb, text, anim, pal, file or the role; "+nc1" when packed
    std::vector<uint8_t> data;   // as stored
    std::string file;            // the list and line that gave it
    int line = 0;
    // Not 0: made in a later round by the media maker's deferred request of
    // this number (data empty until then).
    size_t deferred = 0;
};

class ListReader {
public:
    // sources: the demo's sources folder as named on the command line;
    // settings: the generator settings roles read ("speech": tone, espeak
    // or auto); speech: how speech is made besides its mode.
    ListReader(std::string sources, std::map<std::string, std::string> settings,
               tools::SpeechSettings speech = tools::SpeechSettings());
    ~ListReader();

    // The resources of a list (a path below the sources folder), read once
    // however many containers name it. Null, with "FILE:LINE: reason", for
    // a list that cannot be read or holds a bad line. Speech and lip sync
    // are made by finish().
    const std::vector<ListResource>* read(const std::string& listPath, std::string& error);

    // Once every list is read: speaks every text (espeak-ng a few at a
    // time), then makes each lip-sync track from its list's sound. False,
    // with "FILE:LINE: reason", when one cannot be made. note (when given)
    // hears what should be said once (auto falling back to tones, espeak-ng
    // at work on texts not in its cache), progress how many of those texts
    // are spoken.
    bool finish(std::string& error, const std::function<void(const std::string&)>& note = {},
                const std::function<void(size_t made, size_t total)>& progress = {});

    // For the manifest: the speech mode, espeak-ng's version when it
    // spoke, the FreeType version and the label face's SHA-256.
    std::vector<std::pair<std::string, std::string>> mediaFacts() const;

private:
    // Where each (type, id) is in the list being read.
    using ResourceIndex = std::map<std::pair<std::string, uint16_t>, size_t>;
    bool readInto(const std::string& path, std::vector<ListResource>& out, ResourceIndex& index,
                  std::vector<std::string>& stack, std::string& error);

    bool startMedia(std::string& error);

    std::string sources_;
    std::map<std::string, std::string> settings_;
    tools::SpeechSettings speech_;
    std::unique_ptr<tools::MediaMaker> media_;
    std::map<std::string, std::vector<ListResource>> read_;
};

// "FILE:LINE: reason" (just "FILE: reason" for line 0).
std::string sourceError(const std::string& file, int line, const std::string& reason);

} // namespace demo
