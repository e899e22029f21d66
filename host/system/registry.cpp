/*
 * Answers registry opens and queries from a text file merged with a few built-in defaults. An open
 * joins the parent's path and the subkey, and lookUp parses the file afresh and builds a
 * RegistryKey, which the caller owns until regCloseKey. Root keys are fixed numbers cast to
 * pointers and must never be dereferenced, so handles are tested with rootName first. Nothing is
 * cached: a query on a root key reads the file again, while one on an opened key uses the values
 * it already holds.
 */
#include "host/system/registry.h"

#include "host/system/paths.h"
#include "host/system/registry_text.h"
#include "host/system/settings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

// What a handle other than a root key points to. The full path is kept so that a later open
// relative to this key can extend it.
struct RegistryKey {
    std::vector<std::string> path;  // root key name first
    std::vector<RegistryValue> values;
};

namespace {

std::optional<std::string_view> rootName(HKEY key)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(key);
    // The distance from 0x80000000 is the index, so HKEY_LOCAL_MACHINE (0x80000002) takes entry 2;
    // the order of the names must follow the root key numbers.
    if (value >= 0x80000000 && value < 0x80000000 + kRegistryRootNames.size())
        return kRegistryRootNames[value - 0x80000000];
    return std::nullopt;
}

// Whether path begins with the components of prefix, compared without case.
template <class A, class B>
bool startsWith(const A& path, const B& prefix)
{
    // Keeps path[i] in range below. Equal paths also count as a match.
    if (path.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (!equalsNoCase(path[i], prefix[i]))
            return false;
    }
    return true;
}

void appendComponents(std::vector<std::string>& path, std::string_view subKey)
{
    std::size_t i = 0;
    while (i < subKey.size()) {
        std::size_t end = subKey.find('\\', i);
        if (end == std::string_view::npos)
            end = subKey.size();
        // Empty components are dropped, so "\A\\B\" adds just "A" and "B".
        if (end > i)
            path.emplace_back(subKey.substr(i, end - i));
        i = end + 1;
    }
}

std::string readText(const std::string& hostPath)
{
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The install folder in Windows form, when the install setting names one
// that a mapped drive holds.
std::optional<std::string> installFolderValue()
{
    std::optional<std::string> folder = settings().installFolder();
    if (!folder)
        return std::nullopt;
    return paths().toWindows(*folder);
}

std::optional<std::string> browserCommandValue()
{
    // The "%1" is stored literally; nothing here fills it in.
    return std::string("xdg-open \"%1\"");
}

// Default values the store gives when the file does not set them; each
// makes its key exist while it has a value.
struct DefaultValue {
    // Written from the root key's name on, so that its components compare directly with
    // RegistryKey::path.
    std::string_view key;
    std::optional<std::string> (*value)();
};

constexpr std::array<DefaultValue, 3> kDefaultValues = {{
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath", installFolderValue},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Dewhollow\\InstalledPath", installFolderValue},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command", browserCommandValue},
}};

bool hasValue(const std::vector<RegistryValue>& values, std::string_view name)
{
    return std::any_of(values.begin(), values.end(),
                       [&](const RegistryValue& v) { return equalsNoCase(v.name, name); });
}

