/*
 * Brings the creative program up in a set order, runs its event loop and takes it down again.
 * studioMain first does the steps that may still end the start without a window, then makes the
 * app and the stage, and on them the resource files, font, registries and cursor. The first
 * activity and the handlers follow, and the player's record is read last before the loop.
 * studioRunning marks the point from which studioTeardown has something to undo.
 */
#include "Creative/studiomain.h"

#include <cstdlib>

#include "Creative/calendar/calendar.h"
#include "Creative/clubhouse/clubhouse.h"
#include "Creative/musicomp/musicompactivity.h"
#include "Creative/freeform/freeform.h"
#include "Creative/resourcefiles.h"
#include "Creative/rhythm/rhythmactivity.h"
#include "Creative/songfolders.h"
#include "Creative/studioactivity.h"
#include "Creative/studioanimations.h"
#include "Creative/studiocursors.h"
#include "Creative/studiopaths.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "Creative/studioworld.h"
#include "host/system/wall_clock.h"
#include "omapp.h"
#include "omcolor.h"
#include "omdialog.h"
#include "omistream.h"
#include "omlink.h"
#include "omnfnt.h"
#include "omresfile.h"
#include "omsound.h"
#include "omtdialog.h"
#include "omtrinket.h"
#include "omutil.h"

bool studioRunning = false;
StudioUserFile* studioUserFile = nullptr;
OMNFNTFont* studioFont = nullptr;
OMIStream* studioFontResource = nullptr;

namespace {

constexpr int kWindowedMode = 2;
constexpr int32_t kStageWidth = 640;
constexpr int32_t kStageHeight = 480;
constexpr int16_t kStudioFontId = 1018;
constexpr int16_t kArrowCursorId = 9;

OMIdleHook* panelTask = nullptr;
// "Cursors" (cached) and "CMSpeech", from the window to the teardown.
ResourceFileSet* studioFiles = nullptr;

// Links to the program-wide handlers, which take no argument.
template <void (*handler)()>
void call(OMLinkArgument)
{
    handler();
}

// The handler is a template argument, so each one gets its own call<handler> with a plain function
// address; the link's argument 0 is ignored.
template <void (*handler)()>
OMFunctionLink linkTo()
{
    return OMFunctionLink(&call<handler>, 0);
}

void makeStudioFont()
{
    studioFontResource = OMResFile::openResource(kStudioFontId, "NFNT", -1);
    // Without the resource studioFont stays null and the start goes on.
    if (!studioFontResource)
        return;
    studioFontResource->setBufferSize(-1);
    studioFontResource->deliver();
    // The stream is kept beside the font instead of being deleted here; teardown deletes the font
    // first, then the stream.
    studioFont = new OMNFNTFont(studioFontResource);
}

} // namespace

void installStudioHandlers()
{
    const OMFunctionLink close = linkTo<onStudioClose>();
    OMApp::getApp()->setCloseLink(&close);
    studioStage->setCloseLink(&close);
    panelTask = new OMIdleHook(linkTo<panelIdleTask>(), 0);
    OMApp::getApp()->addIdleHook(panelTask);
    const OMFunctionLink key = linkTo<onStageKey>();
    const OMFunctionLink typedKey = linkTo<onStageTypedKey>();
    const OMFunctionLink mouseMove = linkTo<onStageMouseMove>();
    studioStage->setKeyLink(&key);
    studioStage->setKeyUpLink(&typedKey);
    studioStage->setMouseMoveLink(&mouseMove);
}

void removeStudioHandlers()
{
    delete panelTask;
    panelTask = nullptr;
}

void studioMain()
{
    std::srand(unsigned(host::wallTime()));
    // Called for its effect: the path is worked out from the current folder now and kept for later
    // calls.
    getCDPath();
    setupSearchPath();
    setupSongFolders();
    // Neither the app nor the stage exists yet, so a plain return is enough here and below.
    if (!loadStudioUsers())
        return;
    // The CD is asked for before any window appears; an end that met its
    // dialog ends the start there.
    {
        // This set lasts only for the block; the one that stays open is made after the stage.
        ResourceFileSet cursors;
        if (!cursors.open("Cursors"))
            return;
    }

    const OMRect screen = getScreenRect(0);
    auto* app = new OMApp(kWindowedMode, screen, OMColor(0, 0, 0), getColorDepth(), 0);

    // Centres the stage: a 1024 x 768 screen gives left 192 and top 144. A screen smaller than the
    // stage gives negative values, so the stage overhangs evenly.
    const int32_t left = (screen.width() - kStageWidth) / 2;
    const int32_t top = (screen.height() - kStageHeight) / 2;
    studioStage = new StudioWorld(OMRect(left, top, left + kStageWidth, top + kStageHeight));

    studioFiles = new ResourceFileSet;
    studioFiles->openCached("Cursors");
    studioFiles->open("CMSpeech");
    makeStudioFont();

    createAnimationRegistry();
    newAnimationGroup();
    createSoundRegistry();
    // The key is dropped on purpose: createSoundRegistry has just set the counter to -1, so this
    // uses up key 0 and the next caller gets 1.
    newSoundOwnerKey();
    setStudioCursor(kArrowCursorId);
    showWaitCursor();
    OMTrinket::setDefaultVisible(1);
    OMSound::setBufferCount(32);
    OMSound::setPrefillCount(12);

    activityFactories[1] = &createCalendar;
    activityFactories[0] = &createClubHouse;
    activityFactories[2] = &createFreeform;
    activityFactories[3] = &MusicompActivity::make;
    activityFactories[4] = &RhythmActivity::make;
    switchActivity(0);
    installStudioHandlers();

    studioRunning = true;
    // Numbered dialogs (the print question 3200) go to the stage from here on.
    OMTrinketDialog::registerStageDialogs();
    stageDialogsEnabled = 1;
    // Must follow studioRunning = true, as hideWaitCursor acts only once start-up has finished.
    hideWaitCursor();
    loadMusicKey();
    setProductFlags();
    // Made once the installed products are known: a new record counts them
    // as introduced.
    studioUserFile = new StudioUserFile(userFilePath.c_str());
    // The constructor has read the header and filled the record with defaults; this lays the
    // stored record over them. A file holding just the header leaves the defaults.
    studioUserFile->readRecord();
    sayPlayersNotRead();
    app->run();

    // An end that bypassed the quit (the session's end, a time limit)
    // still writes the player's file back.
    if (studioUserFile)
        quitStudio();
    studioTeardown();
    delete app;
}

void studioTeardown()
{
    // The flag is cleared at the end, so a second call does nothing.
    if (!studioRunning)
        return;
    removeStudioHandlers();
    releaseCursors();
    // Stopping a sound can fire its stop link, so the sounds go while the stage still exists.
    deleteSoundRegistry();
    removeAllAnimations();
    deleteAnimationRegistry();
    delete studioFont;
    studioFont = nullptr;
    delete studioFontResource;
    studioFontResource = nullptr;
    delete studioFiles;
    studioFiles = nullptr;
    showSystemCursor();
    resetActivityState();
    delete studioStage;
    studioStage = nullptr;
    stageDialogsEnabled = 0;
    studioRunning = false;
}
