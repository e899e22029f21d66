// The idle benchmark's engine program: the application object and its frame,
// a child window showing a memory canvas, the sound mixer's pump as an idle
// task and the message loop, at rest. Measures itself (idle_report.h).
#include <unistd.h>

#include <string>

#include "host/system/program.h"
#include "host/system/settings.h"
#include "idle_report.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omlink.h"
#include "omsndout.h"
#include "omutil.h"
#include "omwindow.h"
#include "omwinmain.h"

namespace {

// runAtRest takes no arguments, so main hands it the length of the measurement through this
// variable, set before WinMain is called.
double gSeconds = 10;

void runAtRest()
{
    OMApp app(2, getScreenRect(0), 8);
    OMWindow child(OMRect(100, 100, 420, 340), 0, 1);
    OMMemCanvas picture(320, 240, 8);
    host::PixelBuffer& pixels = picture.getPixels();
    // A diagonal ramp over palette indices 10 to 245; pixel (319, 239) gets 10 + 558 % 236 = 96.
    // Indices 0 to 9 and 246 to 255 stay unused.
    for (int32_t y = 0; y < pixels.height(); ++y)
        for (int32_t x = 0; x < pixels.width(); ++x)
            pixels.row(y)[x] = uint8_t(10 + (x + y) % 236);
    child.getCanvas()->blt(&picture, 0, 0, 320, 240, 0, 0, host::SRCCOPY, nullptr);
    child.activate();

    OMIdleHook mixer(OMFunctionLink([](OMLinkArgument) { OMWaveMixer::pump(); }, 0), 0);
    app.addIdleHook(&mixer);
    // The settling second counts from this construction, after the window has its picture. The
    // hook below keeps only the meter's address, cast to a link argument, so the meter must live
    // until run returns; as a local of this function it does.
    idlebench::Meter meter(gSeconds);
    OMIdleHook measure(OMFunctionLink(
                           [](OMLinkArgument m) {
                               if (reinterpret_cast<idlebench::Meter*>(m)->pass())
                                   OMApp::getApp()->quit();
                           },
                           reinterpret_cast<OMLinkArgument>(&meter)),
                       1);
    app.addIdleHook(&measure);
    app.run();
}

} // namespace

void (*const OMProgramEntry)() = runAtRest;

int main(int argc, char** argv)
{
    gSeconds = idlebench::measureSeconds(argc, argv);
    const std::string commandLine = host::startProcess(argc, argv);
    host::Instance instance;
    instance.programFile = argv[0];
    // The process id keeps the names of programs running at the same time apart.
    instance.versionStrings["ProductName"] = "idle engine " + std::to_string(::getpid());
    instance.versionStrings["ProductVersion"] = "1.0";
    return WinMain(&instance, nullptr, commandLine.c_str(), 1);
}
