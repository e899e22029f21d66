// Name lists: the line index, the look-up of a name's first word and the
// second name of a line. Every read stays before the list's end.
#include "namelists.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr char kCR = 13;
constexpr size_t kMaxListBytes = 0xFFFF;
// A name's first word is read from at most this many characters.
constexpr size_t kMaxWord = 64;

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Characters removed from the end of a name's word: punctuation and the
// Windows Latin-1 symbols and accents, never a digit.
bool trailingPunctuation(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return false;
    return c < 65 || (c >= 91 && c <= 96) || (c >= 160 && c <= 202) || (c >= 210 && c <= 213) ||
           (c >= 225 && c <= 227);
}

// A character that ends a line's name: the list's end, a blank or control
// character, or a comma.
bool endsName(const NameList& list, size_t at)
{
    if (at >= list.lineStarts.back())
        return true;
    const unsigned char c = static_cast<unsigned char>(list.text[at]);
    return c <= 32 || c == ',';
}

} // namespace

void indexNameList(char* text, size_t size, NameList& list)
{
    list.text = text;
    list.lineStarts.clear();
    if (!text)
        size = 0;
    size = std::min(size, kMaxListBytes);
    size_t end = size;
    if (const void* star = size ? std::memchr(text, '*', size) : nullptr)
        end = size_t(static_cast<const char*>(star) - text);
    for (size_t i = 0; i < end; ++i)
        text[i] = lower(text[i]);
    list.lineStarts.push_back(0);
    for (size_t i = 0; i < end; ++i)
        if (text[i] == kCR)
            list.lineStarts.push_back(uint16_t(i + 1));
    // The last start (past the last carriage return) becomes the end.
    list.lineStarts.back() = uint16_t(end);
}

int16_t findNameIn(const NameList& list, const char* name)
{
    if (!name || list.lineCount() <= 0)
        return -1;
    std::string word;
    for (size_t i = 0; i < kMaxWord && static_cast<unsigned char>(name[i]) > 32; ++i)
        word += lower(name[i]);
    while (!word.empty() && trailingPunctuation(static_cast<unsigned char>(word.back())))
        word.pop_back();
    if (word.empty())
        return -1;
    const size_t end = list.lineStarts.back();
    for (int16_t line = 0; line < list.lineCount(); ++line) {
        const size_t start = list.lineStarts[size_t(line)];
        if (start + word.size() > end || std::memcmp(list.text + start, word.data(), word.size()) != 0)
            continue;
        if (endsName(list, start + word.size()))
            return line;
    }
    return -1;
}

void secondNameIn(const NameList& list, int16_t line, char (&out)[kSecondNameSize])
{
    out[0] = 0;
    if (line < 0 || line >= list.lineCount())
        return;
    const size_t end = list.lineStarts.back();
    size_t at = list.lineStarts[size_t(line)];
    while (at < end && static_cast<unsigned char>(list.text[at]) > 32 && list.text[at] != ',')
        ++at;
    // Only a comma leads to a second name: past a line's end lies the next
    // line's name.
    if (at >= end || list.text[at] != ',')
        return;
    ++at;
    size_t n = 0;
    while (at < end && static_cast<unsigned char>(list.text[at]) > 32 && n + 1 < kSecondNameSize)
        out[n++] = list.text[at++];
    out[n] = 0;
}
