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
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace demo {

struct ListResource {
    std::string type;
    uint16_t id = 0;
    std::string role;            // how it was made: comb, text, anim, pal, file or the role; "+nc1" when packed
    std::vector<uint8_t> data;   // as stored
    std::string file;            // the list and line that gave it
    int line = 0;
};

class ListReader {
public:
    // sources: the demo's sources folder as named on the command line;
    // settings: the generator settings roles read.
    ListReader(std::string sources, std::map<std::string, std::string> settings);

    // The resources of a list (a path below the sources folder), read once
    // however many containers name it. Null, with "FILE:LINE: reason", for
    // a list that cannot be read or holds a bad line.
    const std::vector<ListResource>* read(const std::string& listPath, std::string& error);

private:
    // Where each (type, id) is in the list being read.
    using ResourceIndex = std::map<std::pair<std::string, uint16_t>, size_t>;
    bool readInto(const std::string& path, std::vector<ListResource>& out, ResourceIndex& index,
                  std::vector<std::string>& stack, std::string& error);

    std::string sources_;
    std::map<std::string, std::string> settings_;
    std::map<std::string, std::vector<ListResource>> read_;
};

// "FILE:LINE: reason" (just "FILE: reason" for line 0).
std::string sourceError(const std::string& file, int line, const std::string& reason);

} // namespace demo
