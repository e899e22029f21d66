#pragma once
// The running program's file name ("QV", "QVPW32" ...), for the settings one
// program of a chain passes on to the next: "%p" in "timeline" and
// "capture-dir" stands for it, so one inherited setting gives each program
// its own file and folder.
#include <string>
#include <string_view>

namespace host {

// The file name of the running executable; empty when it cannot be told.
std::string runningProgramName();
// Whether a setting's value holds "%p".
bool hasProgramName(std::string_view value);
// The value with every "%p" replaced by the running program's name.
std::string withProgramName(std::string_view value);

} // namespace host
