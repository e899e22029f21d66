// The test program's hooks.
#include "dispatchprogram.h"

#include "dispatch.h"

#include "qmxtrace.h"
#include "wapplic.h"
#include "wresfile.h"
#include "wscreen.h"

#include <unistd.h>

namespace dispatchprogram {

namespace {

// Zero means no container is open; openData sets it, closeData clears it, and the lookups test it
// before searching.
int16_t dataHandle;

void openData()
{
    const std::string& file = program().dataFile;
    dataHandle = file.empty() ? 0 : xLoadLibrary(file.c_str());
}

void closeData()
{
    if (dataHandle)
        xFreeLibrary(dataHandle);
    dataHandle = 0;
}

void loadData(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    // With no container open or nothing found, *handle becomes null, and that null still goes
    // through xLockResource to fill *data.
    const int16_t found = dataHandle ? xFindResource(dataHandle, number, type) : 0;
    *handle = found ? xLoadResource(dataHandle, found) : nullptr;
    *data = xLockResource(*handle);
}

int16_t unloadData(HGLOBAL handle)
{
    xFreeResource(handle);
    return 0;
}

bool holdsData(const char* type, int16_t number)
{
    return dataHandle && xFindResource(dataHandle, number, type) != 0;
}

void updatePlayerRec()
{
    QMXTrace("UpdatePlayerRec");
}

void disposeGame()
{
    QMXTrace("DisposeGame");
}

} // namespace

int16_t dataSoundFile(int16_t number)
{
    // The handle stays owned by openData and closeData, so the caller must not free it.
    return holdsData("WAVE", number) ? dataHandle : 0;
}

Program& program()
{
    static Program p;
    return p;
}

void reset(bool launcher)
{
    // Static because shell.title keeps only the pointer from c_str(), which must outlive this
    // call; the process id makes titles differ between test processes running at once.
    static std::string title;
    title = "Dewhollow " + std::to_string(::getpid());
    Program& p = program();
    // This also clears logo, dataFile and shell.soundPlayer, so tests set them after reset, or
    // save and restore them as DispatchTest::run does with the first two.
    p = Program();
    p.build = launcher ? LauncherProgram(disposeGame) : PreschoolProgram(updatePlayerRec, disposeGame);
    p.shell = LauncherShell(openData, closeData, loadData, unloadData, holdsData);
    p.shell.title = title.c_str();
}

} // namespace dispatchprogram

const SHELLBUILD& ShellBuild()
{
    return dispatchprogram::program().shell;
}

const PROGRAMBUILD& ProgramBuild()
{
    return dispatchprogram::program().build;
}

// An 8-bit DIB screen buffer, whatever the command line says.
int16_t CheckSystem()
{
    gUseWING = 0;
    gUseDib = 1;
    gNumColors = 256;
    return 1;
}

void LogoDriver()
{
    if (dispatchprogram::program().logo)
        dispatchprogram::program().logo();
    else
        SetupHandlers(nullptr, nullptr, nullptr, nullptr);
}
