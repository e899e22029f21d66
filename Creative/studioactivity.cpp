/*
 * Runs the life of the activities: making one, replacing it, passing stage input to it and closing
 * the program. A switch is noted in activityIndex and pendingSwitch, then carried out by an idle
 * hook that deletes the old activity before calling the new row's factory. A requested quit waits
 * in pendingQuit the same way, while studioLeaving shuts out further switches. The input handlers
 * fire the links in activityLinks, which the base destructor clears, so a new activity has to
 * install its own.
 */
#include "Creative/studioactivity.h"

#include <string>
#include <vector>

#include "Creative/overlaypanel.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/resourcebytes.h"
#include "Creative/studioanimations.h"
#include "Creative/studiomain.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studioworld.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/ui/loop_nesting.h"
#include "omapp.h"
#include "omevent.h"
#include "omistream.h"
#include "omlink.h"
#include "omnfnt.h"
#include "omresfile.h"
#include "omutil.h"

StudioActivityFactory activityFactories[kActivityCount] = {};
StudioActivity* currentActivity = nullptr;
int32_t activityIndex = -1;
OMIdleHook* pendingSwitch = nullptr;
OMIdleHook* pendingQuit = nullptr;
bool studioLeaving = false;
int32_t musicKey = 13;
bool overlayEnabled = false;
bool optionsEnabled = false;

namespace {

constexpr int32_t kDefaultMusicKey = 13;
constexpr int16_t kMusicKeyText = 29202;
// Backspace, Tab and Enter reach the stage under the engine's own codes.
constexpr uintptr_t kEngineBackspace = 0xE800;
constexpr uintptr_t kEngineTab = 0xE801;
constexpr uintptr_t kEngineEnter = 0xE802;

enum LinkSlot { kIdleLink, kCloseLink, kKeyLink, kMouseMoveLink, kTypedKeyLink, kLinkCount };
OMLink* activityLinks[kLinkCount] = {};
// The session's end wrote the player's file from a nested loop: the
// teardown does not write it again.
bool savedForEnd = false;

void runPendingSwitchTask(OMLinkArgument)
{
    runPendingSwitch();
}

void runPendingQuitTask(OMLinkArgument)
{
    quitStudio();
}

void suspendStage()
{
    if (studioStage)
        studioStage->suspendInput();
}

void resumeStage()
{
    if (studioStage)
        studioStage->resumeInput();
}

// Takes a pending task out of the loop and deletes it (also from inside its
// own link, which touches nothing after the call).
void dropIdleTask(OMIdleHook*& task)
{
    if (!task)
        return;
    // Without an application there is no loop to leave, but the task is still deleted and its
    // pointer cleared.
    if (OMApp* app = OMApp::getApp())
        app->removeIdleHook(task);
    delete task;
    task = nullptr;
}

void dropPendingSwitch() { dropIdleTask(pendingSwitch); }
void dropPendingQuit() { dropIdleTask(pendingQuit); }

// No activity is current while the leaving one is deleted.
void deleteCurrentActivity()
{
    StudioActivity* leaving = currentActivity;
    currentActivity = nullptr;
    delete leaving;
}

} // namespace

// Runs inside the factory call, when activityIndex already holds the row being made.
StudioActivity::StudioActivity() : row_(activityIndex) {}

StudioActivity::~StudioActivity()
{
    const std::string name = "activity " + std::to_string(row_);
    host::checkNotRunning(this, name.c_str());
    resetActivityLinks();
    // The newest group goes first, the reverse of the order in which newGroupAndOwner recorded
    // them.
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group)
        removeAnimationGroup(*group);
    for (auto owner = owners_.rbegin(); owner != owners_.rend(); ++owner)
        removeOwnerSounds(*owner);
    for (auto font = fonts_.rbegin(); font != fonts_.rend(); ++font) {
        // The font was built on its stream, so it is deleted before the stream.
        delete font->second;
        delete font->first;
    }
    files_.closeAll();
}

