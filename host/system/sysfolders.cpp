#include "host/system/sysfolders.h"

#include "host/system/paths.h"
#include "host/system/settings.h"

namespace host {

std::string getWindowsDirectory()
{
    std::string folder = paths().toWindows(settings().windowsFolder()).value_or(std::string());
    while (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

std::string getSystemDirectory()
{
    const std::string windows = getWindowsDirectory();
    if (windows.empty())
        return windows;
    return windows + (windows.back() == '\\' ? "SYSTEM" : "\\SYSTEM");
}

} // namespace host
