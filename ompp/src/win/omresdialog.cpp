// The resource lookup's dialogs and its exit.
#include "omresdialog.h"

#include "omdialog.h"

#include <cstdlib>

namespace {

// The engine's dialog function: both dialogs are always system dialogs.
int32_t showSystemDialog(int32_t dialogNumber) {
    return runDialog(dialogNumber);
}

OMResourceDialogHook gDialogHook = showSystemDialog;
OMMissingResourceHook gMissingHook = nullptr;

} // namespace

OMResourceDialogHook setResourceDialogHook(OMResourceDialogHook hook) {
    OMResourceDialogHook previous = gDialogHook;
    gDialogHook = hook ? hook : showSystemDialog;
    return previous;
}

int32_t runResourceDialog(int32_t dialogNumber) {
    return gDialogHook(dialogNumber);
}

OMMissingResourceHook setMissingResourceHook(OMMissingResourceHook hook) {
    OMMissingResourceHook previous = gMissingHook;
    gMissingHook = hook;
    return previous;
}

void exitForMissingResource() {
    if (gMissingHook)
        gMissingHook();
    std::exit(-1);
}
