/*
 * Turns resource lists into container resources in two stages: text is split into type, id or
 * name, and file path, and the files' bytes are loaded later from the entries collected. Both
 * stages stop at the first failure, with the reason in error.
 */
#include "tools/lib/resource_list.h"

#include "tools/lib/file_bytes.h"

#include <fstream>

namespace tools {

bool parseResourceEntry(const std::string& text, ResourceEntry& entry, std::string& error)
{
    // The first colon ends the type and the first = after it ends the id, so a path may hold
    // either character: "snd :3=a=b" names the file "a=b".
    const size_t colon = text.find(':');
    const size_t equals = colon == std::string::npos ? colon : text.find('=', colon + 1);
    if (colon == 0 || colon == std::string::npos || equals == std::string::npos ||
        equals == colon + 1 || equals + 1 == text.size()) {
        error = "expected TYPE:ID=FILE, got \"" + text + "\"";
        return false;
    }
    entry = {};
    entry.type = text.substr(0, colon);
    const std::string id = text.substr(colon + 1, equals - colon - 1);
    entry.file = text.substr(equals + 1);
    if (id.find_first_not_of("0123456789") != std::string::npos) {
        entry.name = id;
        return true;
    }
    // The length test comes first, so std::stoul gets at most five digits and cannot overflow;
    // 00003 passes as 3, 000003 is refused.
    if (id.size() > 5 || std::stoul(id) < 1 || std::stoul(id) > 0x7FFF) {
        error = "id " + id + " is not 1 to 32767";
        return false;
    }
    entry.id = uint16_t(std::stoul(id));
    return true;
}

bool readResourceList(const std::string& path, std::vector<ResourceEntry>& entries, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        ResourceEntry entry;
        if (!parseResourceEntry(line, entry, error))
            return false;
        // Entries are appended, so after a bad line those before it stay in the vector.
        entries.push_back(std::move(entry));
    }
    return true;
}

bool loadResources(const std::vector<ResourceEntry>& entries, std::vector<ContainerResource>& resources,
                   std::string& error)
{
    for (const ResourceEntry& entry : entries) {
        ContainerResource r{entry.type, entry.id, entry.name, {}};
        if (!readFileBytes(entry.file, r.data)) {
            error = "cannot read " + entry.file;
            return false;
        }
        resources.push_back(std::move(r));
    }
    return true;
}

} // namespace tools
