#pragma once
// The games' tests' sound player: each sound lasts a few frames, which the
// test's frame counts down, and every start is kept.
#include "qmxhooks.h"

#include <cstdint>
#include <vector>

namespace framesounds {

struct FramePlayer {
    std::vector<int16_t> started;
    int left = 0;
};
inline FramePlayer player;
constexpr int kSoundFrames = 6;

inline void playerStart(int16_t number)
{
    player.started.push_back(number);
    player.left = kSoundFrames;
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

} // namespace framesounds
