#include "Creative/exitlaunch.h"

#include <cstring>
#include <utility>

#include "Creative/randombag.h"
#include "Creative/studiousers.h"
#include "host/system/ending.h"
#include "host/system/program_start.h"
#include "host/ui/program_exit.h"
#include "omdialog.h"
#include "omresdialog.h"

const char* const productProgramFiles[4] = {"QVPW32.exe", "QVK32.exe", "QV1G.exe", "QV2G.exe"};

std::string exitCommand;
int32_t exitProductIndex = 0;
bool exitForMissingData = false;

namespace {

constexpr size_t kCommandSize = 256;
constexpr int32_t kInsertCDDialog = 5000;
// showDialog's answer for the CD dialog's Continue.
constexpr int32_t kContinue = 0;
constexpr int kShow = 5;
// The exit code of a program that gave up for want of a CD.
constexpr int kGaveUpExitCode = -1;

// What the start at exit came to.
enum class Launch { Nothing, Started, GaveUp, Ending };

bool handlerRegistered = false;

void endingForMissingData()
{
    exitForMissingData = true;
}

} // namespace

void launchAtExit(const char* command)
{
    // A cut command would name another program.
    if (command && std::strlen(command) < kCommandSize)
        exitCommand = command;
    else
        exitCommand.clear();
    if (!handlerRegistered) {
        handlerRegistered = true;
        // The CD dialog's Exit (the resource files' and the resource
        // lookup's own) ends the program before anything is started.
        setMissingResourceHook(&endingForMissingData);
        // At exit, with the window still there for the CD dialog.
        host::atProgramExit(runAtExit);
    }
}

namespace {

Launch launchProduct()
{
    if (exitCommand.empty() || exitForMissingData)
        return Launch::Nothing;
    if (exitProductIndex < 0 || exitProductIndex >= kProductCount)
        return Launch::Nothing;
    // Once: the handler that runs at exit after the program's own call
    // finds nothing.
    const std::string command = std::exchange(exitCommand, std::string());
    const size_t skip = productPaths[exitProductIndex].size();
    const std::string program = skip < command.size() ? command.substr(skip) : std::string();

    // The same program in the HDInstall folder of the CD drive: "E:\data\"
    // gives "E:\HDInstall\<program>".
    std::string check = getCDPath();
    const size_t colon = check.find(':');
    if (colon != std::string::npos)
        check.resize(colon + 1);
    check += "\\HDInstall\\" + program;

    while (!fileExists(check.c_str())) {
        // Nobody is there to answer once the session ends.
        const auto answer = host::answerUnlessEnding([] { return showDialog(kInsertCDDialog + exitProductIndex); });
        if (!answer)
            return Launch::Ending;
        // Exit, or the dialog closed any other way, starts nothing.
        if (*answer != kContinue)
            return Launch::GaveUp;
    }
    host::winExec(command, kShow);
    return Launch::Started;
}

} // namespace

void runAtExit()
{
    launchProduct();
}

int launchBeforeExit(int code)
{
    switch (launchProduct()) {
    case Launch::GaveUp:
        return kGaveUpExitCode;
    case Launch::Ending:
        return host::endingExitCode();
    case Launch::Nothing:
    case Launch::Started:
        break;
    }
    return code;
}
