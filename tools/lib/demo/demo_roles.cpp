/*
 * Connects the role lines of resource lists to the media maker. Every name in the table shares one
 * generator, which turns a line into requests, makes the plain ones at once and queues the others
 * with the maker.
 */
#include "tools/lib/demo/demo_roles.h"

namespace demo {

namespace {

// Every media role: pictures and their palettes, palettes, fonts and tones
// at once; speech and lip sync deferred to the list reader's later rounds.
bool mediaRole(const RoleLine& line, const RoleContext& context, std::vector<ListResource>& out, std::string& error)
{
    std::vector<tools::RoleRequest> requests;
    if (!context.media || !tools::readRoleRequests(line.type, line.firstId, line.lastId, line.role, line.args,
                                                   context.listFolder, requests, error))
        return false;
    for (tools::RoleRequest& request : requests) {
        if (tools::roundOf(request) != tools::RoleRound::Plain) {
            // The empty entry holds the resource's place in the list until its round comes. Type
            // and id are copied before the request is moved into the queue.
            ListResource r{request.type, uint16_t(request.id), line.role, {}, "", 0};
            r.deferred = context.media->defer(std::move(request));
            out.push_back(std::move(r));
            continue;
        }
        std::vector<tools::ContainerResource> made;
        if (!context.media->make(request, made, error))
            return false;
        for (tools::ContainerResource& m : made)
            out.push_back({m.type, m.id, line.role, std::move(m.data), "", 0});
    }
    return true;
}

} // namespace

const std::vector<RoleEntry>& roleTable()
{
    static const std::vector<RoleEntry> table = [] {
        std::vector<RoleEntry> entries;
        // An entry keeps only a pointer to the name's characters, so the strings behind roleNames
        // must live as long as the table.
        for (const std::string& name : tools::roleNames())
            entries.push_back({name.c_str(), mediaRole});
        return entries;
    }();
    return table;
}

} // namespace demo
