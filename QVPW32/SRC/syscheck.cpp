// SYSCHECK: the preschool program's start-up checks.
#include "syscheck.h"

#include "syspaths.h"

#include "windlog.h"

#include "host/audio/device_count.h"
#include "host/system/ini.h"
#include "host/system/version.h"

#include <string>

namespace {

// Windows 3.1 or later.
bool versionAccepted()
{
    const uint32_t version = host::getVersion();
    const uint32_t major = version & 0xFF;
    const uint32_t minor = version >> 8 & 0xFF;
    return major > 3 || (major == 3 && minor >= 10);
}

} // namespace

int16_t CheckSystem()
{
    // The heap needs no compacting here.
    SetFullDataPath();
    static const char* const kSigninExtensions[] = {".rsc", nullptr};
    FindCDPath(kPreschoolIni, kPreschoolMakerFolder, kSigninExtensions);
    if (!versionAccepted()) {
        DoSystemDialog(kDlgWindowsVersion);
        return 0;
    }
    if (!CheckDisplay()) {
        DoSystemDialog(kDlgDisplayMode);
        return 0;
    }
    const std::string ini = std::string(FullDataPath) + kPreschoolIni;
    gPrintAllowed = int16_t(host::getPrivateProfileInt(kStudioTitle, "PRINTOUT", 0, ini.c_str()));
    gRecordAllowed = int16_t(host::getPrivateProfileInt(kStudioTitle, "RECORDOUT", 0, ini.c_str()));
    if (host::waveOutGetNumDevs() == 0 && host::getPrivateProfileInt(kStudioTitle, "CheckSound", 0, ini.c_str()) == 0 &&
        !soundDialogAccepted(kDlgNoWaveDevice, ini.c_str()))
        return 0;
    FindFullPath(gDataPath, sizeof gDataPath, kStudioTitle);
    FindUserName();
    return 1;
}
