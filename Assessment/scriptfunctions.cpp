/*
 * Script built-ins that take their arguments one after another from OMScriptArgs. The file-name
 * functions store a shortened text in a shared array with one slot per kind, which keptFileName
 * reads. The random function draws a number and hands it to RThread as the result, and the last
 * one passes a number to OMTrinket.
 */
#include "Assessment/scriptfunctions.h"

#include <algorithm>
#include <limits>

#include "Creative/randombag.h"
#include "omscriptargs.h"
#include "omtrinket.h"
#include "rthread.h"

namespace {

std::string gFileNames[7];

} // namespace

const std::string& keptFileName(FileNameKind kind)
{
    return gFileNames[size_t(kind)];
}

int32_t randomNumber(int32_t low, int32_t high, const int32_t* excluded)
{
    if (low == high)
        return low;
    // The bounds may come in either order. 64 bits are needed because high - low + 1 can exceed an
    // int32_t.
    const int64_t lo = std::min(low, high);
    // More values than a draw reaches are cut to what it reaches.
    const int64_t n = std::min<int64_t>(int64_t(std::max(low, high)) - lo + 1, std::numeric_limits<int32_t>::max());
    // The excluded value becomes an offset from the smaller bound, -1 meaning none: bounds 5 and 1
    // excluding 3 give lo 1, n 5, skip 2.
    int64_t skip = excluded ? int64_t(*excluded) - lo : -1;
    if (skip < 0 || skip >= n)
        skip = -1;
    return int32_t(lo + randomExcept(int32_t(n), int32_t(skip)));
}

namespace builtin {

template <FileNameKind kind>
void keepFileName(OMLinkArgument)
{
    gFileNames[size_t(kind)] = std::string(OMScriptArgs::next()).substr(0, kFileNameLength);
}

template void keepFileName<FileNameKind::ao>(OMLinkArgument);
template void keepFileName<FileNameKind::wav>(OMLinkArgument);
template void keepFileName<FileNameKind::sfx>(OMLinkArgument);
template void keepFileName<FileNameKind::voc>(OMLinkArgument);
template void keepFileName<FileNameKind::mus>(OMLinkArgument);
template void keepFileName<FileNameKind::qvgb>(OMLinkArgument);
template void keepFileName<FileNameKind::txt>(OMLinkArgument);

void randomNumber(OMLinkArgument)
{
    // Separate statements fix the reading order, which function arguments would not. An empty
    // third argument excludes nothing, while "0" excludes 0.
    const int32_t low = OMScriptNumber(OMScriptArgs::next());
    const int32_t high = OMScriptNumber(OMScriptArgs::next());
    const char* third = OMScriptArgs::next();
    const int32_t excluded = OMScriptNumber(third);
    RThread::setResult(::randomNumber(low, high, *third ? &excluded : nullptr));
}

void setCorralTrinketNormalization(OMLinkArgument)
{
    OMTrinket::setCorralNormalization(OMScriptNumber(OMScriptArgs::next()));
}

} // namespace builtin
