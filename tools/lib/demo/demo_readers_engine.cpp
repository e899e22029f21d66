// The engine's side of the demo's readers: its container lookup rules.
#include "tools/lib/demo/demo_readers.h"

#include "omcontainer.h"

namespace demo {

// Walks the container type by type and asks the engine's own lookup for each listed id, so an
// entry the lookup does not find is left out.
std::optional<std::vector<FoundResource>> engineResources(const std::vector<uint8_t>& file)
{
    const OMContainer container = OMContainer::overFile({file.data(), file.size()});
    if (!container.hasTypes())
        return std::nullopt;
    std::vector<FoundResource> found;
    std::vector<std::string> done;
    for (const std::string& type : container.listTypes()) {
        bool seen = false;
        for (const std::string& d : done)
            seen = seen || d == type;
        // A type name that is listed again is passed over, since its ids were all taken the first
        // time and would be reported twice.
        if (seen)
            continue;
        done.push_back(type);
        for (uint16_t id : container.listIds(type.c_str())) {
            const OMContainer::Location at = container.findResource(id, type.c_str());
            if (at.found)
                found.push_back({type, id, uint64_t(at.offset), uint64_t(at.length)});
        }
    }
    return found;
}

} // namespace demo
