/*
 * Writes the monotonic time of the first frame with a visible, unminimised top-level window to the
 * file the setting names.
 */
#include "host/ui/first_frame.h"

#include <time.h>

#include <cstdio>

#include "host/system/settings.h"
#include "host/ui/window.h"

namespace host {

FirstFrameNote::FirstFrameNote() : path_(settings().get("first-frame", "")) {}

void FirstFrameNote::noteIfWindowShown()
{
    bool onScreen = false;
    for (HWND w = getTopWindow(nullptr); w && !onScreen; w = getNextWindow(w))
        onScreen = isWindowVisible(w) && !isIconic(w);
    if (!onScreen)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (std::FILE* f = std::fopen(path_.c_str(), "w")) {
        std::fprintf(f, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        std::fclose(f);
    }
    // frame() tests the path, so clearing it ends the watch, even when the file could not be
    // opened.
    path_.clear();
}

} // namespace host
