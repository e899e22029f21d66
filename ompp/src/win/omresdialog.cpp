// The resource lookup's dialogs and its exit.
#include "omresdialog.h"

#include "host/system/eventlog.h"

#include <cstdlib>
#include <string>

namespace {

int32_t answerExit(int32_t dialogNumber) {
    host::logEvent("dialog", std::to_string(dialogNumber) + " exit");
    return kDialogAnswerExit;
}

OMResourceDialogHook gDialogHook = answerExit;

} // namespace

OMResourceDialogHook setResourceDialogHook(OMResourceDialogHook hook) {
    OMResourceDialogHook previous = gDialogHook;
    gDialogHook = hook ? hook : answerExit;
    return previous;
}

int32_t runResourceDialog(int32_t dialogNumber) {
    return gDialogHook(dialogNumber);
}

void exitForMissingResource() {
    std::exit(-1);
}
