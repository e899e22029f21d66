#pragma once
// The Windows folder and its system folder as the programs ask for them
// (GetWindowsDirectory, GetSystemDirectory): the "windows" host setting's
// folder and its SYSTEM folder, as Windows paths under a mapped drive.
// Files the programs test for there (a library such as WING32.DLL) are put
// there by whoever sets the machine up.
#include <string>

namespace host {

// Without a trailing backslash; empty when no mapped drive holds the folder.
// The Windows folder is made (with its parents) when it is missing, as a
// Windows system always has one; its SYSTEM folder is not.
std::string getWindowsDirectory();
std::string getSystemDirectory();

} // namespace host
