#include "Creative/studiopaths.h"

#include "host/system/ini.h"
#include "host/system/paths.h"
#include "host/system/registry.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxFolderLength = 100;
constexpr char kDataFolder[] = "data\\";

char cdPath[kCDPathSize];

} // namespace

void readCDPath(char (&out)[kCDPathSize])
{
    out[0] = '\0';
    const std::string folder = host::paths().currentFolder();
    // A folder that does not fit is not cut: a cut path names another file.
    if (!folder.empty() && folder.size() <= kMaxFolderLength) {
        std::string ini = folder;
        if (ini.back() != '\\')
            ini += '\\';
        ini += "QVCREATE.INI";
        // Leave room for "data\" and the terminating zero.
        host::getPrivateProfileString("Artlumen", "CDDrive", "", out,
                                      uint32_t(kCDPathSize - (sizeof kDataFolder - 1)), ini.c_str());
        out[kCDPathSize - sizeof kDataFolder] = '\0';
    }
    std::strcat(out, kDataFolder);
}

const char* getCDPath()
{
    if (cdPath[0] == '\0')
        readCDPath(cdPath);
    return cdPath;
}

void readInstalledPath(std::string& path, const char* title)
{
    path.clear();
    const std::string keyName = std::string("SOFTWARE\\Quillmoor\\") + (title ? title : "") + "\\InstalledPath";
    host::HKEY key = nullptr;
    if (host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, keyName.c_str(), 0, host::KEY_ALL_ACCESS, &key) !=
        host::ERROR_SUCCESS)
        return;
    char value[kInstalledPathSize] = {};
    uint32_t size = sizeof value;
    const long result = host::regQueryValueEx(key, nullptr, nullptr, nullptr,
                                              reinterpret_cast<uint8_t*>(value), &size);
    host::regCloseKey(key);
    if (result != host::ERROR_SUCCESS)
        return;
    value[kInstalledPathSize - 1] = '\0';
    std::string folder = value;
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    // A folder that does not fit with its backslash is not cut: a cut path
    // names another folder.
    if (folder.size() < kInstalledPathSize)
        path = folder;
}
