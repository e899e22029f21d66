// SYSCHECK: the preschool program's start-up checks.
#include "syscheck.h"

#include "syspaths.h"

#include "windlog.h"

#include "host/audio/device_count.h"
#include "host/system/ini.h"

#include <string>

// Runs the start-up checks in order and returns 0 as soon as one refuses, or 1 once the switches,
// data path and signed-in user have been looked up.
int16_t CheckSystem()
{
    static const char* const kSigninExtensions[] = {".rsc", nullptr};
    if (!CheckMachine(kPreschoolIni, kPreschoolMakerFolder, kSigninExtensions))
        return 0;
    // CheckMachine fills FullDataPath, so this path can't be built before it.
    const std::string ini = std::string(FullDataPath) + kPreschoolIni;
    gPrintAllowed = int16_t(host::getPrivateProfileInt(kStudioTitle, "PRINTOUT", 0, ini.c_str()));
    gRecordAllowed = int16_t(host::getPrivateProfileInt(kStudioTitle, "RECORDOUT", 0, ini.c_str()));
    if (host::waveOutGetNumDevs() == 0 && host::getPrivateProfileInt(kStudioTitle, "CheckSound", 0, ini.c_str()) == 0 &&
        !soundDialogAccepted(kDlgNoWaveDevice, ini.c_str()))
        return 0;
    // FindUserName builds its file names from gDataPath, so this comes first.
    FindFullPath(gDataPath, sizeof gDataPath, kStudioTitle);
    FindUserName();
    return 1;
}
