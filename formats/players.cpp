#include "formats/players.h"

#include <cstddef>

namespace formats {

namespace {

constexpr std::string_view kKeyPrefix = "user";
constexpr size_t kMaxDigits = 3;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

int currentUserNumber(std::string_view value)
{
    if (value.size() <= kKeyPrefix.size() || value.size() > kKeyPrefix.size() + kMaxDigits)
        return 0;
    for (size_t i = 0; i < kKeyPrefix.size(); ++i)
        if (lowerAscii(value[i]) != kKeyPrefix[i])
            return 0;
    int number = 0;
    for (char c : value.substr(kKeyPrefix.size())) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

bool isRefusedCurrentUser(std::string_view value)
{
    return value != "0" && value != "empty" && currentUserNumber(value) == 0;
}

} // namespace formats
