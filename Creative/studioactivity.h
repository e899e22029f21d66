#pragma once
// The activities: one on screen at a time, made from the activity table by
// number. A switch or a quit asked for from inside an activity (a click, a
// completion link, a timer) waits for the next idle pass of the loop, and
// the session's end met inside a nested loop for the end of the loop, so
// that no activity is deleted inside one of its own callbacks. The
// program-wide input handlers forward to the links the current activity installs, and the close and
// quit procedures live here.
#include <cstdint>
#include <utility>
#include <vector>

#include "Creative/resourcefiles.h"

class OMIdleHook;
class OMIStream;
class OMLink;
class OMNFNTFont;

// The interface of every activity. Its constructor builds its screen and
// installs its links; its destructor frees what it made (the links are
// cleared here whatever it does).
//
// The set-up every activity shares is kept here, and so is its teardown,
// whose order matters: the activity opens its files, its fonts, then makes
// its animation group and sound owner (current from then on) and its screen
// layout; once its own destructor and members are gone (the layout with
// them), its animations go, then its sounds, its fonts, and its files last.
class StudioActivity {
public:
    StudioActivity();
    StudioActivity(const StudioActivity&) = delete;
    StudioActivity& operator=(const StudioActivity&) = delete;
    // The activity's own state machine, called from its own links.
    virtual void handler(int32_t state) = 0;
    // What the child made and the visit's share of the player's record,
    // written now (a picture, a calendar page, the record's fields): the
    // session's end met inside a nested loop calls it, and the activity's
    // destructor calls its own. Each part is written once: a second call
    // finds nothing changed.
    virtual void saveWork() {}
    // Ends the process (a line naming the activity) when its own code is
    // still on the stack.
    virtual ~StudioActivity();

protected:
    // Opens one of the activity's files (the cached-file service's for
    // openCachedFile); false once one could not be (an end under way).
    bool openFile(const char* name) { return files_.open(name); }
    bool openCachedFile(const char* name) { return files_.openCached(name); }
    // A font from the open files, kept to the activity's end; null when
    // there is none.
    OMNFNTFont* openFont(int16_t id);
    // A new animation group and sound owner, made current: what is made
    // from here on is the activity's, and goes at its end.
    void newGroupAndOwner(int32_t& group, int32_t& owner);

private:
    // The table row the activity was made for, for the check's line.
    int32_t row_;
    ResourceFileSet files_;
    std::vector<std::pair<OMIStream*, OMNFNTFont*>> fonts_;
    std::vector<int32_t> groups_;
    std::vector<int32_t> owners_;
};

// The clubhouse hub, the calendar, free painting, the music composer, the
// rhythm activity.
inline constexpr int32_t kActivityCount = 5;
using StudioActivityFactory = StudioActivity* (*)();
// Rows without a factory (activities still to come; tests put their own)
// make no activity.
extern StudioActivityFactory activityFactories[kActivityCount];

extern StudioActivity* currentActivity;
// The activity on screen or about to be made; -1 before the first.
extern int32_t activityIndex;
// The one-shot idle task that makes the next activity; null when none.
extern OMIdleHook* pendingSwitch;
// The one-shot idle task that quits; null when none.
extern OMIdleHook* pendingQuit;
// Set from the start of the goodbye, or a quit asked for, to the quit: the
// activity on screen stays as it is, and switches asked for meanwhile are
// dropped.
extern bool studioLeaving;
// The control-key code that toggles the music (13, Ctrl+M, by default).
extern int32_t musicKey;
// The current activity lets the loop show the overlay panel and the
// picture-options panel.
extern bool overlayEnabled;
extern bool optionsEnabled;

// Activity n (0-4) on the next idle pass, unless a switch is pending or the
// program is leaving; -1 deletes the current activity now and cancels a
// pending switch.
void switchActivity(int32_t n);
// The pending switch: the current activity goes and row activityIndex's
// comes ("activity N" logged, "activity N none" for an empty row).
void runPendingSwitch();
// The activities' way out: the stage blanked, the switch asked for, the
// player's record saved. Nothing once the program is leaving.
void changeActivity(int32_t n);
int32_t getActivityIndex();

void setActivityIdleLink(const OMLink* link);
void setActivityCloseLink(const OMLink* link);
void setActivityKeyLink(const OMLink* link);
void setActivityMouseMoveLink(const OMLink* link);
void setActivityTypedKeyLink(const OMLink* link);
// Both panels disabled and taken down, the five links cleared.
void resetActivityLinks();

// The stage blanked, the activity deleted, the player's file saved (unless
// the session's end saved it) and deleted, and the loop told to end. Only
// from the loop itself (its idle pass, the frame's close at the session's
// end met by the main loop, after the loop): code that an activity runs
// asks with requestQuit.
void quitStudio();
// The session's end met inside a nested loop (a dialog or an alert that
// the activity's own code opened): the activity's work and the player's
// file are written at once, nothing is torn down, and the loop told to end;
// the teardown (quitStudio after the loop) writes nothing again.
void saveStudioForEnd();
// The quit asked for from a callback that may run inside an activity's own
// code (a sound's end link, a click, a timer): it runs on the loop's next
// idle pass, so that nothing is deleted under the code that asked. The
// program is leaving from here on.
void requestQuit();
// The goodbye has begun: no activity leaves or comes any more; the quit
// follows when the goodbye ends.
void beginLeaving();

// Installed by start-up. The close of the frame or the stage: at the end of
// the session quits at once from the main loop, and from a nested loop saves
// and leaves the rest to the teardown after the loop; on the next idle pass while the activity keeps
// no overlay panel; otherwise asks for the panel, and a close a second or
// more after that says goodbye. Nothing while the program is leaving.
void onStudioClose();
// Each idle pass: raises and lowers the panels, then the activity's idle
// link.
void panelIdleTask();
// Every key that reaches the stage: Ctrl + the music key toggles the music,
// then the activity's key link.
void onStageKey();
// A key's release: the activity's typed-key link, once per key press.
void onStageTypedKey();
// The activity's mouse-move link while no panel is up or asked for.
void onStageMouseMove();

// The music key from TEXT 29202's first letter (a digit or other keeps
// Ctrl+M).
void loadMusicKey();
// Whether the key code (OMEvent::getKey) is the music key.
bool isMusicKey(uintptr_t key);

// Start-up's and teardown's reset of the state above (no activity, no
// links, no switch or quit pending, not leaving, the music key back to
// Ctrl+M).
void resetActivityState();
