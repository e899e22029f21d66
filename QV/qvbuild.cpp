// The launcher's builds of the older library and of the preschool
// program's shared modules, and the library's hooks it has no use for.
#include "players.h"
#include "qvres.h"

#include "progbuild.h"
#include "qmxhooks.h"

namespace {

int16_t unloadByHandle(HGLOBAL handle)
{
    return resUnload(xLockResource(handle));
}

} // namespace

const SHELLBUILD& ShellBuild()
{
    static const SHELLBUILD build = LauncherShell(OpenDLLs, CloseDLLs, resLoad, unloadByHandle, resHolds);
    return build;
}

const PROGRAMBUILD& ProgramBuild()
{
    static const PROGRAMBUILD build = LauncherProgram(DisposeGame);
    return build;
}

// The launcher keeps no player record: the sound switch lasts for the run.
USER_INFO* gUser = nullptr;

void MarkPlayerRec()
{
}
