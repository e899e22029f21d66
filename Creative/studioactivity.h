#pragma once
// The activities: one on screen at a time, made from the activity table by
// number. A switch or a quit asked for from inside an activity (a click, a
// completion link, a timer) waits for the next idle pass of the loop, so
// that no activity is deleted inside one of its own callbacks. The program-wide input handlers
// forward to the links the current activity installs, and the close and
// quit procedures live here.
#include <cstdint>

class OMIdleHook;
class OMLink;

// The interface of every activity. Its constructor builds its screen and
// installs its links; its destructor frees what it made (the links are
// cleared here whatever it does).
class StudioActivity {
public:
    StudioActivity() = default;
    StudioActivity(const StudioActivity&) = delete;
    StudioActivity& operator=(const StudioActivity&) = delete;
    // The activity's own state machine, called from its own links.
    virtual void handler(int32_t state) = 0;
    virtual ~StudioActivity();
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

// The stage blanked, the activity deleted, the player's file saved and
// deleted, and the loop told to end. Only from the loop itself (its idle
// pass, the frame's close at the session's end, after the loop): code that
// an activity runs asks with requestQuit.
void quitStudio();
// The quit asked for from a callback that may run inside an activity's own
// code (a sound's end link, a click, a timer): it runs on the loop's next
// idle pass, so that nothing is deleted under the code that asked. The
// program is leaving from here on.
void requestQuit();
// The goodbye has begun: no activity leaves or comes any more; the quit
// follows when the goodbye ends.
void beginLeaving();

// Installed by start-up. The close of the frame or the stage: quits at once
// at the end of the session; on the next idle pass while the activity keeps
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
