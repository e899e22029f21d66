#pragma once
// The games' tests: a sound player whose sounds last a few frames, counted
// down by the test once a frame, every start heard; and the test program
// run with a game's start function on a data file of the test's own.
#include "dispatch.h"
#include "dispatchtest.h"
#include "playerrec.h"
#include "qmxhooks.h"

#include "tests/qmx/animtest.h"
#include "tests/qmx/qmxtest.h"

#include "wapplic.h"

#include <algorithm>
#include <cstdint>
#include <string>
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

// A key for the screen's key handler.
inline void key(int16_t code)
{
    gEventCode = code;
    gKeyboardHandler();
    gEventCode = 0;
}

// A press at (x, y) for the screen's mouse handler.
inline void click(int16_t x, int16_t y)
{
    gMouseX = x;
    gMouseY = y;
    gMouseHandler();
}

} // namespace frameplayer

namespace frameplayer {

// An animation of n steps (0 to n - 1, at least 0 and 1) of one w x h
// picture.
inline std::vector<uint8_t> steps(int n, int w, int h, int colour)
{
    std::vector<animtest::Step> s;
    for (int i = 0; i < std::max(n, 2); ++i)
        s.push_back({0, 0, 0, 0});
    s.push_back({0, 0, -1, 0});
    return animtest::block(animtest::animation(s, {animtest::solid(w, h, colour)}));
}

class GameTest : public dispatchtest::DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
    }

    void TearDown() override
    {
        DisposeGame();
        gUserIndx = -1;
        player = FramePlayer();
        DispatchTest::TearDown();
    }

    // The test program with the game's start as its first screen, on the
    // data file, its sounds lasting that many frames.
    void playGame(QMXPROC start, int frames, const std::string& timeline = "")
    {
        player = FramePlayer();
        player.frames = frames;
        dispatchtest::resetProgramGlobals();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = start;
        dispatchprogram::program().dataFile = dataFile_;
        dispatchprogram::program().shell.soundPlayer = &kFramePlayer;
        startWorld(timeline);
        ASSERT_EQ(runWinMain(), 0);
    }

    qmxtest::Folder data_;
    std::string dataFile_;
};

} // namespace frameplayer
