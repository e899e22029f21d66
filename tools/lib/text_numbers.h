#pragma once
// Decimal numbers in the readable sources of the writers: the whole word
// must be the number and it must fit the type.
#include <charconv>
#include <string_view>

namespace tools {

template <class T>
bool parseDecimal(std::string_view word, T& value)
{
    if (word.empty())
        return false;
    const char* end = word.data() + word.size();
    const auto [at, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && at == end;
}

} // namespace tools
