// The reporter's script procedures.
#include <cstdio>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "host/system/command_line.h"
#include "host/system/paths.h"
#include "omalert.h"
#include "omcanvs.h"
#include "omcomponent.h"
#include "omlink.h"
#include "omprint.h"
#include "omscriptargs.h"
#include "omscrptb.h"
#include "omtworld.h"
#include "rthread.h"
#include "rvar.h"
#include "ttlmain.h"
#include "ttlprocs.h"
#include "ttlscene.h"

namespace {

// Supplies the procedures a script calls by name and registers them in two groups at different
// points of the start-up. The handlers take their arguments from OMScriptArgs and not from the
// link. Scene and Print work on the palette and the stage, myNameIs hands a result back to the
// script, and Use and Release load and free component libraries. Release finds a library through
// the classes registered from it and keeps it while one of its objects lives.
constexpr uint32_t kAlertFlags = 0x3000;
constexpr const char* kLibraryEnding = ".lrn";

// The procedure's arguments; a call without any gives none.
std::vector<std::string> arguments()
{
    std::vector<std::string> args;
    const int32_t count = OMScriptArgs::count();
    for (int32_t i = 0; i < count; ++i)
        args.emplace_back(OMScriptArgs::next());
    return args;
}

void sceneProcedure(OMLinkArgument)
{
    const int32_t number = OMScriptNumber(OMScriptArgs::next());
    // The number is cut to 16 bits before the test: 65536 becomes 0 and clears the first scene,
    // while 65537 sets up the palette for 1.
    if (int16_t(number) != 0)
        setUpScenePalette(int16_t(number));
    else
        clearFirstScene();
}

void printProcedure(OMLinkArgument)
{
    // Taken before the stage is tested, so the argument is used up even when there is no stage or
    // canvas and nothing is printed.
    const std::string document = OMScriptArgs::next();
    if (reporterStage && reporterStage->getOffscreenCanvas())
        OMPrint::print(reporterStage->getOffscreenCanvas(), document.c_str());
}

void myNameIsProcedure(OMLinkArgument)
{
    RThread::setResult(programBaseName(host::getCommandLine()).c_str());
}

void useProcedure(OMLinkArgument)
{
    const std::vector<std::string> names = arguments();
    if (names.empty())
        OMComponentRegistration::loadModule(nullptr);
    for (const std::string& name : names)
        OMComponentRegistration::loadModule(name.c_str());
}

// The library file an argument names ("Probe.lrn" for "Probe" and "Probe.lrn").
std::string libraryFile(const std::string& name)
{
    const std::string ending = kLibraryEnding;
    // The name must be longer than the ending, which keeps the start of the substr from wrapping
    // below zero; a bare ".lrn" therefore becomes ".lrn.lrn". Letter case is ignored, so
    // "Probe.LRN" is returned unchanged.
    if (name.size() > ending.size() && host::equalsNoCase(name.substr(name.size() - ending.size()), ending))
        return name;
    return name + ending;
}

// The class names of loaded libraries' records, with each record's library.
std::vector<std::pair<std::string, std::string>> loadedClasses()
{
    std::vector<std::pair<std::string, std::string>> classes;
    for (const std::string& className : OMComponentRegistration::classNames()) {
        const OMComponentRegistration* record = OMComponentRegistration::lookup(className.c_str());
        // A record without both a module and a library name gives release nothing to match or
        // free, so it is left out.
        if (record && record->getModule() && record->getLibraryName())
            classes.emplace_back(className, record->getLibraryName());
    }
    return classes;
}

// Keeps the library while a live object of one of its classes exists,
// saying so; otherwise frees it.
void release(const std::string& library)
{
    // The live objects are searched before anything is freed, and the first one owned by the
    // library ends the call with the library still loaded.
    for (OMListIterator<OMScriptableObject> it(OMScriptableObject::getLiveObjects()); it.item(); it.next()) {
        OMScriptableObject* object = it.item();
        const char* owner = object->getLibraryName();
        if (!owner || !host::equalsNoCase(owner, library))
            continue;
        // Its name in the scripts: its event records' name, else the
        // variable holding it, else its class.
        const char* name = RThread::trinketName(object);
        if (!name)
            name = RVarTable::instance().nameOfTrinket(object);
        if (!name)
            name = object->getClassName() ? object->getClassName() : "";
        // The format cuts both names to 200 characters, so with the fixed words the message fits
        // in 512 bytes.
        char text[512];
        std::snprintf(text, sizeof text,
                      "Seems like %.200s is still holding an %.200s.\nWhy would you try to release its DLL now?", name,
                      owner);
        alertBox(text, kAlertFlags, nullptr);
        return;
    }
    for (const auto& [className, owner] : loadedClasses()) {
        if (host::equalsNoCase(owner, library)) {
            // One class is enough to name the library to unload. The list was made before this
            // call, so going on could meet classes of a library already freed.
            OMComponentRegistration::unload(className.c_str());
            return;
        }
    }
}

void releaseProcedure(OMLinkArgument)
{
    std::vector<std::string> libraries;
    for (const std::string& name : arguments())
        libraries.push_back(libraryFile(name));
    if (libraries.empty()) {
        // Every loaded library, each with the same check: freeing one whose
        // objects live would leave them without their code.
        std::set<std::string> seen;
        // A library with several classes appears once for each of them. The set lets only the
        // first through, so a library still in use brings one alert and not one per class.
        for (const auto& [className, owner] : loadedClasses())
            if (seen.insert(owner).second)
                libraries.push_back(owner);
    }
    for (const std::string& library : libraries)
        release(library);
}

void registerProcedure(const char* name, OMLinkFunction function)
{
    const OMFunctionLink link(function, 0);
    RThread::registerProcedure(name, &link);
}

} // namespace

void registerStageProcedures()
{
    registerProcedure("Scene", &sceneProcedure);
    registerProcedure("Print", &printProcedure);
    registerProcedure("myNameIs", &myNameIsProcedure);
}

void registerLibraryProcedures()
{
    registerProcedure("Use", &useProcedure);
    registerProcedure("Release", &releaseProcedure);
}

std::string programBaseName(std::string_view commandLine)
{
    // Cuts the line in three steps: the quoted part if it starts with a quote, then what follows
    // the last backslash, then what precedes the first dot. "C:\Apps\tally.exe" in quotes,
    // followed by switches, gives tally, and my.tool.exe gives my. When the closing quote or the
    // dot is absent, find gives npos and substr keeps the rest whole.
    std::string_view item = commandLine;
    if (!item.empty() && item.front() == '"') {
        item.remove_prefix(1);
        item = item.substr(0, item.find('"'));
    }
    const size_t slash = item.find_last_of('\\');
    if (slash != std::string_view::npos)
        item.remove_prefix(slash + 1);
    return std::string(item.substr(0, item.find('.')));
}
