/*
 * Turns source text into numbered statements: the text is cut into lines, each line is split into
 * words, and lines that yield no words are dropped while still counting towards the numbers. The
 * split walks a line once, and the first line whose quote stays open ends the whole read.
 */
#include "tools/lib/source_lines.h"

namespace tools {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Splits one line into words; false for an open quote.
bool splitWords(SourceLine& line, Comments comments)
{
    const std::string& t = line.text;
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && isBlank(t[i]))
            ++i;
        if (i >= t.size())
            break;
        if (t[i] == '#' && (comments == Comments::FromHash || line.words.empty()))
            break;
        line.starts.push_back(i);
        std::string word;
        bool quoted = false;
        for (; i < t.size() && (quoted || !isBlank(t[i])); ++i) {
            const char c = t[i];
            if (c == '"') {
                // The quote itself is not stored and does not end the word, so key="a b" stays one
                // word and "" gives an empty word that still counts.
                quoted = !quoted;
            } else if (quoted && c == '\\' && i + 1 < t.size() && (t[i + 1] == '"' || t[i + 1] == '\\')) {
                word += t[++i];
            } else if (!quoted && c == '#' && comments == Comments::FromHash) {
                break;
            } else {
                word += c;
            }
        }
        if (quoted)
            return false;
        line.words.push_back(std::move(word));
        // Only the FromHash break above leaves i on a '#', as in a#b, which yields the word a and
        // drops the rest.
        if (i < t.size() && t[i] == '#')
            break;
    }
    return true;
}

} // namespace

std::string SourceLine::rest(size_t index) const
{
    if (index >= starts.size())
        return {};
    // Cut from the raw text, so quotes, backslashes and a trailing comment stay in.
    std::string r = text.substr(starts[index]);
    while (!r.empty() && isBlank(r.back()))
        r.pop_back();
    return r;
}

std::vector<std::string_view> textLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // Steps over the LF; without one this passes the size and ends the loop, so "a\n" and "a"
        // both give one line.
        at = end + 1;
    }
    return lines;
}

bool readSourceLines(std::string_view text, Comments comments, std::vector<SourceLine>& lines,
                     int& errorLine, std::string& error)
{
    lines.clear();
    int number = 0;
    for (std::string_view raw : textLines(text)) {
        SourceLine line;
        line.number = ++number;
        line.text = std::string(raw);
        if (!splitWords(line, comments)) {
            errorLine = line.number;
            error = "a double quote is not closed";
            return false;
        }
        if (!line.words.empty())
            lines.push_back(std::move(line));
    }
    return true;
}

} // namespace tools
