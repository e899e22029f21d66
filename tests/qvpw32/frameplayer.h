#pragma once
// A sound player for the games' tests: a sound lasts a few frames, counted
// down by the test once a frame, and every start is heard.
#include "qmxhooks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace frameplayer {

struct FramePlayer {
    std::vector<int16_t> started;
    int left = 0;
    // How many frames a sound lasts.
    int frames = 6;
};
inline FramePlayer player;

inline void playerStart(int16_t number)
{
    player.started.push_back(number);
    player.left = player.frames;
}
inline void playerStop()
{
    player.left = 0;
}
inline int16_t playerTest()
{
    return player.left > 0 ? 1 : 0;
}
inline const SOUNDPLAYER kFramePlayer = {playerStart, playerStop, playerTest, nullptr};

// One frame has passed.
inline void tick()
{
    if (player.left > 0)
        --player.left;
}

// How often the sound was started.
inline int heard(int16_t id)
{
    return int(std::count(player.started.begin(), player.started.end(), id));
}

} // namespace frameplayer