OMNFNTFont* StudioActivity::openFont(int16_t id)
{
    OMIStream* resource = OMResFile::openResource(id, "NFNT", -1);
    if (!resource)
        return nullptr;
    auto* font = new OMNFNTFont(resource);
    fonts_.emplace_back(resource, font);
    return font;
}

void StudioActivity::newGroupAndOwner(int32_t& group, int32_t& owner)
{
    group = newAnimationGroup();
    setCurrentAnimationGroup(group);
    groups_.push_back(group);
    owner = newSoundOwnerKey();
    setCurrentSoundOwner(owner);
    owners_.push_back(owner);
}

// The first request wins: with 2 pending, a call for 3 leaves activityIndex at 2. A call with -1
// acts at once and keeps activityIndex as it was.
void switchActivity(int32_t n)
{
    suspendStage();
    if (studioStage)
        studioStage->setMouseDownLink(nullptr);
    if (n == -1) {
        dropPendingSwitch();
        deleteCurrentActivity();
    } else if (!pendingSwitch && !studioLeaving) {
        pendingSwitch = new OMIdleHook(OMFunctionLink(&runPendingSwitchTask, 0), 0);
        if (OMApp* app = OMApp::getApp())
            app->addIdleHook(pendingSwitch);
        activityIndex = n;
    }
    resumeStage();
}

void runPendingSwitch()
{
    suspendStage();
    // With the old hook gone before the factory runs, the new activity's constructor can already
    // ask for a switch of its own.
    dropPendingSwitch();
    deleteCurrentActivity();
    const bool inTable = activityIndex >= 0 && activityIndex < kActivityCount;
    const StudioActivityFactory factory = inTable ? activityFactories[activityIndex] : nullptr;
    host::logEvent("activity", std::to_string(activityIndex) + (factory ? "" : " none"));
    // currentActivity stays null until the constructor has returned, and also when the row is
    // empty or out of range.
    if (factory)
        currentActivity = factory();
    resumeStage();
}

void changeActivity(int32_t n)
{
    // The goodbye plays over the activity as it is.
    if (studioLeaving)
        return;
    blankStage();
    // For a numbered activity this only queues the switch, so the old one still exists during the
    // save below.
    switchActivity(n);
    if (studioUserFile)
        studioUserFile->save();
}

int32_t getActivityIndex()
{
    return activityIndex;
}

void setActivityIdleLink(const OMLink* link) { OMInstallLink(activityLinks[kIdleLink], link); }
void setActivityCloseLink(const OMLink* link) { OMInstallLink(activityLinks[kCloseLink], link); }
void setActivityKeyLink(const OMLink* link) { OMInstallLink(activityLinks[kKeyLink], link); }
void setActivityMouseMoveLink(const OMLink* link) { OMInstallLink(activityLinks[kMouseMoveLink], link); }
void setActivityTypedKeyLink(const OMLink* link) { OMInstallLink(activityLinks[kTypedKeyLink], link); }

void resetActivityLinks()
{
    // Both flags go off before the panels come down, so panelIdleTask does not raise them again.
    overlayEnabled = false;
    optionsEnabled = false;
    hideOverlayPanel();
    hidePictureOptionsPanel();
    for (OMLink*& link : activityLinks)
        OMInstallLink(link, nullptr);
}

void quitStudio()
{
    dropPendingQuit();
    studioLeaving = true;
    blankStage();
    // The activity goes before the file is saved, because its destructor still writes its share of
    // the player's record.
    switchActivity(-1);
    if (studioUserFile) {
        if (!savedForEnd)
            studioUserFile->save();
        delete studioUserFile;
        // The null pointer makes a second quitStudio skip both the save and the delete.
        studioUserFile = nullptr;
    }
    if (OMApp* app = OMApp::getApp())
        app->quit();
}

void saveStudioForEnd()
{
    // A quit left pending would call quitStudio on an idle pass and delete the activity while its
    // code is still on the stack.
    dropPendingQuit();
    beginLeaving();
    // The activity's work goes into the record first, so that the file saved below includes it.
    if (currentActivity)
        currentActivity->saveWork();
    if (studioUserFile && !savedForEnd) {
        // Set before the save, so another close in the nested loop does not write again and
        // quitStudio skips its own save.
        savedForEnd = true;
        studioUserFile->save();
    }
    if (OMApp* app = OMApp::getApp())
        app->quit();
}

