#pragma once
// Role lines of the resource lists: "TYPE ID[-ID2] ROLE [WORD|key=value]...",
// a resource (or one per id of a range) made by the role's generator rather
// than read from a file. The role table below is the one place where
// generators plug in: a role is a name and a function.
#include "tools/lib/demo/demo_list.h"
#include "tools/lib/media_roles.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demo {

struct RoleLine {
    std::string type;
    uint16_t firstId = 0;
    uint16_t lastId = 0;     // firstId when no range is given
    std::string role;
    // The words after the role in order ("key=value" or plain words such as
    // a quoted text), "pack=nc1" taken out.
    std::vector<std::string> args;
    std::string file;        // the list file, for messages
    int line = 0;
};

struct RoleContext {
    std::string listFolder;      // host folder of the list (files named by a role line)
    std::string sourcesFolder;   // host folder of the demo's sources
    // Generator settings from the command line ("speech" -> "tone").
    const std::map<std::string, std::string>* settings = nullptr;
    // The resources of this list so far, includes first: a role may derive
    // its resource from one of them.
    const std::vector<ListResource>* earlier = nullptr;
    // What the media roles are made with (pictures, palettes, fonts, sounds,
    // lip sync; tools/lib/media_roles.h).
    tools::MediaMaker* media = nullptr;
};

// Appends the line's resources (type, id, role and data; file and line are
// set by the caller). False, with the reason (without file and line), for a
// parameter the role does not take or cannot use. A resource made in a
// later round (speech, lip sync) comes with empty data and its number in
// `deferred`; the list reader makes it once every list is read.
using RoleGenerator = bool (*)(const RoleLine& line, const RoleContext& context, std::vector<ListResource>& out,
                               std::string& error);

struct RoleEntry {
    const char* name;
    RoleGenerator generate;
};

// Every role a list line can name.
const std::vector<RoleEntry>& roleTable();

} // namespace demo
