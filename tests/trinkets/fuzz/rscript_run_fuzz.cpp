// libFuzzer target: any bytes as a script, run. The input is the script
// every name opens (a compiled file when its first byte says so, else
// source text that is compiled), so calls and relays of other scripts and
// includes run it again. It runs headless on the virtual clock on the stage
// of "qvmps run" with its test box class beside the engine's classes
// (every animation id, as for buttons, gauges and their pieces, names one
// small animation the project's writer makes), through the passes of the application's loop: a message, then the idle
// tasks (the scheduler, the stage's update); each pass moves the clock
// 100 ms and posts the stage window a message of a mouse that visits the
// trinkets the script made. A run is bounded: at most kPasses passes and
// kSwitches switches of script (each compiles the input again), and threads
// that run on without a pass are stopped once kBusySteps instructions have
// run so. No file is reachable: drive C is a folder that cannot exist. The
// stage is made again after any run that leaves it otherwise than it was
// made, so that every run starts alike.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"
#include "host/ui/message.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "omanimation.h"
#include "omapp.h"
#include "omevent.h"
#include "omistream.h"
#include "omscriptargs.h"
#include "omtdialog.h"
#include "omtrinket.h"
#include "omtworld.h"
#include "omwinmain.h"
#include "qvmps_stage.h"
#include "rthread.h"
#include "rvar.h"
#include "tests/trinkets/fuzz/engine_fuzz_program.h"
#include "tools/lib/aseq_writer.h"
#include "trinkets/script/rthreadstate.h"

// The target is an engine program: its own main starts the library through
// WinMain, whose entry makes the application and runs the fuzzer's driver.
void fuzzEntry();
void (*const OMProgramEntry)() = fuzzEntry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kPasses = 120;
constexpr uint32_t kPassMs = 100;
constexpr int kSwitches = 8;
constexpr uint32_t kBusySteps = 2 * RThread::kBusySteps;

std::string gInput;
bool gExhausted;

// The headless display, which stops every thread (they wait) once threads
// that run on have reported the budget's instructions.
class BoundedDisplay : public host::HeadlessDisplay {
public:
    BoundedDisplay() : host::HeadlessDisplay(host::HeadlessOptions{{}, {}, 0}) {}
    void busyWork(uint32_t steps) override
    {
        busy_ += steps;
        if (busy_ < kBusySteps)
            return;
        gExhausted = true;
        RThread::setWaiting(true);
    }
    void restart() { busy_ = 0; }

private:
    uint32_t busy_ = 0;
};

BoundedDisplay* gDisplay;
std::unique_ptr<QvmpsStage> gStage;

// What a run can change on the stage, as the stage reads it.
struct StageState {
    int32_t trinkets, paused, pausedTotal, inputSuspended, showCursors, defaultFlags, lowestZ, highestZ, minimumZ,
        scrollX, scrollY, dialogFlush, flushEnabled, wholeUpdate, movedOnly, frameRate;
    const void *moveHook, *hit, *backdrop, *dialog;
    bool operator==(const StageState&) const = default;
};

StageState stateOf(OMTrinketWorld& world)
{
    return StageState{world.getTrinkets().count(), world.isPaused(), int32_t(world.getPausedTotal()),
                      world.isInputSuspended(), world.getShowCursors(), world.getDefaultTrinketFlags(),
                      world.getLowestZ(), world.getHighestZ(), world.getMinimumZ(), world.getScrollX(),
                      world.getScrollY(), world.getDialogFlush(), world.isFlushEnabled(), world.getWholeUpdate(),
                      world.getMovedOnly(), world.getFrameRate(), world.getMoveHook(), world.getHitTrinket(),
                      world.getBackdrop(), OMTrinketDialog::getCurrent()};
}

StageState gMade;

// Three pictures and two sequences, one with a pause point.
constexpr char kAnimation[] = "fps 12\n"
                              "sequence\nstep 0 0 0 0\nstep 0 0 1 0\nstep 0 0 2 0\nstep 0 0 -1 0\n"
                              "sequence\nstep 0 0 -4 0\nstep 1 0 1 0\nstep -1 0 0 0\nstep 0 0 -1 0\n"
                              "image 16 10 3\nimage 16 10 4\nimage\nrow 05 . 06\nrow . 07 .\n";

// The animation as written, and the copy a run's animations convert in
// place.
std::vector<uint8_t> gAnimation;
std::vector<uint8_t> gServed;

OMIStream* serveAnimation(int16_t)
{
    return new OMIStreamMem(int32_t(gServed.size()), gServed.data());
}

OMIStream* openInput(const char*)
{
    return new OMIStreamMem(int32_t(gInput.size()), gInput.data());
}

void dropLine(const char*) {}

int gUnloads;

// The thread unloads its script at every switch.
void countUnload(OMLinkArgument)
{
    if (++gUnloads > kSwitches)
        gExhausted = true;
}

