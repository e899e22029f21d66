#include "tools/lib/demo/demo_roles.h"

namespace demo {

std::optional<std::string> RoleLine::param(std::string_view key) const
{
    std::optional<std::string> value;
    for (const std::string& arg : args)
        if (arg.size() > key.size() && arg.compare(0, key.size(), key) == 0 && arg[key.size()] == '=')
            value = arg.substr(key.size() + 1);
    return value;
}

const std::vector<RoleEntry>& roleTable()
{
    // Generators of pictures, sounds, fonts and lip sync join here.
    static const std::vector<RoleEntry> table = {};
    return table;
}

} // namespace demo
