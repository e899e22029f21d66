#include "Assessment/startup.h"

#include <cstdlib>
#include <string>

#include "Assessment/backgroundmusic.h"
#include "Assessment/builtins.h"
#include "Assessment/descriptorfile.h"
#include "Assessment/fontcache.h"
#include "Assessment/locators.h"
#include "Assessment/paths.h"
#include "Assessment/playerfiles.h"
#include "Assessment/settingsfile.h"
#include "Assessment/soundeffects.h"
#include "Assessment/startupdefaults.h"
#include "Assessment/trinketwatch.h"
#include "Creative/randombag.h"
#include "host/system/wall_clock.h"
#include "omalert.h"
#include "omanimation.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omcursor.h"
#include "omtrinket.h"
#include "omtworld.h"
#include "omutil.h"
#include "rdatfile.h"
#include "rpbutton.h"
#include "rtext.h"
#include "rthread.h"

namespace {

constexpr uint32_t kAlertFlags = 0x3000;
constexpr int32_t kStageWidth = 640;
constexpr int32_t kStageHeight = 480;
// The program carries no such cursor: the arrow stands in for it.
constexpr int16_t kCursorResource = 5;
constexpr char kDescriptorName[] = "ZNTDescriptor.txt";
constexpr char kFirstScript[] = "welcome.mps";
constexpr char kDisplayText[] = "This product requires at least a 640 x 480 256-color display. Please set your "
                                "display to 640 x 480 256-color and start again.";

struct Program {
    OMApp* app = nullptr;
    OMTrinketWorld* stage = nullptr;
    RThread* thread = nullptr;
    OMCursor* cursor = nullptr;
    OMCursor* stageCursor = nullptr;
};

Program gProgram;
StartupDefaults gDefaults;

// The CD path's descriptor (no backslash is added), else the current
// folder's; empty when neither reads.
std::string descriptorPath()
{
    const std::string onCD = cdPath() + kDescriptorName;
    if (fileExists(onCD.c_str()))
        return onCD;
    if (fileExists(kDescriptorName))
        return kDescriptorName;
    return {};
}

void repaintStage(OMLinkArgument)
{
    if (gProgram.stage)
        gProgram.stage->paint();
}

// Any key that reaches the stage counts as activity for the scripts' idle
// handlers.
void keyReachedStage(OMLinkArgument)
{
    RThread::resetIdleCounts();
}

// The cursor every trinket, button, animation and character starts with
// (null: none); the stage shows it at once where no trinket sets one.
void shareCursor(OMCursor* cursor)
{
    OMTrinket::setDefaultCursor(cursor, cursor != nullptr);
    OMTrinket::setDefaultFlyCursor(cursor);
    OMTrinket::setDefaultDragCursor(cursor);
    RPButton::setButtonCursor(cursor);
    RPButton::setButtonDragCursor(cursor);
    gDefaults.animationCursor = gDefaults.animationDownCursor = cursor;
    gDefaults.characterCursor = gDefaults.characterDownCursor = cursor;
}

void installCursors(OMTrinketWorld* stage)
{
    gProgram.cursor = new OMCursor(kCursorResource, nullptr);
    shareCursor(gProgram.cursor);
    gProgram.stageCursor = new OMCursor(kCursorResource, nullptr);
    stage->getCanvas()->setCursor(gProgram.stageCursor);
}

void installFinders()
{
    OMAnimation::setSourceHook(&findASEQ);
    OMAnimation::setSoundHook(&findWAVE);
    gDefaults.actionPictureLoader = &findASEQ;
    gDefaults.soundActionLoader = &findWAVEOf;
    FontCache::setNFNTLoader(&findNFNT);
    gDefaults.selListFontLoader = &findNFNT;
    RDatFile::setProgramItems(&settings::declareItems);
    RText::setNFNTURL(&FontCache::textNFNT);
    RText::setFontHook(&FontCache::textTrueType);
    RText::setFontReleaseHook(&FontCache::textRelease);
}

// What start-up installed goes with the objects it named.
void uninstall()
{
    OMAnimation::setSourceHook(nullptr);
    OMAnimation::setSoundHook(nullptr);
    FontCache::setNFNTLoader(nullptr);
    RText::setNFNTURL(nullptr);
    RText::setFontHook(nullptr);
    RText::setFontReleaseHook(nullptr);
    RDatFile::setProgramItems(nullptr);
    TrinketWatch::uninstall();
    gDefaults = StartupDefaults();
}

} // namespace

StartupDefaults& startupDefaults()
{
    return gDefaults;
}

OMTrinketWorld* programStage()
{
    return gProgram.stage;
}

RThread* scriptThread()
{
    return gProgram.thread;
}

void assessmentMain()
{
    const std::string descriptor = descriptorPath();
    if (descriptor.empty())
        return;
    loadDescriptor(descriptor.c_str());

    const OMRect screen = getScreenRect(0);
    if (screen.width() < kStageWidth || screen.height() < kStageHeight) {
        alertBox(kDisplayText, kAlertFlags, nullptr);
        deleteCurrentDescriptor();
        return;
    }
    const int32_t left = screen.width() / 2 - kStageWidth / 2;
    const int32_t top = screen.height() / 2 - kStageHeight / 2;
    const OMRect stageRect(left, top, left + kStageWidth, top + kStageHeight);

    gProgram.app = new OMApp(2, stageRect, OMColor(int32_t(0)), getColorDepth());
    // The resource files' tables are kept cached from the locator's first
    // request on. One seed for the whole run; the wall clock follows the
    // date setting.
    std::srand(unsigned(host::wallTime()));
    registerBuiltins();

    OMTrinketWorld* stage = new OMTrinketWorld(stageRect, nullptr, nullptr, 0);
    gProgram.stage = stage;
    stage->getOffscreenCanvas()->clear(OMColor(int32_t(0)));
    stage->getCanvas()->clear(OMColor(int32_t(0)));
    stage->show();

    const OMFunctionLink paintLink(&repaintStage, 0);
    stage->setPaintLink(&paintLink);
    const OMFunctionLink keyLink(&keyReachedStage, 0);
    stage->setKeyLink(&keyLink);
    gDefaults.keyboardStage = stage;

    installCursors(stage);
    installFinders();
    // Objects that hold others hear of their deletion.
    TrinketWatch::install();

    // Results made in this run without a choice are for this child only.
    roster::noteStartingChild();
    gProgram.thread = new RThread(kFirstScript, &locateScript);
    gProgram.thread->wake();
    gProgram.app->run();

    // However the loop ended (exec, a signal, the time limit), a recording
    // no confirmation kept is finished first. The roster writes nothing
    // here: every change was saved when it was made.
    finishResultsNotKept();
    roster::close();
    delete gProgram.thread;
    gProgram.thread = nullptr;
    // The effects, the music and its fade go before the loop's owner.
    stopAllSoundEffects();
    freeBackgroundMusic();
    delete gProgram.cursor;
    gProgram.cursor = nullptr;
    delete gProgram.stageCursor;
    gProgram.stageCursor = nullptr;
    // The defaults go with the cursors they named.
    shareCursor(nullptr);
    delete gProgram.stage;
    gProgram.stage = nullptr;
    deleteCurrentDescriptor();
    delete gProgram.app;
    gProgram.app = nullptr;
    uninstall();
    closeResourceFiles();
}