// The mouse visits the trinkets in turn through messages posted to the
// stage window: over the middle of one, pressed, dragged a quarter of its
// size one way or the other, released there, and a double click.
void visit(OMTrinketWorld& world, int pass)
{
    std::vector<OMRect> spots;
    for (OMListIterator<OMTrinket> it(world.getTrinkets()); it.item(); it.next())
        spots.push_back(it.item()->getBounds());
    if (spots.empty())
        return;
    const int visit = pass / 5;
    const OMRect& bounds = spots[size_t(visit) % spots.size()];
    OMPoint at(bounds.left() + bounds.width() / 2, bounds.top() + bounds.height() / 2);
    static constexpr uint32_t kMessages[] = {host::WM_MOUSEMOVE, host::WM_LBUTTONDOWN, host::WM_MOUSEMOVE,
                                             host::WM_LBUTTONUP, host::WM_LBUTTONDBLCLK};
    const int step = pass % 5;
    if (step == 2 || step == 3) {
        const int32_t way = visit % 2 ? 1 : -1;
        at = OMPoint(at.x() + way * std::max(1, bounds.width() / 4), at.y() + way * std::max(1, bounds.height() / 4));
    }
    host::postMessage(world.getHandle(), kMessages[step], step == 1 || step == 2 || step == 4 ? host::MK_LBUTTON : 0,
                      host::makeLParam(at.x(), at.y()));
}

RThread* gThread;
int gPass;
bool gEnded;

// The last idle task of every pass: ends the run, or moves the clock on and
// posts the next mouse message.
void drive(OMLinkArgument)
{
    if (gExhausted || !gThread->isLoaded() || OMApp::exitPending() || ++gPass > kPasses) {
        gEnded = true;
        return;
    }
    // The loop's empty poll has moved it 1 ms.
    static_cast<host::VirtualClock&>(host::clock()).advance(kPassMs - 1);
    OMTrinketWorld& world = gStage->world();
    // The mouse starts at the stage's corner.
    if (gPass == 1)
        host::postMessage(world.getHandle(), host::WM_MOUSEMOVE, 0, host::makeLParam(0, 0));
    else
        visit(world, gPass - 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gInput.assign(reinterpret_cast<const char*>(data), size);
    // Every run starts as a fresh program does: the clock at 1,000 ms, no
    // period counted yet, the same random numbers.
    static_cast<host::VirtualClock&>(host::clock()).set(1000);
    RScriptThreads::get().periodMark = 0;
    std::srand(1);
    gServed = gAnimation;
    gDisplay->restart();
    gExhausted = false;
    gUnloads = 0;
    if (!gStage) {
        gStage = std::make_unique<QvmpsStage>(true);
        gMade = stateOf(gStage->world());
    }
    OMTrinketWorld& world = gStage->world();
    // No input of an earlier run is left, as when the loop starts.
    OMEvent::flushInput();
    auto thread = std::make_unique<RThread>("fuzz.mps", &openInput);
    OMFunctionLink unloaded(&countUnload, 0);
    thread->setEndedLink(&unloaded);
    gThread = thread.get();
    gPass = 0;
    OMIdleHook driver(OMFunctionLink(&drive, 0), 0xFFFFFFFFu);
    OMApp& app = *OMApp::getApp();
    app.addIdleHook(&driver);
    thread->wake();
    // The passes of the application's loop (OMApp::run), without the whole
    // redraw with which the loop starts.
    gEnded = false;
    while (!gEnded) {
        host::MSG msg;
        if (host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE)) {
            OMEvent::setCurrent(msg);
            app.beforeDispatch();
            msg = OMEvent::getCurrent();
            if (msg.message != host::WM_NULL) {
                host::translateMessage(msg);
                host::dispatchMessage(msg);
            }
            app.afterDispatch();
        }
        app.runIdleHooks();
    }
    thread.reset();
    gThread = nullptr;
    if (!(stateOf(world) == gMade))
        gStage.reset();
    RThread::takeRunTimeError();
    RThread::clearScriptStack();
    OMScriptArgs::clear();
    OMApp::clearPendingExit();
    return 0;
}

void fuzzEntry()
{
    auto display = std::make_unique<BoundedDisplay>();
    gDisplay = display.get();
    std::unique_ptr<host::Display> previous = host::useDisplay(std::move(display));
    auto* app = new OMApp(2, OMRect(0, 0, 640, 480), 8);
    // The loop's start: the frame drawn and the program active.
    OMIdleHook settle(OMFunctionLink([](OMLinkArgument) { OMApp::getApp()->quit(); }, 0), 0xFFFFFFFFu);
    app->addIdleHook(&settle);
    app->run();
    RThread::setLogSink(&dropLine);
    tools::AseqDescription animation;
    std::string error;
    if (!tools::parseAseqDescription(kAnimation, animation, error) || !tools::writeAseq(animation, gAnimation, error))
        std::abort();
    OMAnimation::setSourceHook(&serveAnimation);
    enginefuzz::runDriver(&LLVMFuzzerTestOneInput);
    gStage.reset();
    OMAnimation::setSourceHook(nullptr);
    RThread::setLogSink(nullptr);
    delete app;
    host::useDisplay(std::move(previous));
}

int main(int argc, char** argv)
{
    // Scripts name files (scripts, movies): none is there.
    return enginefuzz::main(argc, argv, "rscript_run_fuzz", {"--host-time-limit=0", "--host-drive-c=/dev/null/c"});
}
