/*
 * Replaces "%p" in a setting's value with the last path component of the running executable, in
 * one left-to-right pass that does not scan the inserted name again.
 */
#include "host/system/program_name.h"

#include "host/system/program_resources.h"

namespace host {

std::string runningProgramName()
{
    const std::string file = runningProgramFile();
    const std::size_t cut = file.find_last_of('/');
    return cut == std::string::npos ? file : file.substr(cut + 1);
}

bool hasProgramName(std::string_view value)
{
    return value.find("%p") != std::string_view::npos;
}

std::string withProgramName(std::string_view value)
{
    if (!hasProgramName(value))
        return std::string(value);
    const std::string name = runningProgramName();
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == 'p') {
            out += name;
            // Steps over the "p" too: with program QV, "a%pb" becomes "aQVb".
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

} // namespace host
