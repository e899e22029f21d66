// The dialog manager's control classes.
#include "host/ui/dialog_controls.h"

#include "host/ui/dialog.h"
#include "host/ui/dialog_paint.h"
#include "host/ui/window.h"

namespace host {

// Each class is looked up by name first, so repeated calls leave a registered class as it is.
void registerDialogControlClasses()
{
    if (!isClassRegistered(kButtonClassName)) {
        WindowClass button;
        button.name = kButtonClassName;
        button.procedure = &dialogButtonProc;
        // The extra words hold what dialogButtonProc keeps for each window, its state and the
        // Space press.
        button.extraWords = kControlWords;
        registerClass(button);
    }
    if (!isClassRegistered(kStaticClassName)) {
        WindowClass label;
        label.name = kStaticClassName;
        label.procedure = &dialogStaticProc;
        label.extraWords = kControlWords;
        registerClass(label);
    }
}

} // namespace host
