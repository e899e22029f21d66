// qvmps run: a script in a minimal engine program: an application object
// over (0, 0, 640, 480), the stage (qvmps_stage.h; with --test-classes the
// class "TestBox" too), one script thread with a stream opener on the
// current folder, woken, and the message loop; headless with the virtual
// clock unless the host settings say otherwise, at the colour depth of
// --depth (8 unless given). With --res, animations come from the resource
// containers named (qvmps_resources.h). Trace-log lines go to stdout. Exit
// status: 0 the script ended, 1 it could not be loaded or compiled (or a
// --res file is no container), 2 a run-time error stopped it or the command
// line is wrong, 124 the time limit passed first, 255 the program ended
// itself with exit code -1 (a resource no file holds).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/system/paths.h"
#include "host/system/program.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "omistream.h"
#include "omlink.h"
#include "omprofile.h"
#include "omwinmain.h"
#include "qvmps_commands.h"
#include "qvmps_resources.h"
#include "qvmps_stage.h"
#include "rthread.h"

namespace {

struct RunRequest {
    std::string script;
    bool testClasses = false;
    std::vector<std::string> resources;
    int depth = 8;
    int status = 0;
    RThread* thread = nullptr;
};

RunRequest gRun;

void printTraceLine(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Scripts that are not found by name come from the current folder too.
OMIStream* openFromCurrentFolder(const char* name)
{
    if (!name || !host::fileExists(name))
        return nullptr;
    return new OMIStreamFile(name);
}

// After every pass of the loop: the script ended, or a run-time error
// stopped it.
void watch(OMLinkArgument)
{
    OMApp* app = OMApp::getApp();
    if (RThread::takeRunTimeError()) {
        gRun.status = 2;
        app->quit();
    } else if (gRun.thread && !gRun.thread->isLoaded()) {
        app->quit();
    }
}

} // namespace

void qvmpsRunEntry()
{
    OMApp* app = new OMApp(2, OMRect(0, 0, 640, 480), gRun.depth);
    auto* stage = new QvmpsStage(gRun.testClasses, gRun.depth);
    RThread::setLogSink(&printTraceLine);
    gRun.thread = new RThread(gRun.script.c_str(), &openFromCurrentFolder);
    if (!qvmpsServeResources(gRun.resources)) {
        gRun.status = 1;
    } else if (!gRun.thread->isLoaded()) {
        for (const std::string& alert : gRun.thread->lastAlerts())
            std::fprintf(stderr, "%s\n", alert.c_str());
        gRun.status = 1;
    } else {
        OMFunctionLink check(&watch, 0);
        OMIdleHook watcher(&check, 1);
        app->addIdleHook(&watcher);
        gRun.thread->wake();
        app->run();
        if (gRun.status == 0 && RThread::takeRunTimeError())
            gRun.status = 2;
        // Scripts switched to later may have failed to load.
        if (gRun.status == 0 && gRun.thread->lastLoadStatus() != RLoadedScript::kLoaded) {
            for (const std::string& alert : gRun.thread->lastAlerts())
                std::fprintf(stderr, "%s\n", alert.c_str());
            gRun.status = 1;
        }
    }
    delete gRun.thread;
    gRun.thread = nullptr;
    RThread::setLogSink(nullptr);
    delete stage;
    qvmpsStopServingResources();
    delete app;
}

bool qvmpsUseProfile(const std::string& name)
{
    if (name.empty())
        return true;
    OMProgramProfile profile;
    if (!OMProgramProfileFromName(name.c_str(), profile)) {
        std::fprintf(stderr, "qvmps: unknown profile %s\n", name.c_str());
        return false;
    }
    OMSetProgramProfile(profile);
    return true;
}

int qvmpsRun(int argc, char** argv, const char* programName)
{
    std::string profile;
    std::string timeLimit = "60000";
    std::string depth = "8";
    int i = 0;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc)
            profile = argv[++i];
        else if (std::strcmp(argv[i], "--time-limit") == 0 && i + 1 < argc)
            timeLimit = argv[++i];
        else if (std::strcmp(argv[i], "--test-classes") == 0)
            gRun.testClasses = true;
        else if (std::strcmp(argv[i], "--res") == 0 && i + 1 < argc)
            gRun.resources.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc)
            depth = argv[++i];
        else
            break;
    }
    if (depth == "8" || depth == "16" || depth == "24" || depth == "32")
        gRun.depth = std::atoi(depth.c_str());
    else
        depth.clear();
    if (i + 1 != argc || depth.empty() ||
        (!profile.empty() && profile != "creative" && profile != "assessment" && profile != "reporter")) {
        std::fprintf(stderr, "usage: qvmps run [--profile creative|assessment|reporter] [--time-limit MS] "
                             "[--depth 8|16|24|32] [--test-classes] [--res FILE]... SCRIPT\n");
        return 2;
    }
    gRun.script = argv[i];
    if (!qvmpsUseProfile(profile))
        return 2;

    // Headless on the virtual clock unless the settings choose otherwise;
    // the time limit is the host's own.
    std::vector<std::string> probe;
    host::Settings given = host::Settings::fromProcess(probe);
    std::vector<std::string> args{programName ? programName : "qvmps"};
    if (!given.get("display"))
        args.push_back("--host-display=headless");
    if (!given.get("clock"))
        args.push_back("--host-clock=virtual");
    // The screen answers the stage's depth.
    if (!given.get("depth"))
        args.push_back("--host-depth=" + depth);
    // SCRIPT is a host path: drive C is the host's root unless the caller maps it.
    if (!given.get("drive-c"))
        args.push_back("--host-drive-c=/");
    args.push_back("--host-time-limit=" + timeLimit);
    std::vector<char*> argvHost;
    for (std::string& a : args)
        argvHost.push_back(a.data());
    host::startProcess(int(argvHost.size()), argvHost.data());

    host::Instance instance;
    instance.programFile = programName ? programName : "qvmps";
    // A product of its own per run, so that runs side by side all start.
    instance.versionStrings["ProductName"] = "qvmps run " + std::to_string(host::currentProcessId());
    instance.versionStrings["ProductVersion"] = "1.0";
    WinMain(&instance, nullptr, "", 1);
    return gRun.status;
}
