#pragma once
// The players database's `currentUser` value as the programs turn it into a
// player number and from there into file names ("user<N>GP.DAT"): one rule
// for every program, so that a key names the same player, and only a
// player, in each of them.
#include <string_view>

namespace formats {

// "user" in any case followed by 1 to 3 decimal digits gives that number
// ("User007" is 7); anything else is 0, player 0 (no player).
int currentUserNumber(std::string_view value);

// A value that currentUserNumber turns away: not a key, and not one of the
// values that mean no player ("0", "empty"). Programs log these.
bool isRefusedCurrentUser(std::string_view value);

} // namespace formats
