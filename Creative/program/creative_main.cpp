// Creative: the creative program. The host starts it (settings, clock,
// drives, event log), then WinMain runs studioMain once.
#include <string>

#include "Creative/exitlaunch.h"
#include "Creative/studiomain.h"
#include "host/system/program_resources.h"
#include "host/system/settings.h"
#include "host/ui/window.h"
#include "omprofile.h"
#include "omwinmain.h"

void (*const OMProgramEntry)() = studioMain;
const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::creative);

int main(int argc, char** argv)
{
    const std::string commandLine = host::startProcess(argc, argv);
    // The at-exit chain's CD dialog reads it after main has returned.
    static host::Instance instance = host::loadProgramInstance();
    const int code = WinMain(&instance, nullptr, commandLine.c_str(), host::SW_SHOWNORMAL);
    // The product chosen in the clubhouse starts before the exit, so that
    // its CD dialog's answer, or an end that comes while it asks, gives the
    // exit code.
    return launchBeforeExit(code);
}
