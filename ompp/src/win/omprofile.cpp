/*
 * Keeps one program-wide profile and lets it decide whether reports get through: warnings and
 * fatal errors reach OMDebug only while the profile is reporter, and otherwise return without a
 * trace. The profile starts as creative and stays so until it is set. Its names and its values are
 * converted both ways through a single table, by position.
 */
#include "omprofile.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "omdebug.h"

namespace {

// Constant-initialised, so static initialisers of any file may choose it.
OMProgramProfile programProfile = OMProgramProfile::creative;

// The order must follow the numeric values of OMProgramProfile, because a value is used as an
// index here and an index is cast back to a value.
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
    // A negative value becomes a huge index here, so it fails the range test and gives an empty
    // name like any other unknown value.
    const size_t index = size_t(profile);
    return index < std::size(kProfileNames) ? kProfileNames[index] : "";
}

// The match is exact, including case; without one, the caller's profile keeps its old value.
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

std::string OMReportFileName(const char* path)
{
    // The last two parts of the path ("src/omtmenu.cpp"), as the build's
    // own folders say nothing to the reader.
    const std::string p = path ? path : "";
    const size_t last = p.find_last_of("/\\");
    // A separator at position 0 has nothing before it, and last - 1 would wrap round and search
    // the whole path again.
    if (last == std::string::npos || last == 0)
        return p;
    const size_t before = p.find_last_of("/\\", last - 1);
    return before == std::string::npos ? p : p.substr(before + 1);
}

void OMReporterWarning(const char* text, const char* expression, const char* file, int line)
{
    if (programProfile != OMProgramProfile::reporter)
        return;
    OMDebugError(text);
    OMDebug::warning(expression, text, OMReportFileName(file).c_str(), int32_t(line));
}

void OMReporterFatal(const char* text, const char* expression, const char* file, int line)
{
    if (programProfile != OMProgramProfile::reporter)
        return;
    std::fprintf(stderr, "OMDebug Fatal Error! %s\n", text ? text : "");
    // Flushed first, so the message is out even if the call below does not return.
    std::fflush(stderr);
    OMDebug::fatal(expression, text, OMReportFileName(file).c_str(), int32_t(line));
}
