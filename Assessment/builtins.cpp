/*
 * Ties the names scripts use to the C++ functions that serve them, through one constant table. At
 * start-up registerBuiltins walks the table from top to bottom and hands each name and function to
 * RThread. The functions live in other modules except exec, which takes the next script argument
 * and runs it as a product.
 */
#include "Assessment/builtins.h"

#include <iterator>

#include "Assessment/backgroundmusic.h"
#include "Assessment/productexec.h"
#include "Assessment/scriptfunctions.h"
#include "Assessment/soundeffects.h"
#include "Assessment/stageeffects.h"
#include "omscriptargs.h"
#include "rthread.h"

namespace {

// The link argument goes unused: the product's text comes from the shared OMScriptArgs list, and
// reading it moves that list on by one.
void exec(OMLinkArgument) { execProduct(OMScriptArgs::next()); }

} // namespace

const Builtin kBuiltins[] = {
    {"Scene", builtin::scene},
    {"AOFile", builtin::keepFileName<FileNameKind::ao>},
    {"WAVFile", builtin::keepFileName<FileNameKind::wav>},
    {"SFXFile", builtin::keepFileName<FileNameKind::sfx>},
    {"VOCFile", builtin::keepFileName<FileNameKind::voc>},
    {"MUSFile", builtin::keepFileName<FileNameKind::mus>},
    {"QVGBFile", builtin::keepFileName<FileNameKind::qvgb>},
    {"TXTFile", builtin::keepFileName<FileNameKind::txt>},
    {"BlackScreen", builtin::blackScreen},
    {"copyPal", builtin::copyPal},
    {"exec", exec},
    {"fadeToBlack", builtin::fadeToBlack},
    {"fadeFromBlack", builtin::fadeFromBlack},
    {"RandomNumber", builtin::randomNumber},
    {"SetCorralTrinketNormalization", builtin::setCorralTrinketNormalization},
    // The music and sound effects.
    {"DefaultVolume", builtin::defaultVolume},
    {"StartBackgroundMusic", builtin::startBackgroundMusic},
    {"StopBackgroundMusic", builtin::stopBackgroundMusic},
    {"PauseBackgroundMusic", builtin::pauseBackgroundMusic},
    {"ResumeBackgroundMusic", builtin::resumeBackgroundMusic},
    {"PlaySFX", builtin::playSFX},
    {"StopSFX", builtin::stopSFX},
    {"StopAllSFX", builtin::stopAllSFX},
};
// Taken here because std::size needs the array's bound, which the header's declaration leaves
// open; a new row is counted without further edits.
const size_t kBuiltinCount = std::size(kBuiltins);

void registerBuiltins()
{
    for (const Builtin& builtin : kBuiltins) {
        const OMFunctionLink link(builtin.function, 0);
        RThread::registerProcedure(builtin.name, &link);
    }
}
