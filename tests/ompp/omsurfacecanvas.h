#pragma once
// A window canvas without a window, drawing into a surface the test holds,
// and minimised when the test says so.
#include "omcanvs.h"

namespace omtest {

class SurfaceCanvas : public OMWndCanvas {
public:
    SurfaceCanvas() : OMWndCanvas(nullptr) {}
    void setSurface(host::Surface* surface) { surface_ = surface; }
    void setMinimized(bool minimized) { minimized_ = minimized; }
};

} // namespace omtest
