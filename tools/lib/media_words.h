#pragma once
// The words of a generated resource's line after its type and id: a role,
// positional words and key=value parameters. A word or a value with blanks
// goes in double quotes (\" and \\ stand for a quote and a backslash).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct RoleWords {
    std::string role;
    // Words without '=' after the role, in order (a quoted text).
    std::vector<std::string> positional;
    std::map<std::string, std::string> params;
};

// False, with the reason in error, for an open quote, a parameter given
// twice or a line without a role.
bool splitRoleWords(std::string_view text, RoleWords& words, std::string& error);

// A whole decimal number within [low, high]; false otherwise.
bool parseBoundedInt(const std::string& text, long low, long high, long& value);

} // namespace tools
