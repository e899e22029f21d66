#pragma once
// Tells a display back-end whether the screen may look different since it
// last composed it: a surface drawn into or resized, a palette realised, a
// window moved, shown, hidden, minimised, restacked, retitled, activated or
// destroyed, or the screen's format changed. A program at rest changes none
// of these, so its passes compose and convert nothing.
#include <cstdint>

namespace host {

class ScreenWatch {
public:
    // True the first time and whenever something shown may have changed
    // since the last call.
    bool changed();
    // The next call answers true (the back-end lost what it showed).
    void forget() { first_ = true; }

private:
    bool first_ = true;
    uint64_t surfaceChanges_ = 0;
    uint64_t layout_ = 0;
};

} // namespace host
