// The reporter's start-up and shut-down.
#include "ttlmain.h"

#include "host/system/ending.h"

#include "omanimation.h"
#include "omapp.h"
#include "omcolor.h"
#include "omcursor.h"
#include "omdebug.h"
#include "omfilesys.h"
#include "omlink.h"
#include "ompalurl.h"
#include "omresource.h"
#include "omsound.h"
#include "omtrinket.h"
#include "omtworld.h"
#include "omutil.h"
#include "rthread.h"
#include "ttlform.h"
#include "ttlprocs.h"
#include "ttlres.h"
#include "ttlscreen.h"

// Runs the reporter from start to end: it reads the display settings, makes the application and,
// if the system check passes, builds the stage, hooks, cursors and script thread before entering
// the application's loop. The stage pointer is shared with the script procedures and is null
// before the stage is built and after it is deleted, so its users test it first. The script thread
// reports back through links, which suspend, resume or repaint the stage or ask the application to
// quit.
OMTrinketWorld* reporterStage = nullptr;

namespace {

constexpr int32_t kStageWidth = 640;
constexpr int32_t kStageHeight = 480;

void pauseSound(OMLinkArgument)
{
    OMSound::pauseDevice();
}

void resumeSound(OMLinkArgument)
{
    OMSound::resumeDevice();
}

// The stage's close box ends the reporter at once, a close a signal asked
// for too.
void closeReporter(OMLinkArgument)
{
    host::answerClose(true);
    if (OMApp* app = OMApp::getApp())
        app->quit();
}

// The script thread unloaded its script: the program ends.
void scriptEnded(OMLinkArgument)
{
    if (reporterStage)
        reporterStage->suspend();
    if (OMApp* app = OMApp::getApp())
        app->quit();
}

// A yield of a text stops the stage; any other runs it again, repainted
// when the script asked for it.
void scriptYielded(OMLinkArgument threadArgument)
{
    // The link carries the thread's address as its argument, so the cast undoes the one made in
    // reporterMain.
    const RThread* thread = reinterpret_cast<const RThread*>(threadArgument);
    if (!reporterStage)
        return;
    if (thread->yieldWasText()) {
        reporterStage->suspend();
        return;
    }
    reporterStage->resume();
    if (thread->getRepaint())
        reporterStage->paint();
}

// The trace's "w" channel writes into the debug window.
void traceToDebugWindow(OMLinkArgument text)
{
    addDebugLine(reinterpret_cast<const char*>(text));
}

OMRect stageRectangle()
{
    OMRect stage(0, 0, kStageWidth, kStageHeight);
    const OMRect screen = getScreenRect(0);
    // Centres the stage on a wider screen: at 1024 x 768 it moves by (1024 - 640) / 2 = 192 across
    // and (768 - 480) / 2 = 144 down. On a screen 640 wide it stays at the corner, whatever the
    // height.
    if (screen.width() > kStageWidth)
        stage.offset((screen.width() - kStageWidth) / 2, (screen.height() - kStageHeight) / 2);
    return stage;
}

} // namespace

void reporterMain()
{
    int32_t directDraw = 0;
    int32_t highColor = 0;
    QMXInit(kStageWidth, kStageHeight, &directDraw, &highColor, nullptr);
    const OMRect stageRect = stageRectangle();
    const OMColor background = directDraw ? OMColor(-2) : OMColor(0, 0, 0);
    // High colour counts only together with DirectDraw; without it the depth is 8 even when the
    // setting is on.
    OMApp* app = new OMApp(3, stageRect, background, directDraw && highColor ? 16 : 8);

    OMResourceModule* cursorFile = nullptr;
    OMCursor* cursor1 = nullptr;
    OMCursor* cursor2 = nullptr;
    RThread* thread = nullptr;
    // After a failed check the pointers above are still null, so the deletions at the end do
    // nothing for them and the teardown needs no second path.
    if (verifySystem()) {
        const OMFunctionLink pause(&pauseSound, 0);
        const OMFunctionLink resume(&resumeSound, 0);
        app->setDeactivatedLink(&pause);
        app->setSuspendedLink(&pause);
        app->setActivatedLink(&resume);
        app->setResumedLink(&resume);

        reporterStage = new OMTrinketWorld(stageRect, new OMPaletteURL, 1, -1, -1, 8, 0);
        const OMFunctionLink close(&closeReporter, 0);
        reporterStage->setCloseLink(&close);
        const OMMethodLink<OMTrinketWorld> paint(reporterStage, &OMTrinketWorld::paint);
        reporterStage->setPaintLink(&paint);

        registerStageProcedures();
        OMAnimation::setSourceHook(&findAnimation);
        const OMFunctionLink trace(&traceToDebugWindow, 0);
        RThread::setDebugWindowLink(&trace);

        appendResourceFile("cursor.rsc");
        cursorFile = new OMResourceModule("cursor.rsc");
        cursor1 = new OMCursor(1, cursorFile);
        cursor2 = new OMCursor(2, cursorFile);

        OMAnimation::setSoundHook(&getAOWaveSrc);
        setResourceExtension("rsc");
        OMAnimation::setPaletteHook(&findPalette);

        registerLibraryProcedures();

        OMTrinket::setDefaultFlyCursor(cursor1);
        OMTrinket::setDefaultDragCursor(cursor2);
        OMAnimation::setDefaultSoundSync(0);

        const char* script = "default.mps";
        OMFileStatus status;
        // autorun.mps is preferred when the lookup finds it; otherwise default.mps runs.
        if (OMFileSystem::getInfo("autorun.mps", status))
            script = "autorun.mps";
        thread = new RThread(script, nullptr);

        const OMFunctionLink ended(&scriptEnded, 0);
        thread->setEndedLink(&ended);
        const OMFunctionLink yielded(&scriptYielded, reinterpret_cast<OMLinkArgument>(thread));
        thread->setYieldLink(&yielded);

        reporterStage->show();
        thread->wake();
        // The loop is entered only with a built screen. If building fails, control drops straight
        // to the teardown.
        if (buildReporterScreen()) {
            giveCommandButtonsClicks();
            app->run();
        }
    }

    delete thread;
    delete reporterStage;
    // Cleared along with the deletion, so that a later test of the pointer finds no stage and not
    // a deleted one.
    reporterStage = nullptr;
    delete cursor1;
    delete cursor2;
    delete app;

    OMTrinket::setDefaultFlyCursor(nullptr);
    OMTrinket::setDefaultDragCursor(nullptr);
    // The module goes after the two cursors that were made from it.
    delete cursorFile;
    // These hooks are static settings that outlast the objects above, so each one set during the
    // start-up is taken back with null.
    RThread::setDebugWindowLink(nullptr);
    OMAnimation::setSourceHook(nullptr);
    OMAnimation::setSoundHook(nullptr);
    OMAnimation::setPaletteHook(nullptr);
    clearResourceFiles();
}