// The key at this path as the registry file and the default values make
// it, or nullopt when it does not exist. File values win; a deletion in the
// file removes a value, a default included.
std::optional<RegistryKey> lookUp(std::vector<std::string> path)
{
    RegistryKey key{std::move(path), {}};
    std::vector<RegistryValue> deleted;
    // A path of one component is a root key, which exists even with no file; regQueryValueEx
    // relies on this.
    bool exists = key.path.size() == 1;
    for (RegistryKeyText& section : parseRegistryText(readText(registryFilePath()))) {
        if (!startsWith(section.path, key.path))
            continue;
        // A section deeper in the tree proves its parents exist: a lone section for A\B\C lets A\B
        // open, but only a section of equal length supplies values.
        exists = true;
        if (section.path.size() != key.path.size())
            continue;
        for (RegistryValue& value : section.values) {
            auto same = [&](const RegistryValue& v) { return equalsNoCase(v.name, value.name); };
            // The latest line for a name wins, so earlier values and earlier deletions of it both
            // go: "a", then a deletion, then "b" leaves "b". This must precede the moves below,
            // because same reads value.name.
            key.values.erase(std::remove_if(key.values.begin(), key.values.end(), same), key.values.end());
            deleted.erase(std::remove_if(deleted.begin(), deleted.end(), same), deleted.end());
            if (value.deleted)
                deleted.push_back(std::move(value));
            else
                key.values.push_back(std::move(value));
        }
    }
    for (const DefaultValue& entry : kDefaultValues) {
        std::vector<std::string> defaultPath;
        appendComponents(defaultPath, entry.key);
        if (!startsWith(defaultPath, key.path))
            continue;
        std::optional<std::string> text = entry.value();
        if (!text)
            continue;
        exists = true;
        // The default goes only to the exact key; its parents merely come to exist. A deletion
        // suppresses the value, yet the key itself still opens.
        if (defaultPath.size() == key.path.size() && !hasValue(key.values, "") && !hasValue(deleted, ""))
            key.values.push_back(RegistryValue{std::string(), std::move(*text)});
    }
    if (!exists)
        return std::nullopt;
    return key;
}

std::optional<std::vector<std::string>> pathOf(HKEY key)
{
    // The root test has to come before key->path, since a root handle points to no object.
    if (std::optional<std::string_view> root = rootName(key))
        return std::vector<std::string>{std::string(*root)};
    if (!key)
        return std::nullopt;
    return key->path;
}

} // namespace

std::string registryFilePath()
{
    std::optional<std::string> file = settings().get("registry");
    if (file && !file->empty())
        return *file;
    return settings().windowsFolder() + "/registry.reg";
}

long regOpenKeyEx(HKEY key, const char* subKey, uint32_t, uint32_t, HKEY* result)
{
    if (!result)
        return long(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::optional<std::vector<std::string>> path = pathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    // Extends a copy of the parent's path, so the parent key stays unchanged.
    if (subKey)
        appendComponents(*path, subKey);
    std::optional<RegistryKey> found = lookUp(std::move(*path));
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    *result = new RegistryKey(std::move(*found));
    return ERROR_SUCCESS;
}

long regQueryValueEx(HKEY key, const char* valueName, uint32_t*, uint32_t* type, uint8_t* data,
                     uint32_t* dataSize)
{
    std::optional<RegistryKey> root;
    if (rootName(key)) {
        // A root handle has no stored values, so a temporary key is built and key is pointed at
        // it. root is declared outside the block to keep it alive until the return.
        root = lookUp(*pathOf(key));
        key = &*root;
    }
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (data && !dataSize)
        return long(ERROR_INVALID_PARAMETER);
    const std::string_view name = valueName ? valueName : "";
    auto value = std::find_if(key->values.begin(), key->values.end(),
                              [&](const RegistryValue& v) { return equalsNoCase(v.name, name); });
    if (value == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    // Counts the terminating zero: the text "abc" needs 4 bytes.
    const uint32_t needed = uint32_t(value->text.size() + 1);
    if (type)
        *type = REG_SZ;
    if (!data) {
        if (dataSize)
            *dataSize = needed;
        return ERROR_SUCCESS;
    }
    // Too small a buffer gets no partial text; the caller learns the size and can ask again.
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->text.c_str(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

long regCloseKey(HKEY key)
{
    // Root handles were never allocated, so they must not reach the delete below.
    if (rootName(key))
        return ERROR_SUCCESS;
    if (!key)
        return ERROR_INVALID_HANDLE;
    // Frees what regOpenKeyEx allocated. The handle is invalid afterwards, so each opened key is
    // closed once.
    delete key;
    return ERROR_SUCCESS;
}

} // namespace host
