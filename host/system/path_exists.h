#pragma once
// Whether a Windows path names anything, a file or a folder, with one
// translation (host/system/paths.h): a search path asks it of every folder
// it walks, for each name it looks up, and the translation is the cost; a
// walk shares one PathLookup among its asks.
#include <string_view>

namespace host {

class PathLookup;

bool pathExists(std::string_view winPath);
bool pathExists(PathLookup& lookup, std::string_view winPath);

} // namespace host
