#pragma once
// Program-wide paths of the creative program.
#include <cstddef>
#include <string>

// The CD data path is kept in a buffer of this many bytes.
inline constexpr size_t kCDPathSize = 100;

// The CD data path: the "CDDrive" value of section "Artlumen" of QVCREATE.INI
// in the current folder (empty when the key or the file is missing) followed
// by "data\". Worked out on the first call and kept; later calls return the
// same text. Never fails.
const char* getCDPath();

// Works the CD data path out into out (what getCDPath keeps on its first
// call). The "CDDrive" value is cut so that it and "data\" fit the buffer; a
// current folder longer than 100 characters gives no INI file.
void readCDPath(char (&out)[kCDPathSize]);

// Install folders are kept in texts of this many bytes (the terminating zero
// included), as the registry value is read.
inline constexpr size_t kInstalledPathSize = 256;

// The install folder of the product `title`: the default value of the
// registry key HKEY_LOCAL_MACHINE\SOFTWARE\Quillmoor\<title>\InstalledPath,
// ending in a backslash. Empty when the key or value is missing, or when the
// folder and its backslash do not fit kInstalledPathSize.
void readInstalledPath(std::string& path, const char* title);
