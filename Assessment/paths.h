#pragma once
// The pre-assessment's three paths: the CD path (QVCREATE.INI's "CDDrive"),
// the CD prefix the scripts and resources are found under, and the install
// folder the registry names. Each is read on first use and kept; an empty
// one is read again at every request.
#include <string>

// The "CDDrive" value of section Artlumen of QVCREATE.INI in the current
// folder, at most kCDPathMax characters; empty when there is none.
const std::string& cdPath();
inline constexpr size_t kCDPathMax = 512;

// While the CD is used: the CD path with a backslash added when it is not
// empty and lacks one. Empty once the CD is no longer used.
std::string cdPrefix();

// Whether scripts and resources are still looked for on the CD. It only
// ever goes off, when a script is missing there.
bool usingCD();
void stopUsingCD();

// The install folder of the product (the registry's InstalledPath of
// Artlumen, with a trailing backslash); empty when the registry has none.
const std::string& installPath();
// Empties the kept install folder, so that the next request reads it again.
void forgetInstallPath();

// Forgets every kept path and uses the CD again (tests).
void resetPaths();
