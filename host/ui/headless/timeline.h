#pragma once
// The input timeline of a headless run: a text file, one step per line,
// "WHEN ACTION ARGUMENTS". Blank lines and lines starting with "#" are
// skipped. Steps run in file order, each once it is due and the one before
// it has run.
//
// WHEN:   at MS        the clock reads MS or more
//         after MS     MS milliseconds after the step before it ran
//         pass N       the N-th pass of the program's loop (message poll)
// ACTION: move X Y                    the pointer to screen point (X, Y)
//         press [BUTTON] [X Y]        a button goes down (left, right, middle;
//         release [BUTTON] [X Y]      left when not given), at (X, Y) if given
//         click [BUTTON] [X Y]        down and up
//         doubleclick [BUTTON] [X Y]  down, up, down, up
//         key KEYS [N]                the keys go down (the last one N times,
//                                     repeating) and up again: "F1", "a",
//                                     "Ctrl+F4", "Shift+Tab"
//         keydown KEYS / keyup KEYS   only down, only up
//         text "TEXT"                 types the text (UTF-8, code page 1252
//                                     characters; \" \\ \n \t escapes) as
//                                     written, Caps Lock or not;
//                                     characters without a key come as
//                                     VK_PACKET presses
//         activate / deactivate       the program comes to the front / goes
//                                     to the background
//         minimize                    the user minimises the window
//         close                       the user closes the window
//         shutdown                    the system asks to shut down
//         capture [NAME]              the screen to NAME.png in capture-dir
//         menu N                      the user chooses the menu bar's item
//                                     with command number N (decimal, or
//                                     hexadecimal after "0x")
//         sysmenu N                   the same in the system menu
//         signal NAME                 the process sends itself SIGTERM,
//                                     SIGHUP or SIGINT (NAME: TERM, HUP,
//                                     INT), taken by its own handlers as
//                                     one from outside
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/input.h"
#include "host/ui/menu.h"

namespace host {

struct TimelineStep {
    enum class When { At, After, Pass };
    enum class Action {
        Move, Press, Release, Click, DoubleClick, Key, KeyDown, KeyUp, Text,
        Activate, Deactivate, Minimize, Close, Shutdown, Capture, Menu, SystemMenu, Signal,
    };

    When when = When::At;
    uint64_t value = 0;
    Action action = Action::Move;
    bool hasPoint = false;
    int32_t x = 0;
    int32_t y = 0;
    MouseButton button = MouseButton::Left;
    // Modifiers first, the key last.
    std::vector<int> keys;
    int repeat = 1;
    // The menu item's command number.
    uint32_t command = 0;
    // The signal's number (SIGTERM, SIGHUP, SIGINT).
    int signal = 0;
    // Text in code page 1252, or the capture's name.
    std::string text;
    // The line as written, for the event log.
    std::string source;
};

// The steps of a timeline text; nothing (and the line and reason in error)
// when a line cannot be read.
std::optional<std::vector<TimelineStep>> parseTimeline(std::string_view text, std::string& error);

// Runs one step's input now (all but the capture, which the display makes).
void runTimelineInput(const TimelineStep& step);

} // namespace host
