// The launcher's builds of the older library and of the preschool
// program's shared modules, and the library's hooks it has no use for.
#include "players.h"
#include "qvres.h"
#include "qvsound.h"

#include "popup.h"
#include "progbuild.h"
#include "qmxhooks.h"

namespace {

int16_t unloadByHandle(HGLOBAL handle)
{
    return resUnload(xLockResource(handle));
}

// The sound player starts with the data files and stops before they close:
// its sound streams from them.
void openDataFiles()
{
    OpenDLLs();
    qvSndInit();
}

void closeDataFiles()
{
    qvSndTerm();
    CloseDLLs();
}

} // namespace

const SHELLBUILD& ShellBuild()
{
    static const SHELLBUILD build = LauncherShell(openDataFiles, closeDataFiles, resLoad, unloadByHandle, resHolds, &kLauncherSoundPlayer);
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

// The launcher has no progress overlay for the quit overlay to draw again.
void RestorePop()
{
}
