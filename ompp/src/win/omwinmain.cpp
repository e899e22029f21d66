// The program's start: the single-instance test, the product strings, the
// module list's start and clean-up around the program's entry.
#include "omwinmain.h"

#include <cstdlib>
#include <cstring>

#include "host/system/ending.h"
#include "host/system/instance.h"
#include "host/system/program_resources.h"
#include "host/system/settings.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "ommodule.h"

namespace {

// The program globals that WinMain keeps.
struct ProgramGlobals {
    host::Instance* instance = nullptr;
    std::string commandLine;
    std::string className;
    bool initialized = false;
};

ProgramGlobals gProgram;

// A version value ends at its first zero, as the text it stands for.
bool queryText(host::Instance* instance, const char* query, std::string& value)
{
    if (!host::queryVersionString(instance, query, value))
        return false;
    value.resize(std::strlen(value.c_str()));
    return true;
}

void runModules(bool start)
{
    OMList<OMModule>* list = OMModuleList();
    if (!list)
        return;
    for (OMListIterator<OMModule> it(*list); it.item(); it.next()) {
        OMModuleFunction function = start ? it.item()->start() : it.item()->cleanup();
        if (function)
            function();
    }
}

} // namespace

void getProductStrings(host::Instance* instance, std::string& name, std::string& version)
{
    std::string productName;
    std::string productVersion;
    if (instance && queryText(instance, "\\StringFileInfo\\040904E4\\ProductName", productName) &&
        queryText(instance, "\\StringFileInfo\\040904E4\\ProductVersion", productVersion)) {
        name = std::move(productName);
        version = std::move(productVersion);
        return;
    }
    name.clear();
    version.clear();
}

int activatePreviousInstance(host::Instance* instance)
{
    std::string name;
    std::string version;
    getProductStrings(instance, name, version);
    gProgram.className = "QMX: " + name + " " + version;
    if (!host::classWindowExists(gProgram.className))
        return 0;
    // A copy that ended in between cannot be brought forward: run instead.
    return host::bringClassWindowToFront(gProgram.className) ? 1 : 0;
}

const std::string& OMGetWindowClassName()
{
    return gProgram.className;
}

host::Instance* OMApp::getInstanceHandle()
{
    return gProgram.instance;
}

bool OMApp::isInitialized()
{
    return gProgram.initialized;
}

int WinMain(host::Instance* instance, host::Instance* previous, const char* commandLine, int showCommand)
{
    gProgram.commandLine = commandLine ? commandLine : "";
    gProgram.instance = instance;
    gProgram.className.clear();

    if (activatePreviousInstance(instance)) {
        gProgram.className.clear();
        return 0;
    }
    gProgram.initialized = true;

    runModules(true);
    if (OMProgramEntry)
        OMProgramEntry();
    // Clean-up runs in the same order as start-up.
    runModules(false);

    delete OMModuleList();
    OMModuleList() = nullptr;
    gProgram.className.clear();
    // An end asked for from outside (a signal, the time limit), or a fatal
    // error, gives its exit code once everything is cleaned up.
    if (host::endingUnderway())
        std::exit(host::endingExitCode());
    if (OMApp::exitPending())
        std::exit(OMApp::pendingExitCode());
    return 0;
}

int OMRunProgram(int argc, char** argv)
{
    const std::string commandLine = host::startProcess(argc, argv);
    host::Instance instance = host::loadProgramInstance();
    return WinMain(&instance, nullptr, commandLine.c_str(), host::SW_SHOWNORMAL);
}
