#pragma once
// The program profile: the creative program, the pre-assessment and the
// reporter run on one engine whose behaviour differs in a few places between
// them. The profile is fixed once at program start, before any module
// starts: each program declares it next to its entry function,
//     void (*const OMProgramEntry)() = studioMain;
//     const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::creative);
// Tests and tools may choose it before they make any engine object.
#include <cstdint>

enum class OMProgramProfile : uint8_t {
    creative,
    assessment,
    reporter,
};

// The creative program's profile until a program chooses.
OMProgramProfile OMGetProgramProfile();
void OMSetProgramProfile(OMProgramProfile profile);

// Chooses the profile from a static initialiser.
struct OMProgramProfileChoice {
    explicit OMProgramProfileChoice(OMProgramProfile profile) { OMSetProgramProfile(profile); }
};

// "creative", "assessment", "reporter".
const char* OMProgramProfileName(OMProgramProfile profile);
// The profile of one of those names; false for any other text.
bool OMProgramProfileFromName(const char* name, OMProgramProfile& profile);

// The reporter's engine reports misuse that the other programs pass over in
// silence: in the reporter profile a warning goes to OMDebugError and the
// program goes on, a fatal stop goes to OMDebugFatal. In the other profiles
// both do nothing; the caller goes on as the operation prescribes.
void OMReporterWarning(const char* text);
void OMReporterFatal(const char* text);
