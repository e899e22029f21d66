#pragma once
// The program profile: the creative program, the pre-assessment and the
// reporter run on one engine whose behaviour differs in a few places between
// them. The profile is fixed once at program start, before any module
// starts: each program declares it next to its entry function,
//     void (*const OMProgramEntry)() = studioMain;
//     const OMProgramProfileChoice OMProgramProfileOfProgram(OMProgramProfile::creative);
// Tests and tools may choose it before they make any engine object.
#include <cstdint>
#include <string>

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
// silence: in the reporter profile a warning is OMDebug's warning box and
// the program goes on, a fatal stop is OMDebug's fatal box and the program
// ends with exit code -1 (omdebug.h). Each names the failed expression, when
// given, and the caller's file and line, and also goes to stderr as
// OMDebugError and OMDebugFatal write it. In the other profiles both do
// nothing; the caller goes on as the operation prescribes.
// The defaults name the caller's file and line.
void OMReporterWarning(const char* text, const char* expression = nullptr, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE());
void OMReporterFatal(const char* text, const char* expression = nullptr, const char* file = __builtin_FILE(),
                     int line = __builtin_LINE());
// The file a report names: the caller's source file with its folder.
std::string OMReportFileName(const char* path);
