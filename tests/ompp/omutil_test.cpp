/*
 * Checks the tick, screen rectangle, colour depth, mouse and control-key functions against host
 * state that the tests set themselves. The fixture installs a virtual clock, remembers the screen
 * format and clears the asynchronous input, then undoes this afterwards, so that no setting leaks
 * into the next test. The tests write a host value and read it back through the engine function,
 * mostly by walking a table of cases.
 */
#include "omutil.h"

#include "host/system/clock.h"
#include "host/system/input_state.h"
#include "host/system/screen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class OMUtil : public testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<host::VirtualClock>();
        // The raw pointer must be taken before the move: useClock takes the clock over and answers
        // the one it replaces, which TearDown puts back.
        clock_ = c.get();
        previousClock_ = host::useClock(std::move(c));
        previousScreen_ = host::screenFormat();
        host::resetAsyncInput();
    }
    void TearDown() override {
        host::useClock(std::move(previousClock_));
        host::setScreenFormat(previousScreen_);
        host::resetAsyncInput();
    }

    host::VirtualClock* clock_ = nullptr;

private:
    std::unique_ptr<host::Clock> previousClock_;
    host::ScreenFormat previousScreen_;
};

} // namespace

TEST_F(OMUtil, TicksAreSixtiethsOfTheMillisecondCounter) {
    struct Case { uint32_t ms, ticks; };
    // Ticks are ms * 60 / 1000, rounded down: 16 ms gives 0.96 and so 0, 17 ms gives 1.02 and so
    // 1. The largest counter value gives 257698037, which a product cut to 32 bits would miss.
    const Case cases[] = {
        {0, 0}, {16, 0}, {17, 1}, {1000, 60}, {1016, 60}, {1017, 61}, {60000, 3600},
        {0xFFFFFFFFu, 257698037},
    };
    for (const Case& c : cases) {
        clock_->set(c.ms);
        EXPECT_EQ(getTicks(), c.ticks) << c.ms << " ms";
        EXPECT_EQ(getMilliseconds(), c.ms);
    }
    // The counters wrap together after 2^32 ms.
    clock_->set(0xFFFFFFFFu);
    clock_->advance(1);
    EXPECT_EQ(getMilliseconds(), 0u);
    EXPECT_EQ(getTicks(), 0u);
}

TEST_F(OMUtil, ScreenRectOnlyForThePrimaryScreen) {
    host::setScreenFormat({800, 600, 8, 1});
    struct Case { int screen; OMRect rect; };
    const Case cases[] = {
        {0, {0, 0, 800, 600}}, {-1, {0, 0, 800, 600}}, {1, OMEmptyRect}, {2, OMEmptyRect},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getScreenRect(c.screen), c.rect) << "screen " << c.screen;
}

TEST_F(OMUtil, ColorDepthFromPlanesAndBits) {
    struct Case { int bits, planes, depth; };
    // Several planes count only as four planes of one bit. The other mixes give 0, not the
    // product: 8 bits x 2 planes is not 16.
    const Case cases[] = {
        {8, 1, 8}, {16, 1, 16}, {32, 1, 32}, {1, 4, 4}, {4, 4, 0}, {8, 2, 0}, {1, 2, 0},
    };
    for (const Case& c : cases) {
        host::setScreenFormat({640, 480, c.bits, c.planes});
        EXPECT_EQ(getColorDepth(), c.depth) << c.bits << " bits x " << c.planes << " planes";
    }
}

TEST_F(OMUtil, MouseStateReadsTheAsynchronousState) {
    host::setAsyncMousePosition(123, -45);
    struct Case { bool left, middle, right; uint32_t word; };
    // Left is 4, middle 2 and right 1, added up: left and right together give 5.
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, 4}, {false, true, false, 2},
        {false, false, true, 1}, {true, false, true, 5}, {true, true, true, 7},
    };
    for (const Case& c : cases) {
        host::setAsyncKeyDown(host::VK_LBUTTON, c.left);
        host::setAsyncKeyDown(host::VK_MBUTTON, c.middle);
        host::setAsyncKeyDown(host::VK_RBUTTON, c.right);
        // The junk start value shows that the whole word is written, even with no button down.
        uint32_t buttons = 0xDEADBEEF;
        const OMPoint p = getMouseState(&buttons);
        EXPECT_EQ(buttons, c.word);
        EXPECT_EQ(p.x(), 123);
        EXPECT_EQ(p.y(), -45);
    }
    const OMPoint p = getMouseState(nullptr);
    EXPECT_EQ(p.x(), 123);
    EXPECT_EQ(p.y(), -45);
}

TEST_F(OMUtil, ControlKey) {
    EXPECT_EQ(isControlKeyPressed(), 0);
    host::setAsyncKeyDown(host::VK_CONTROL, true);
    EXPECT_EQ(isControlKeyPressed(), 1);
    // Shift stays down while control comes up, so the last check also shows that another modifier
    // does not count as control.
    host::setAsyncKeyDown(host::VK_SHIFT, true);
    host::setAsyncKeyDown(host::VK_CONTROL, false);
    EXPECT_EQ(isControlKeyPressed(), 0);
}
