#pragma once
// Canvases and other engine objects need an application object: one for
// the scope of a test (none is made when one exists already).
#include <memory>

#include "omapp.h"

namespace omtest {

class AppScope {
public:
    AppScope()
    {
        if (!OMApp::getApp())
            app_ = std::make_unique<OMApp>(0, OMRect(0, 0, 640, 480), 8);
    }

private:
    std::unique_ptr<OMApp> app_;
};

} // namespace omtest
