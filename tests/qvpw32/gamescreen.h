#pragma once
// Shared ground of the games' tests that run a game as the test program's
// first screen: a sound player whose sounds last a few frames (the test's
// frame counts them down) and keeps every start, the keys given to the
// screen's handler, and the run itself.
#include "dispatchtest.h"

#include "qmxhooks.h"
#include "wapplic.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gamescreen {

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

inline int heard(int16_t id)
{
    return int(std::count(player.started.begin(), player.started.end(), id));
}

inline void key(int16_t code)
{
    gEventCode = code;
    gKeyboardHandler();
    gEventCode = 0;
}

class GameScreenTest : public dispatchtest::DispatchTest {
protected:
    // The test program with start as its first screen, dataFile its data
    // and the frame player, run to its end.
    void playGame(QMXPROC start, const std::string& dataFile, const std::string& timeline = "")
    {
        player = FramePlayer();
        dispatchtest::resetProgramGlobals();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = start;
        dispatchprogram::program().dataFile = dataFile;
        dispatchprogram::program().shell.soundPlayer = &kFramePlayer;
        startWorld(timeline);
        ASSERT_EQ(runWinMain(), 0);
    }
};

} // namespace gamescreen
