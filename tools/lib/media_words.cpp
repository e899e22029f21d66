/*
 * Sorts the words after a role into plain words and key=value parameters, and reads whole numbers
 * within bounds.
 */
#include "tools/lib/media_words.h"

#include "tools/lib/text_numbers.h"

namespace tools {

bool roleWordsOf(const std::string& role, const std::vector<std::string>& args, RoleWords& words, std::string& error)
{
    words = RoleWords();
    words.role = role;
    for (const std::string& arg : args) {
        const size_t eq = arg.find('=');
        // A word with nothing before its '=' stays a plain word. The first '=' splits, so a=b=c
        // gives key a with value b=c.
        if (role == "speech" || eq == std::string::npos || eq == 0) {
            words.positional.push_back(arg);
            continue;
        }
        const std::string key = arg.substr(0, eq);
        if (!words.params.emplace(key, arg.substr(eq + 1)).second) {
            error = "parameter " + key + " is given twice";
            return false;
        }
    }
    return true;
}

bool parseBoundedInt(const std::string& text, long low, long high, long& value)
{
    long v = 0;
    if (!parseDecimal(text, v) || v < low || v > high)
        return false;
    value = v;
    return true;
}

} // namespace tools
