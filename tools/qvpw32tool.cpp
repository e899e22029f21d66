// The preschool program's hooks and record reading for its tools.
#include "qvpw32tool.h"

#include "playerrec.h"
#include "syscheck.h"

#include "progbuild.h"
#include "qmxhooks.h"

#include "host/system/eventlog.h"
#include "host/system/paths.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The program's effects stand for themselves: without data files the tool
// has no sounds to play, so each one started is logged as the player would.
void startSound(int16_t number)
{
    host::logEvent("sound", std::to_string(number));
}
void stopSound()
{
}
int16_t testSound()
{
    return 0;
}
const SOUNDPLAYER kLoggedSounds = {startSound, stopSound, testSound, nullptr};

} // namespace

namespace qvpw32tool {

int readRecord(const char* tool, const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path record = std::filesystem::absolute(path, ec).lexically_normal();
    const std::string name = ec ? std::string() : host::paths().toWindows(record.string()).value_or("");
    if (name.empty()) {
        std::fprintf(stderr, "%s: %s is not on a mapped drive\n", tool, path.c_str());
        return kUsageError;
    }
    setUserFile(name);
    if (InitGame() == 0) {
        std::fprintf(stderr, "%s: out of memory\n", tool);
        return kUsageError;
    }
    // A record that is there but cannot be read is not replaced by a new
    // player's.
    if (ReadPlayerRec() != 0 && std::filesystem::exists(record, ec)) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path.c_str());
        DisposeGame();
        return kUsageError;
    }
    return 0;
}

} // namespace qvpw32tool

// The library's hooks: the tool runs no frame loop and opens no data.
const SHELLBUILD& ShellBuild()
{
    static const SHELLBUILD build = [] {
        SHELLBUILD b = kPreschoolShell;
        b.openDataFiles = nullptr;
        b.closeDataFiles = nullptr;
        b.soundFile = nullptr;
        b.soundPlayer = &kLoggedSounds;
        return b;
    }();
    return build;
}

const PROGRAMBUILD& ProgramBuild()
{
    static const PROGRAMBUILD build = PreschoolProgram(UpdatePlayerRec, DisposeGame);
    return build;
}

int16_t CheckSystem()
{
    return 0;
}

void LogoDriver()
{
}
