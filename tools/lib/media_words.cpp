#include "tools/lib/media_words.h"

#include <cerrno>
#include <cstdlib>

namespace tools {

namespace {

struct Word {
    std::string text;
    bool quoted = false;   // the word held a quoted part
    size_t equals = std::string::npos;  // an '=' outside quotes
};

bool nextWord(std::string_view text, size_t& at, Word& word, std::string& error)
{
    word = Word();
    bool inQuote = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (inQuote) {
            if (c == '\\' && at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\\'))
                word.text += text[++at];
            else if (c == '"')
                inQuote = false;
            else
                word.text += c;
            continue;
        }
        if (c == ' ' || c == '\t')
            break;
        if (c == '"') {
            inQuote = true;
            word.quoted = true;
        } else {
            if (c == '=' && word.equals == std::string::npos)
                word.equals = word.text.size();
            word.text += c;
        }
    }
    if (inQuote) {
        error = "a quote is not closed";
        return false;
    }
    return true;
}

} // namespace

bool splitRoleWords(std::string_view text, RoleWords& words, std::string& error)
{
    words = RoleWords();
    size_t at = 0;
    for (;;) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at >= text.size())
            break;
        Word w;
        if (!nextWord(text, at, w, error))
            return false;
        if (words.role.empty()) {
            if (w.quoted || w.equals != std::string::npos || w.text.empty()) {
                error = "a role is missing";
                return false;
            }
            words.role = w.text;
        } else if (w.equals != std::string::npos && w.equals > 0) {
            const std::string key = w.text.substr(0, w.equals);
            if (!words.params.emplace(key, w.text.substr(w.equals + 1)).second) {
                error = "parameter " + key + " is given twice";
                return false;
            }
        } else {
            words.positional.push_back(w.text);
        }
    }
    if (words.role.empty()) {
        error = "a role is missing";
        return false;
    }
    return true;
}

bool parseBoundedInt(const std::string& text, long low, long high, long& value)
{
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < low || v > high || text[0] == ' ' || text[0] == '+')
        return false;
    value = v;
    return true;
}

} // namespace tools
