#pragma once
// The sound registry: every WAVE resource the activities play, loaded once
// per owner key and kept until its owner removes it, so that an activity
// plays, stops and removes sounds by number and drops all of its own when
// it ends. Owner keys wrap from 30000 to 1; start-up takes key 0 and the
// background music always plays under key 1.
//
// A sound's stop link may remove sounds (its own among them). Removals
// asked while a registry call is firing stop links wait until that call
// returns; the entry stays findable meanwhile and is not started again.
// Main thread only.
#include <cstdint>

#include "omlink.h"
#include "omlist.h"

class OMIStream;
class OMWaveSound;

struct StudioSoundEntry {
    int16_t id;               // WAVE resource number
    int32_t owner;            // owner key
    OMWaveSound* sound;       // owned
    OMIStream* resource;      // owned; null for the music's memory stream
    bool doomed = false;      // removed, waiting for the registry call to return
};

// The owner key of the activity on screen.
extern int32_t currentSoundOwner;

// Empties the registry and the keep list, sets the owner counter back to -1
// and the music on (start-up).
void createSoundRegistry();
// Stops and deletes every sound and forgets the keep list (teardown).
void deleteSoundRegistry();

// The next owner key: 0, 1, ..., 30000, 1, 2, ...
int32_t newSoundOwnerKey();
void setCurrentSoundOwner(int32_t key);

// The registered sound of (id, owner), made, registered and prepared on
// first use from the open resource files (dialog 4011 while none holds
// it). Null only for a number no resource can have (below 1).
OMWaveSound* getSound(int16_t id, int32_t owner);
bool preloadSound(int16_t id, int32_t owner);
// Plays once from the start (restarting it when it plays); a given stop
// link replaces the sound's, after the stop. True when the sound started
// (logged "sound ID"). A pause left on the stopped sound is cleared.
bool playSound(int16_t id, int32_t owner, const OMLink* stopLink);
bool playCurrent(int16_t id, const OMLink* stopLink);
// Stops it, then plays it once; when it ends the entry (id, the owner
// current then) is stopped and removed.
void playSoundOnce(int16_t id, int32_t owner);
// Plays from the start without end; held paused while the music is off.
bool playLooped(int16_t id, int32_t owner);
// Stops the sound (loading and registering it when it is not there yet).
bool stopSound(int16_t id, int32_t owner);
// Stops every sound that does not loop and is not paused, pausing it first:
// it stays marked paused until resumeSounds(false) or its next play.
void stopEffects();
// Pauses the first looping sound of the registry.
void pauseMusic();
// loopedOnly: resumes the first looping sound; otherwise every sound that
// does not loop.
void resumeSounds(bool loopedOnly);
// The music key: the music off pauses the first looping sound, on resumes it.
void toggleMusic();
bool isMusicOn();

// Deletes the sound and its resource stream; false when not registered.
bool removeSound(int16_t id, int32_t owner);
void removeOwnerSounds(int32_t owner);
void removeAllSounds();

// Sounds of these numbers are opened in blocks (size argument 0) instead
// of whole (-1).
void keepSoundResident(int16_t id);
bool isSoundResident(int16_t id);

// While set, a sound made by getSound reads this stream (not owned) and
// has no resource of its own: the background music's memory.
void setMusicOverride(OMIStream* stream);

// The entry of (id, owner), or null; nothing is loaded.
StudioSoundEntry* findSoundEntry(int16_t id, int32_t owner);
// The entries in the order they were made.
OMList<StudioSoundEntry>& soundEntries();
