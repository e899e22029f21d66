// The launcher's system check and launch decision.
#include "qvcheck.h"

#include "syspaths.h"

#include "wapplic.h"
#include "windlog.h"

#include "host/audio/device_count.h"
#include "host/system/ini.h"
#include "host/system/paths.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kCheckSoundKey = "CheckSound";
// The descriptor's key: exactly these characters, then a blank or a tab.
constexpr char kProgramKey[] = "WinExeName";
constexpr size_t kProgramKeyLength = sizeof kProgramKey - 1;
// Descriptor lines are read in pieces of at most this many characters.
constexpr int kDescriptorLine = 259;

std::string launcherIni()
{
    return std::string(FullDataPath) + kLauncherIni;
}

// Without both wave devices the user is told, unless told not to; false
// when the user chose Exit.
bool soundAccepted()
{
    const int devices = (host::waveOutGetNumDevs() > 0 ? 1 : 0) | (host::waveInGetNumDevs() > 0 ? 2 : 0);
    const std::string ini = launcherIni();
    if (devices == 3 || host::getPrivateProfileInt(kStudioTitle, kCheckSoundKey, 0, ini.c_str()) != 0)
        return true;
    const int16_t dialog = devices == 0 ? kDlgNoWaveDevice : devices == 2 ? kDlgOnlyWaveIn : kDlgOnlyWaveOut;
    return soundDialogAccepted(dialog, ini.c_str());
}

// The value of a "WinExeName" line, its control characters at the end
// removed; empty when the line is no such line.
std::string programOfLine(const char* line)
{
    if (std::strncmp(line, kProgramKey, kProgramKeyLength) != 0 ||
        (line[kProgramKeyLength] != ' ' && line[kProgramKeyLength] != '\t'))
        return {};
    std::string value(line + kProgramKeyLength + 1);
    while (!value.empty() && uint8_t(value.back()) < 32)
        value.pop_back();
    return value;
}

// The descriptor's program; empty without one.
std::string descriptorProgram()
{
    std::FILE* file = host::openFile(std::string(GetResourcePath()) + kDescriptorFile, "rb");
    if (!file)
        return {};
    std::string program;
    char line[kDescriptorLine + 1];
    while (program.empty() && std::fgets(line, sizeof line, file))
        program = programOfLine(line);
    std::fclose(file);
    return program;
}

} // namespace

int16_t CheckSystem()
{
    static const char* const kSigninExtensions[] = {".RSC", ".DLL", nullptr};
    if (!CheckMachine(kLauncherIni, kLauncherMakerFolder, kSigninExtensions))
        return 0;
    if (!soundAccepted())
        return 0;
    FindFullPath(gDataPath, sizeof gDataPath, kStudioTitle);
    return 1;
}

char* GetResourcePath()
{
    return FullCDPath;
}

void launchAfterSignin(int16_t newPlayer)
{
    if (newPlayer != 0 && cYNDialog(kDlgPersonalize) == 'y') {
        launchAssessment();
        return;
    }
    const std::string program = descriptorProgram();
    launchProgram(program.empty() ? kStudioProgram : program.c_str());
}
