// qvrc list FILE: prints the resources of a container as the engine finds
// them (its own lookup rules over the shared parse), one "TYPE:ID LENGTH"
// line per resource: the writer's TYPE:ID form, so that a type name keeps
// its blanks ("snd :3 16"). Types and numbers come in file order; named
// resources, which the engine never lists, are left out.
#include "omcontainer.h"
#include "tools/lib/file_bytes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// args: the words after "list". Returns 0, 1 when the file cannot be read or
// holds no container, 2 for a wrong command line.
int qvrcList(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    if (args.size() != 1) {
        std::fprintf(err, "usage: qvrc list FILE\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!tools::readFileBytes(args[0], bytes)) {
        std::fprintf(err, "qvrc: cannot read %s\n", args[0].c_str());
        return 1;
    }
    const OMContainer container = OMContainer::overFile({bytes.data(), bytes.size()});
    if (!container.hasTypes()) {
        std::fprintf(err, "qvrc: %s is not a resource container\n", args[0].c_str());
        return 1;
    }
    std::vector<std::string> done;
    for (const std::string& type : container.listTypes()) {
        // A type listed twice is looked up, and listed, once.
        if (std::find(done.begin(), done.end(), type) != done.end())
            continue;
        done.push_back(type);
        for (uint16_t id : container.listIds(type.c_str())) {
            const OMContainer::Location at = container.findResource(id, type.c_str());
            std::fprintf(out, "%s:%u %d\n", type.c_str(), unsigned(id), at.found ? at.length : 0);
        }
    }
    return 0;
}
