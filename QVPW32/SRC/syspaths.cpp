// SYSPATHS: folders from the current folder, the INI files and the
// registry, and the program started at exit.
#include "syspaths.h"

#include "wapplic.h"
#include "windlog.h"
#include "wscreen.h"

#include "host/system/ini.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/program_start.h"
#include "host/system/registry.h"
#include "host/system/screen.h"
#include "host/system/sysfolders.h"
#include "host/system/version.h"
#include "host/ui/program_exit.h"

#include <cstdio>
#include <cstring>
#include <string>

char FullDataPath[kPathSize];
char FullCDPath[kPathSize];
char gDataPath[kDataPathSize];
char chainAppPath[kChainPathSize];

namespace {

// The folder names below the current folder when the current folder's
// whole name does not fit.
constexpr const char* kCurrentFolder = ".\\";
// WinExec's show command for a normal window.
constexpr int kShowWindow = 5;
// INI values are read in full, then refused when they do not fit.
constexpr uint32_t kIniValueSize = 1024;

bool chainRegistered = false;

// out = text with a backslash added when missing; false, and out empty,
// when that does not fit.
bool setFolder(char* out, size_t size, const std::string& text)
{
    std::string folder = text;
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    if (folder.size() >= size) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, folder.c_str(), folder.size() + 1);
    return true;
}

// "CDDrive" of the creative program's section in the INI file, into
// FullCDPath; false when the file gives none.
bool readCDDrive(const std::string& iniFile)
{
    char value[kIniValueSize];
    host::getPrivateProfileString(kStudioTitle, "CDDrive", "", value, sizeof value, iniFile.c_str());
    // A value that filled the buffer may have been cut: a cut path is none.
    if (std::strlen(value) + 1 >= sizeof value)
        value[0] = 0;
    return value[0] && setFolder(FullCDPath, sizeof FullCDPath, value);
}

bool opensForReading(const std::string& path)
{
    std::FILE* file = host::openFile(path, "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

void registerChain()
{
    if (!chainRegistered) {
        chainRegistered = true;
        host::atProgramExit(chainToApp);
    }
}

} // namespace

int16_t CheckWINGDLL()
{
    const std::string folder = host::getSystemDirectory();
    return !folder.empty() && opensForReading(folder + "\\WING32.DLL") ? 1 : 0;
}

void SetFullDataPath()
{
    if (!setFolder(FullDataPath, sizeof FullDataPath, host::paths().currentFolder()))
        std::strcpy(FullDataPath, kCurrentFolder);
}

void FindCDPath(const char* iniName, const char* makerFolder, const char* const* signinExtensions)
{
    FullCDPath[0] = 0;
    if (readCDDrive(std::string(FullDataPath) + iniName))
        return;
    // The maker's folder at the root of the Windows folder's drive.
    const std::string windows = host::getWindowsDirectory();
    const size_t cut = windows.find_last_of("\\:");
    if (cut != std::string::npos)
        readCDDrive(windows.substr(0, cut + 1) + makerFolder + "\\" + iniName);
    for (const char* const* extension = signinExtensions; extension && *extension; ++extension) {
        if (opensForReading(std::string(FullDataPath) + kSigninFile + *extension)) {
            std::strcpy(FullCDPath, FullDataPath);
            return;
        }
    }
}

bool CheckDisplay()
{
    const host::ScreenFormat screen = host::screenFormat();
    const bool palette8 = screen.planes == 1 && screen.bitsPerPixel == 8;
    // The host's screen does block transfers and has no device bitmaps.
    gBitBltFlag = 1;
    gDevBmp = 0;
    gUseWING = 1;
    gUseDib = 0;
    switch (gCmdLine) {
    case '2':
        gUseWING = 0;
        gUseDib = palette8 && gBitBltFlag ? 0 : 1;
        break;
    case '3':
        gUseWING = 0;
        gUseDib = 1;
        break;
    default:
        break;
    }
    const bool sixteenColours =
        (screen.planes == 1 && screen.bitsPerPixel == 4) || (screen.planes == 4 && screen.bitsPerPixel == 1);
    if (sixteenColours)
        return false;
    gNumColors = palette8 ? 256 : 0;
    return true;
}

bool CheckMachine(const char* iniName, const char* makerFolder, const char* const* signinExtensions)
{
    constexpr int16_t kDlgWindowsVersion = 3015;
    constexpr int16_t kDlgDisplayMode = 3035;
    // The heap needs no compacting here.
    SetFullDataPath();
    FindCDPath(iniName, makerFolder, signinExtensions);
    // Windows 3.1 or later.
    const uint32_t version = host::getVersion();
    const uint32_t major = version & 0xFF;
    const uint32_t minor = version >> 8 & 0xFF;
    if (major < 3 || (major == 3 && minor < 10)) {
        DoSystemDialog(kDlgWindowsVersion);
        return false;
    }
    if (!CheckDisplay()) {
        DoSystemDialog(kDlgDisplayMode);
        return false;
    }
    return true;
}

bool soundDialogAccepted(int16_t dialog, const char* iniFile)
{
    int16_t dontShowAgain = 0;
    CheckBox = &dontShowAgain;
    const int16_t answer = DoSystemDialog(dialog);
    CheckBox = nullptr;
    // Continue is 1; Exit, or a dialog nobody can answer, ends the program.
    if (answer != 1)
        return false;
    const char digit[2] = {char('0' + (dontShowAgain & 1)), 0};
    host::writePrivateProfileString(kStudioTitle, "CheckSound", digit, iniFile);
    return true;
}

void FindFullPath(char* FName, size_t size, const char* DatFileName)
{
    if (!FName || size == 0)
        return;
    FName[0] = 0;
    const std::string keyName = std::string("SOFTWARE\\Quillmoor\\") + DatFileName + "\\InstalledPath";
    host::HKEY key = nullptr;
    if (host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, keyName.c_str(), 0, host::KEY_ALL_ACCESS, &key) !=
        host::ERROR_SUCCESS)
        return;
    uint32_t type = 0;
    uint32_t needed = 0;
    if (host::regQueryValueEx(key, nullptr, nullptr, &type, nullptr, &needed) == host::ERROR_SUCCESS &&
        needed > 0) {
        std::string value(needed, '\0');
        if (host::regQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<uint8_t*>(value.data()),
                                  &needed) == host::ERROR_SUCCESS)
            setFolder(FName, size, value.c_str());
    }
    host::regCloseKey(key);
}

char* GetDataPath()
{
    return gDataPath;
}

void CheckDataPath(const char* f)
{
    if (gDataPath[0] && !host::playersFileUsable(std::string(gDataPath) + f))
        gDataPath[0] = 0;
}

void chainToApp()
{
    if (chainAppPath[0])
        host::winExec(chainAppPath, kShowWindow);
}

void launchStudio()
{
    std::strcpy(chainAppPath, kStudioProgram);
    registerChain();
}

void launchAssessment()
{
    std::strcpy(chainAppPath, kAssessmentProgram);
    registerChain();
    gQuitFlag = -1;
}

void launchProgram(const char* appPath)
{
    const size_t length = appPath ? std::strlen(appPath) : 0;
    if (length < sizeof chainAppPath)
        std::memcpy(chainAppPath, appPath ? appPath : "", length + 1);
    else
        chainAppPath[0] = 0;
    registerChain();
    gQuitFlag = -1;
}
