#pragma once
// The registry as the programs read it: keys under the root keys with their
// default and named string values, read from the registry file (host setting
// "registry", default registry.reg in the Windows folder; its form is in
// registry_text.h). The store is read-only: a key opens whatever access the
// caller asks for, and nothing writes to it.
//
// Some values need no file; the file's own values win over them, and its
// deletion line (@=-) removes them:
//   HKEY_LOCAL_MACHINE\SOFTWARE\Quillmoor\Artlumen\InstalledPath and
//   HKEY_LOCAL_MACHINE\SOFTWARE\Quillmoor\Dewhollow\InstalledPath: the
//     default value is the Windows form of the "install" setting, so the
//     install folder has one source;
//   HKEY_LOCAL_MACHINE\SOFTWARE\Classes\http\shell\open\command: the
//     default value is xdg-open "%1" (the user's own browser).
// The other products' keys and every MainExe exist only when the file sets
// them.
//
// An open key holds the values the file had when it was opened.
#include "host/system/win_errors.h"

#include <cstdint>
#include <string>

namespace host {

struct RegistryKey;
using HKEY = RegistryKey*;

// The root keys, as the system numbers them.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002});
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t{0x80000003});

inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;
inline constexpr uint32_t REG_SZ = 1;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;

// As RegOpenKeyEx: opens subKey ("A\B", any case; null or "" opens key
// itself again) below an open or root key. ERROR_FILE_NOT_FOUND when the key
// does not exist.
long regOpenKeyEx(HKEY key, const char* subKey, uint32_t options, uint32_t access, HKEY* result);
// As RegQueryValueEx: the value of that name (null or "" for the default
// value) as REG_SZ text with its terminating zero. With data null only the
// size is given; with too small a size ERROR_MORE_DATA and the size needed;
// data without a size is ERROR_INVALID_PARAMETER.
long regQueryValueEx(HKEY key, const char* valueName, uint32_t* reserved, uint32_t* type, uint8_t* data,
                     uint32_t* dataSize);
long regCloseKey(HKEY key);

// The host path of the registry file.
std::string registryFilePath();

} // namespace host
