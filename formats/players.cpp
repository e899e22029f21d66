#include "formats/players.h"

namespace formats {

int currentUserNumber(std::string_view value)
{
    constexpr std::string_view kPrefix = "user";
    if (value.size() <= kPrefix.size() || value.size() > kPrefix.size() + 3)
        return 0;
    for (size_t i = 0; i < kPrefix.size(); ++i) {
        const char c = value[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != kPrefix[i])
            return 0;
    }
    int number = 0;
    for (size_t i = kPrefix.size(); i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9')
            return 0;
        number = number * 10 + (value[i] - '0');
    }
    return number;
}

} // namespace formats
