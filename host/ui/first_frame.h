#pragma once
// Start-up measurement. With the host setting "first-frame" naming a file,
// a display back-end writes there, once, the moment it first shows a frame
// with one of the program's windows on screen (visible, not minimised: the
// frame the window back-end presents first; a headless run counts the pass
// at which that back-end would have presented it), as CLOCK_MONOTONIC time,
// "SECONDS.NANOSECONDS\n". A benchmark that started the program compares it
// with the moment it started it. Without the setting nothing is written.
#include <string>

namespace host {

class FirstFrameNote {
public:
    // Reads the setting.
    FirstFrameNote();

    // A frame is being shown: noted the first time a window is on screen.
    void frame()
    {
        if (!path_.empty())
            noteIfWindowShown();
    }

private:
    void noteIfWindowShown();

    std::string path_;
};

} // namespace host
