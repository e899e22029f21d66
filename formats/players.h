#pragma once
// The players database's current-player key, as every program that turns
// it into a file name reads it.
#include <string_view>

namespace formats {

// "user" (any case) followed by 1 to 3 digits gives that number; anything
// else is 0, player 0 (nobody signed in).
int currentUserNumber(std::string_view value);

} // namespace formats
