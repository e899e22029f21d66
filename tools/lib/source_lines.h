#pragma once
// The lines of a readable source file as the writers' text forms read them:
// one statement a line, words separated by blanks or tabs, a CR before the
// line feed ignored. A word in double quotes keeps its blanks ("a b", or
// key="a b" as the one word key=a b); inside quotes \" is a quote and \\ a
// backslash.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct SourceLine {
    int number = 0;           // from 1
    std::string text;         // the line without its line end
    std::vector<std::string> words;
    std::vector<size_t> starts;  // where each word starts in text

    // The line from word `index` on, as written, without trailing blanks;
    // empty when there are not that many words.
    std::string rest(size_t index) const;
};

// The lines of a text without their LF and a CR before it; the last line
// needs no LF. Line N is element N - 1.
std::vector<std::string_view> textLines(std::string_view text);

enum class Comments {
    WholeLine,    // a line whose first word starts with "#" is a comment
    FromHash,     // "#" outside quotes starts a comment anywhere
};

// The statements of a text: lines without words are left out. false, with
// the line and the reason, for a quote left open.
bool readSourceLines(std::string_view text, Comments comments, std::vector<SourceLine>& lines,
                     int& errorLine, std::string& error);

} // namespace tools
