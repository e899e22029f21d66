#include "omprofile.h"

#include <cstring>
#include <iterator>

#include "omdebug.h"

namespace {

// Constant-initialised, so static initialisers of any file may choose it.
OMProgramProfile programProfile = OMProgramProfile::creative;

const char* const kProfileNames[] = {"creative", "assessment", "reporter"};

} // namespace

OMProgramProfile OMGetProgramProfile()
{
    return programProfile;
}

void OMSetProgramProfile(OMProgramProfile profile)
{
    programProfile = profile;
}

const char* OMProgramProfileName(OMProgramProfile profile)
{
    const size_t index = size_t(profile);
    return index < std::size(kProfileNames) ? kProfileNames[index] : "";
}

bool OMProgramProfileFromName(const char* name, OMProgramProfile& profile)
{
    if (!name)
        return false;
    for (size_t i = 0; i < std::size(kProfileNames); ++i) {
        if (std::strcmp(name, kProfileNames[i]) == 0) {
            profile = OMProgramProfile(i);
            return true;
        }
    }
    return false;
}

void OMReporterWarning(const char* text)
{
    if (programProfile == OMProgramProfile::reporter)
        OMDebugError(text);
}

void OMReporterFatal(const char* text)
{
    if (programProfile == OMProgramProfile::reporter)
        OMDebugFatal(text);
}
