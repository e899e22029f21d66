#pragma once
// Owner numbers: the animation groups and the sound owner keys each
// activity draws, so that it can delete all it made with them. Counters that
// start at -1 and wrap from 30000 to 1 (0 is start-up's).
#include <cstdint>

inline constexpr int32_t kLastOwnerNumber = 30000;

// Advances the counter and answers the new number.
inline int32_t nextOwnerNumber(int32_t& last)
{
    last = last >= kLastOwnerNumber ? 1 : last + 1;
    return last;
}
