/*
 * Translates a Windows path to its host path, then asks stat about it.
 */
#include "host/system/path_exists.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "host/system/paths.h"

namespace host {

bool pathExists(std::string_view winPath)
{
    PathLookup lookup(paths());
    return pathExists(lookup, winPath);
}

bool pathExists(PathLookup& lookup, std::string_view winPath)
{
    const std::optional<std::string> host = lookup.toHost(winPath);
    struct stat st;
    // stat follows links, so a link to nothing counts as absent.
    return host && ::stat(host->c_str(), &st) == 0;
}

} // namespace host
