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

struct RegistryKey {
    std::vector<std::string> path;  // root key name first
    std::vector<RegistryValue> values;
};

namespace {

constexpr std::array<std::string_view, 5> kInstalledPathKey = {"HKEY_LOCAL_MACHINE", "SOFTWARE", "Quillmoor",
                                                                "Artlumen", "InstalledPath"};

std::optional<std::string_view> rootName(HKEY key)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(key);
    if (value >= 0x80000000 && value < 0x80000000 + kRegistryRootNames.size())
        return kRegistryRootNames[value - 0x80000000];
    return std::nullopt;
}

// Whether path begins with the components of prefix, compared without case.
template <class A, class B>
bool startsWith(const A& path, const B& prefix)
{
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
        if (end > i)
            path.emplace_back(subKey.substr(i, end - i));
        i = end + 1;
    }
}

std::string readText(const std::string& hostPath)
{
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

// The key at this path as the registry file and the install setting make
// it, or nullopt when it does not exist.
std::optional<RegistryKey> lookUp(std::vector<std::string> path)
{
    RegistryKey key{std::move(path), {}};
    bool exists = key.path.size() == 1;
    for (RegistryKeyText& section : parseRegistryText(readText(registryFilePath()))) {
        if (!startsWith(section.path, key.path))
            continue;
        exists = true;
        if (section.path.size() != key.path.size())
            continue;
        for (RegistryValue& value : section.values) {
            auto same = [&](const RegistryValue& v) { return equalsNoCase(v.name, value.name); };
            auto old = std::find_if(key.values.begin(), key.values.end(), same);
            if (old != key.values.end())
                old->text = std::move(value.text);
            else
                key.values.push_back(std::move(value));
        }
    }
    if (startsWith(kInstalledPathKey, key.path)) {
        if (std::optional<std::string> install = installFolderValue()) {
            exists = true;
            const bool hasDefault = std::any_of(key.values.begin(), key.values.end(),
                                                [](const RegistryValue& v) { return v.name.empty(); });
            if (key.path.size() == kInstalledPathKey.size() && !hasDefault)
                key.values.push_back(RegistryValue{std::string(), std::move(*install)});
        }
    }
    if (!exists)
        return std::nullopt;
    return key;
}

std::optional<std::vector<std::string>> pathOf(HKEY key)
{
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
    const uint32_t needed = uint32_t(value->text.size() + 1);
    if (type)
        *type = REG_SZ;
    if (!data) {
        if (dataSize)
            *dataSize = needed;
        return ERROR_SUCCESS;
    }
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
    if (rootName(key))
        return ERROR_SUCCESS;
    if (!key)
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

} // namespace host
