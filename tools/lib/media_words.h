#pragma once
// The words of a generated resource's line after its type and id, as the
// source lines give them (tools/lib/source_lines.h: a word in double quotes
// keeps its blanks): a role, then key=value parameters and plain words.
#include <map>
#include <string>
#include <vector>

namespace tools {

struct RoleWords {
    std::string role;
    // Words without '=' after the role, in order (a quoted text). The
    // speech role takes every word as it stands: its text may hold '='.
    std::vector<std::string> positional;
    std::map<std::string, std::string> params;
};

// False, with the reason in error, for a parameter given twice.
bool roleWordsOf(const std::string& role, const std::vector<std::string>& args, RoleWords& words, std::string& error);

// A whole decimal number within [low, high]; false otherwise.
bool parseBoundedInt(const std::string& text, long low, long high, long& value);

} // namespace tools
