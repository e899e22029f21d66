#pragma once
// Private profile (INI) files with the semantics the programs rely on:
// sections and keys compare without regard to case, the first match wins,
// blanks around names and values are trimmed, one pair of enclosing quotes is
// stripped, lines starting with ";" are comments, values are cut to the
// caller's buffer less one, and writing keeps every other line as it was.
// File names are Windows paths; a bare name lives in the Windows folder
// (host setting), as the system's profile functions put it.
#include <cstdint>
#include <string>

namespace host {

// As GetPrivateProfileString: copies the value (or the default) into out,
// cut to size - 1 characters, and returns the number of characters copied.
uint32_t getPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* out, uint32_t size, const char* file);
int getPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// As WritePrivateProfileString: a null value deletes the key, a null key the
// whole section. Returns false when the file cannot be written.
bool writePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// The user profile ("win.ini" in the Windows folder).
uint32_t getProfileString(const char* section, const char* key, const char* defaultValue,
                          char* out, uint32_t size);
bool writeProfileString(const char* section, const char* key, const char* value);

// The host path of a profile file name as the functions above resolve it.
std::string profilePath(const char* file);

} // namespace host
