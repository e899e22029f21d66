#include "host/system/sysfolders.h"

#include <filesystem>
#include <system_error>

#include "host/system/paths.h"
#include "host/system/settings.h"

namespace host {

std::string getWindowsDirectory()
{
    const std::string hostFolder = settings().windowsFolder();
    std::string folder = paths().toWindows(hostFolder).value_or(std::string());
    // A Windows system always has its Windows folder: made here when it is
    // missing, so that files the programs keep in it can be written.
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(hostFolder, error);
    }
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
