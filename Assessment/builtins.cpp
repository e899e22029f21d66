#include "Assessment/builtins.h"

#include <iterator>

#include "Assessment/productexec.h"
#include "rthread.h"

namespace {

void notYet(OMLinkArgument) {}

void exec(OMLinkArgument) { execProduct(); }

} // namespace

const Builtin kBuiltins[] = {
    {"Scene", notYet}, {"AOFile", notYet}, {"WAVFile", notYet}, {"SFXFile", notYet},
    {"VOCFile", notYet}, {"MUSFile", notYet}, {"QVGBFile", notYet}, {"TXTFile", notYet},
    {"BlackScreen", notYet}, {"copyPal", notYet}, {"exec", exec}, {"fadeToBlack", notYet},
    {"fadeFromBlack", notYet}, {"RandomNumber", notYet}, {"SetCorralTrinketNormalization", notYet},
    // The music and sound effects.
    {"DefaultVolume", notYet}, {"StartBackgroundMusic", notYet}, {"StopBackgroundMusic", notYet},
    {"PauseBackgroundMusic", notYet}, {"ResumeBackgroundMusic", notYet}, {"PlaySFX", notYet},
    {"StopSFX", notYet}, {"StopAllSFX", notYet},
};
const size_t kBuiltinCount = std::size(kBuiltins);

void registerBuiltins()
{
    for (const Builtin& builtin : kBuiltins) {
        const OMFunctionLink link(builtin.function, 0);
        RThread::registerProcedure(builtin.name, &link);
    }
}
