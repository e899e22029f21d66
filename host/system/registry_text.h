#pragma once
// The registry file: the keys and values the programs read, in the text form
// of the Windows registry editor's export ("REGEDIT4"):
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Quillmoor\Artlumen\InstalledPath]
//   @="C:\\Quillmoor\\Artlumen\\"
//   "Name"="value"
//
// A "[...]" line names a key by its full path under a root key
// (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS);
// the lines after it set its default (@) and named values, all of them
// strings. In quoted texts "\\" stands for "\" and "\"" for a quote; a single
// "\" before any other character stays as it is. Names compare without
// regard to case; a value set twice keeps the last. A value line whose
// value is "-" (@=- for the default value) deletes the value, also one the
// store gives without the file (registry.h). Blank lines, ";" comments, the
// header line and lines of any other form (other value types, key
// deletions) are passed over.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The root keys in the order of their handle numbers (registry.h).
inline constexpr std::array<std::string_view, 4> kRegistryRootNames = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

struct RegistryValue {
    std::string name;  // "" for the default value
    std::string text;
    bool deleted = false;  // "-": the value is removed
};

struct RegistryKeyText {
    std::vector<std::string> path;  // root key name first
    std::vector<RegistryValue> values;
};

// Every key section of the text, in file order; a section under no known
// root key is left out.
std::vector<RegistryKeyText> parseRegistryText(std::string_view text);

} // namespace host
