#include "Creative/studiopaths.h"

#include "host/system/ini.h"
#include "host/system/paths.h"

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
