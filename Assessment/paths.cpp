/*
 * Keeps one program-wide set of paths that the getters fill on demand; stopUsingCD,
 * forgetInstallPath and resetPaths change what later calls return.
 */
#include "Assessment/paths.h"

#include "Creative/studiopaths.h"
#include "host/system/ini.h"
#include "host/system/paths.h"

namespace {

struct Paths {
    std::string cd;
    std::string install;
    bool useCD = true;
};

Paths gPaths;

} // namespace

const std::string& cdPath()
{
    if (gPaths.cd.empty()) {
        std::string ini = host::paths().currentFolder();
        // A drive's root folder already ends in a backslash, so one is added only where it is
        // missing.
        if (ini.empty() || ini.back() != '\\')
            ini += '\\';
        ini += "QVCREATE.INI";
        // One byte more than the longest value, for the terminating null.
        char value[kCDPathMax + 1] = {};
        host::getPrivateProfileString("Artlumen", "CDDrive", "", value, sizeof value, ini.c_str());
        gPaths.cd = value;
    }
    return gPaths.cd;
}

std::string cdPrefix()
{
    if (!gPaths.useCD)
        return {};
    std::string prefix = cdPath();
    if (!prefix.empty() && prefix.back() != '\\')
        prefix += '\\';
    return prefix;
}

bool usingCD()
{
    return gPaths.useCD;
}

void stopUsingCD()
{
    gPaths.useCD = false;
}

const std::string& installPath()
{
    if (gPaths.install.empty())
        readInstalledPath(gPaths.install, "Artlumen");
    return gPaths.install;
}

void forgetInstallPath()
{
    gPaths.install.clear();
}

void resetPaths()
{
    gPaths = Paths();
}
