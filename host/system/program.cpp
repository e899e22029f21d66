#include "host/system/program.h"

#include <unistd.h>

#include "host/system/paths.h"

namespace host {

bool queryVersionString(const Instance* instance, const std::string& query, std::string& value)
{
    if (!instance)
        return false;
    const std::size_t cut = query.find_last_of('\\');
    const std::string name = cut == std::string::npos ? query : query.substr(cut + 1);
    if (name.empty())
        return false;
    // Version resource names compare without regard to case; an exact
    // spelling is preferred when both exist.
    if (auto it = instance->versionStrings.find(name); it != instance->versionStrings.end()) {
        value = it->second;
        return true;
    }
    for (const auto& [key, text] : instance->versionStrings) {
        if (equalsNoCase(key, name)) {
            value = text;
            return true;
        }
    }
    return false;
}

unsigned long currentProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

} // namespace host
