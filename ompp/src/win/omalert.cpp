// Alert boxes: a message box over the program, its answer as the engine
// reads it.
#include "omalert.h"

#include "host/ui/dialog_message_box.h"
#include "omapp.h"

int32_t alertBox(const char* text, uint32_t flags, const char* caption)
{
    OMApp* app = OMApp::getApp();
    return host::messageBox(app ? app->getFrame() : nullptr, text, caption ? caption : "Alert", flags);
}

const char* programAlertCaption()
{
    const OMApp* app = OMApp::getApp();
    return app && !app->getProductName().empty() ? app->getProductName().c_str() : nullptr;
}