void beginLeaving()
{
    studioLeaving = true;
    // activityIndex keeps the number of a switch dropped here, although that activity is not made.
    dropPendingSwitch();
}

void requestQuit()
{
    beginLeaving();
    // Repeated requests share one hook, so the quit is queued once.
    if (pendingQuit)
        return;
    pendingQuit = new OMIdleHook(OMFunctionLink(&runPendingQuitTask, 0), 0);
    if (OMApp* app = OMApp::getApp())
        app->addIdleHook(pendingQuit);
}

void onStudioClose()
{
    // The end of the session saves the visit at once: there is no later.
    // From a nested loop (a dialog or an alert the activity's code opened)
    // nothing is deleted under that code: the teardown follows the loop.
    if (OMApp::isEndingSession()) {
        host::answerClose(true);
        if (host::insideNestedLoop())
            saveStudioForEnd();
        else
            quitStudio();
        return;
    }
    // The goodbye plays to its end, or the quit is on its way.
    if (studioLeaving)
        return;
    if (!overlayEnabled) {
        host::answerClose(true);
        requestQuit();
        return;
    }
    OMFireLink(activityLinks[kCloseLink]);
    const uint32_t now = getMilliseconds();
    // Until the panel is up, a further close moves the deadline on.
    if (!overlayPanelUp) {
        overlayDeadline = now + kOverlayGoodbyeDelay;
        overlayRequested = true;
    } else if (int32_t(now - overlayDeadline) >= 0) {
        overlayGoodbye();
    }
}

void panelIdleTask()
{
    // The requested flags hold what is wanted and the up flags what is shown, and a pass brings
    // the two into line. While its enabled flag is off, a panel is left as it is.
    if (overlayEnabled) {
        if (!overlayPanelUp && overlayRequested)
            showOverlayPanel();
        else if (overlayPanelUp && !overlayRequested)
            hideOverlayPanel();
    }
    if (optionsEnabled) {
        if (!pictureOptionsUp && pictureOptionsRequested)
            showPictureOptionsPanel();
        else if (pictureOptionsUp && !pictureOptionsRequested)
            hidePictureOptionsPanel();
    }
    // Fired last, so a panel requested by this link is raised on a later pass.
    OMFireLink(activityLinks[kIdleLink]);
}

bool isMusicKey(uintptr_t key)
{
    if (key == uintptr_t(musicKey))
        return true;
    switch (musicKey) {
    case 8:
        return key == kEngineBackspace;
    case 9:
        return key == kEngineTab;
    case 13:
        return key == kEngineEnter;
    default:
        return false;
    }
}

void onStageKey()
{
    if (isControlKeyPressed() && isMusicKey(OMEvent::getKey()))
        toggleMusic();
    // The activity gets the key even when it has just toggled the music.
    OMFireLink(activityLinks[kKeyLink]);
}

void onStageTypedKey()
{
    OMFireLink(activityLinks[kTypedKeyLink]);
}

void onStageMouseMove()
{
    if (overlayPanelUp || overlayRequested)
        return;
    OMFireLink(activityLinks[kMouseMoveLink]);
}

void loadMusicKey()
{
    const std::vector<uint8_t> text = readResourceBytes(kMusicKeyText, "TEXT");
    if (text.empty())
        return;
    char c = char(text[0]);
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    // The letter's place in the alphabet is its control code: 'd' becomes 'D' and gives 4. Other
    // characters leave musicKey unchanged.
    if (c >= 'A' && c <= 'Z')
        musicKey = c - 'A' + 1;
}

void resetActivityState()
{
    dropPendingSwitch();
    dropPendingQuit();
    studioLeaving = false;
    savedForEnd = false;
    deleteCurrentActivity();
    // The activity's destructor has done this already; the call here covers the case where none
    // was current.
    resetActivityLinks();
    activityIndex = -1;
    musicKey = kDefaultMusicKey;
}
