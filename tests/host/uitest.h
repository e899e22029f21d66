/*
 * Constructing a HeadlessWorld replaces the process-wide window, input, cursor, palette, clock and
 * display state, and destroying it resets the same again. The timeline text goes through steps()
 * into the options of the new display. As the state is shared, two worlds must not overlap: the
 * end of one would take the clock and display from the other.
 */
#pragma once
// A fresh window system for each test: no windows or classes, an empty
// queue, nothing pressed, the virtual clock at 0 and the headless display
// with the given timeline.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/system/input_state.h"
#include "host/ui/cursor.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"
#include "host/ui/input.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"

namespace uitest {

inline std::vector<host::TimelineStep> steps(const std::string& text)
{
    std::string error;
    auto parsed = host::parseTimeline(text, error);
    // A bad timeline fails the test with the parser's message but does not stop it; the world then
    // runs with no steps.
    EXPECT_TRUE(parsed) << error;
    return parsed ? *parsed : std::vector<host::TimelineStep>();
}

class HeadlessWorld {
public:
    explicit HeadlessWorld(const std::string& timeline = "", const std::string& captureDir = "")
    {
        host::resetWindows();
        host::resetInput();
        host::resetCursors();
        host::resetSystemPalette();
        host::useClock(std::make_unique<host::VirtualClock>());
        host::HeadlessOptions options;
        options.steps = steps(timeline);
        options.captureDir = captureDir;
        auto d = std::make_unique<host::HeadlessDisplay>(std::move(options));
        // Taken before the move, which leaves d empty. The pointer does not own the display.
        display_ = d.get();
        host::useDisplay(std::move(d));
    }
    ~HeadlessWorld()
    {
        host::resetWindows();
        host::resetInput();
        host::resetCursors();
        host::resetSystemPalette();
        host::useDisplay(nullptr);
        host::useClock(nullptr);
    }
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    host::HeadlessDisplay& display() { return *display_; }

private:
    host::HeadlessDisplay* display_;
};

} // namespace uitest
