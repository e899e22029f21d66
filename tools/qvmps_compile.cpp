// qvmps compile and qvmps dump: a script compiled with the engine's own
// loader and compiler, written as a compiled file or listed.
#include <cstdio>
#include <string>

#include "qvmps_commands.h"
#include "rscript.h"
#include "rscriptload.h"
#include "rvar.h"

namespace {

// Loads a script (source or compiled) from the current folder into a fresh
// variable table; prints the alerts on failure.
bool loadScript(const char* name, RLoadedScript& loaded)
{
    RVarTable::instance().reset();
    loaded = RScriptLoad::load(name, RScriptLoad::Finder{}, false);
    if (loaded.loaded())
        return true;
    for (const std::string& alert : loaded.alerts)
        std::fprintf(stderr, "%s\n", alert.c_str());
    return false;
}

} // namespace

int qvmpsCompile(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvmps compile SCRIPT OUT\n");
        return 2;
    }
    RLoadedScript loaded;
    if (!loadScript(argv[0], loaded))
        return 1;
    if (!RScriptFile::write(loaded.script, argv[1])) {
        std::fprintf(stderr, "qvmps compile: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

int qvmpsDump(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: qvmps dump FILE\n");
        return 2;
    }
    RLoadedScript loaded;
    if (!loadScript(argv[0], loaded))
        return 1;
    std::fputs(RDumpScript(loaded.script).c_str(), stdout);
    return 0;
}
