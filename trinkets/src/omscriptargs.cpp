#include "omscriptargs.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ArgumentList {
    // Each text in its own allocation, so texts handed out by next stay put
    // while more are added.
    std::vector<std::unique_ptr<char[]>> texts;
    size_t position = 0;
};

// Made on first use and never destroyed: objects and records destroyed at
// exit, in any order, still find it.
ArgumentList& arguments()
{
    static ArgumentList* list = new ArgumentList;
    return *list;
}

} // namespace

void OMScriptArgs::clear()
{
    ArgumentList& list = arguments();
    list.texts.clear();
    list.position = 0;
}

void OMScriptArgs::add(const char* text)
{
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    arguments().texts.push_back(std::move(copy));
}

void OMScriptArgs::rewind()
{
    arguments().position = 0;
}

const char* OMScriptArgs::next()
{
    ArgumentList& list = arguments();
    if (list.position >= list.texts.size())
        return "";
    return list.texts[list.position++].get();
}

int32_t OMScriptArgs::count()
{
    return int32_t(arguments().texts.size());
}

namespace {

// Past leading blanks and an optional sign, at the digits.
const char* digitsOf(const char* text, bool& negative)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    return text;
}

} // namespace

int32_t OMScriptCoordinate(const char* text)
{
    if (!text)
        return 0;
    bool negative;
    text = digitsOf(text, negative);
    int32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text++ - '0');
        if (value >= kOMScriptCoordinateLimit) {
            value = kOMScriptCoordinateLimit;
            break;
        }
    }
    return negative ? -value : value;
}

int32_t OMScriptNumber(const char* text)
{
    if (!text)
        return 0;
    bool negative;
    text = digitsOf(text, negative);
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10u + uint32_t(*text++ - '0');
    return int32_t(negative ? 0u - value : value);
}
