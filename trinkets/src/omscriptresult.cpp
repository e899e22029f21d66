/*
 * Holds a result text in a fixed buffer, copied or printf-formatted, cut to kCapacity - 1
 * characters and terminated.
 */
#include "omscriptresult.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>

void OMScriptResult::set(const char* text)
{
    if (!text)
        text = "";
    const size_t length = std::min(std::strlen(text), kCapacity - 1);
    // The text may already lie inside text_, so the copy must tolerate overlap.
    std::memmove(text_, text, length);
    text_[length] = '\0';
}

void OMScriptResult::format(const char* pattern, ...)
{
    text_[0] = '\0';
    if (!pattern)
        return;
    va_list arguments;
    va_start(arguments, pattern);
    // vsnprintf cuts the text to the buffer and always terminates it.
    if (std::vsnprintf(text_, kCapacity, pattern, arguments) < 0)
        text_[0] = '\0';
    va_end(arguments);
}
