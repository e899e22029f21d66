// The preschool program's builds of the older library and of its shared
// modules.
#include "playerrec.h"

#include "progbuild.h"
#include "qmxhooks.h"

const SHELLBUILD& ShellBuild()
{
    return kPreschoolShell;
}

const PROGRAMBUILD& ProgramBuild()
{
    static const PROGRAMBUILD build = PreschoolProgram(UpdatePlayerRec, DisposeGame);
    return build;
}
