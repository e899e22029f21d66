#include "Creative/studiosounds.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Creative/ownernumbers.h"
#include "host/system/eventlog.h"
#include "omistream.h"
#include "omresfile.h"
#include "omwave.h"

int32_t currentSoundOwner = 0;

namespace {

struct SoundRegistry {
    OMList<StudioSoundEntry> entries;
    std::vector<int16_t> keepList;
    int32_t lastOwnerKey = -1;
    bool musicOn = true;
    OMIStream* musicOverride = nullptr;
    // Registry calls running; stop links fire inside them.
    int32_t calls = 0;
};

// Never destroyed: sounds may still be asked for while the program ends.
SoundRegistry& registry()
{
    static SoundRegistry& r = *new SoundRegistry;
    return r;
}

void eraseDoomed();

// A registry call: removals asked while it runs are carried out when the
// outermost one returns.
class RegistryCall {
public:
    RegistryCall() { ++registry().calls; }
    ~RegistryCall()
    {
        if (registry().calls == 1)
            eraseDoomed();
        --registry().calls;
    }
    RegistryCall(const RegistryCall&) = delete;
    RegistryCall& operator=(const RegistryCall&) = delete;
};

StudioSoundEntry* firstDoomed()
{
    for (OMListIterator<StudioSoundEntry> it(registry().entries); it.item(); it.next()) {
        if (it.item()->doomed)
            return it.item();
    }
    return nullptr;
}

// Runs inside the outermost call: the stop link a sound fires as it stops
// finds its entry (doomed) and only asks for more removals.
void eraseDoomed()
{
    while (StudioSoundEntry* entry = firstDoomed()) {
        entry->sound->stop();
        registry().entries.remove(entry);
        delete entry->sound;
        delete entry->resource;
        delete entry;
    }
}

// Marks the entry for removal at the end of the running call.
void doom(StudioSoundEntry* entry)
{
    entry->doomed = true;
}

// A stopped sound keeps a pause it was given (stopEffects pauses before it
// stops): it would start held. A sound asked to play plays.
void clearHeldPause(OMWaveSound* sound)
{
    if (sound->isPaused())
        sound->resume();
}

// Stops the sound and starts it again from the start with the repeat count
// (held paused when asked). The stop link goes in after the stop: the old
// link fires for the old play and may remove the sound, which is then not
// started again.
bool restartSound(int16_t id, int32_t owner, const OMLink* stopLink, int32_t repeat, bool held)
{
    RegistryCall call;
    OMWaveSound* sound = getSound(id, owner);
    if (!sound)
        return false;
    sound->stop();
    if (findSoundEntry(id, owner)->doomed)
        return false;
    clearHeldPause(sound);
    if (stopLink)
        sound->setStoppedLink(stopLink);
    sound->setRepeat(repeat);
    if (held)
        sound->pause();
    const int32_t played = sound->play(1);
    if (played && !sound->isPaused())
        host::logEvent("sound", std::to_string(id));
    return played != 0;
}

// playSoundOnce's stop link: the entry of the owner current when it ends.
void stopAndRemove(OMLinkArgument id)
{
    stopSound(int16_t(id), currentSoundOwner);
    removeSound(int16_t(id), currentSoundOwner);
}

} // namespace

void createSoundRegistry()
{
    removeAllSounds();
    SoundRegistry& r = registry();
    r.keepList.clear();
    r.lastOwnerKey = -1;
    r.musicOn = true;
    r.musicOverride = nullptr;
}

void deleteSoundRegistry()
{
    removeAllSounds();
    registry().keepList.clear();
}

int32_t newSoundOwnerKey()
{
    return nextOwnerNumber(registry().lastOwnerKey);
}

void setCurrentSoundOwner(int32_t key)
{
    currentSoundOwner = key;
}

StudioSoundEntry* findSoundEntry(int16_t id, int32_t owner)
{
    for (OMListIterator<StudioSoundEntry> it(registry().entries); it.item(); it.next()) {
        if (it.item()->id == id && it.item()->owner == owner)
            return it.item();
    }
    return nullptr;
}

OMList<StudioSoundEntry>& soundEntries()
{
    return registry().entries;
}

OMWaveSound* getSound(int16_t id, int32_t owner)
{
    if (StudioSoundEntry* entry = findSoundEntry(id, owner))
        return entry->sound;
    SoundRegistry& r = registry();
    OMIStream* resource = nullptr;
    OMIStream* stream = r.musicOverride;
    if (!stream) {
        resource = OMResFile::openResource(id, "WAVE", isSoundResident(id) ? 0 : -1);
        if (!resource)
            return nullptr;
        stream = resource;
    }
    auto* entry = new StudioSoundEntry{id, owner, new OMWaveSound(stream, 0), resource};
    r.entries.append(entry);
    entry->sound->open();
    return entry->sound;
}

bool preloadSound(int16_t id, int32_t owner)
{
    return getSound(id, owner) != nullptr;
}

bool playSound(int16_t id, int32_t owner, const OMLink* stopLink)
{
    return restartSound(id, owner, stopLink, 1, false);
}

bool playCurrent(int16_t id, const OMLink* stopLink)
{
    return playSound(id, currentSoundOwner, stopLink);
}

void playSoundOnce(int16_t id, int32_t owner)
{
    RegistryCall call;
    stopSound(id, owner);
    const OMFunctionLink link(&stopAndRemove, id);
    playSound(id, owner, &link);
}

bool playLooped(int16_t id, int32_t owner)
{
    return restartSound(id, owner, nullptr, -1, !registry().musicOn);
}

bool stopSound(int16_t id, int32_t owner)
{
    RegistryCall call;
    OMWaveSound* sound = getSound(id, owner);
    if (!sound)
        return false;
    sound->stop();
    return true;
}

void stopEffects()
{
    RegistryCall call;
    // Each stop may fire a link that changes the registry: the walk starts
    // over after every one.
    for (;;) {
        StudioSoundEntry* found = nullptr;
        for (OMListIterator<StudioSoundEntry> it(registry().entries); it.item(); it.next()) {
            OMWaveSound* sound = it.item()->sound;
            if (sound->getRepeat() != -1 && !sound->isPaused()) {
                found = it.item();
                break;
            }
        }
        if (!found)
            return;
        found->sound->pause();
        found->sound->stop();
    }
}

namespace {

OMWaveSound* firstLooping()
{
    for (OMListIterator<StudioSoundEntry> it(registry().entries); it.item(); it.next()) {
        if (it.item()->sound->getRepeat() == -1)
            return it.item()->sound;
    }
    return nullptr;
}

} // namespace

void pauseMusic()
{
    RegistryCall call;
    if (OMWaveSound* sound = firstLooping())
        sound->pause();
}

void resumeSounds(bool loopedOnly)
{
    RegistryCall call;
    if (loopedOnly) {
        if (OMWaveSound* sound = firstLooping())
            sound->resume();
        return;
    }
    std::vector<OMWaveSound*> effects;
    for (OMListIterator<StudioSoundEntry> it(registry().entries); it.item(); it.next()) {
        if (it.item()->sound->getRepeat() != -1 && !it.item()->doomed)
            effects.push_back(it.item()->sound);
    }
    // Resuming fires no stop link: the sounds gathered stay.
    for (OMWaveSound* sound : effects)
        sound->resume();
}

void toggleMusic()
{
    SoundRegistry& r = registry();
    r.musicOn = !r.musicOn;
    if (!r.musicOn)
        pauseMusic();
    else
        resumeSounds(true);
}

bool isMusicOn()
{
    return registry().musicOn;
}

bool removeSound(int16_t id, int32_t owner)
{
    RegistryCall call;
    StudioSoundEntry* entry = findSoundEntry(id, owner);
    if (!entry)
        return false;
    doom(entry);
    return true;
}

void removeOwnerSounds(int32_t owner)
{
    RegistryCall call;
    for (OMListIterator<StudioSoundEntry> it(registry().entries); it.item(); it.next()) {
        if (it.item()->owner == owner)
            doom(it.item());
    }
}

void removeAllSounds()
{
    RegistryCall call;
    for (OMListIterator<StudioSoundEntry> it(registry().entries); it.item(); it.next())
        doom(it.item());
}

void keepSoundResident(int16_t id)
{
    std::vector<int16_t>& keep = registry().keepList;
    if (std::find(keep.begin(), keep.end(), id) == keep.end())
        keep.push_back(id);
}

bool isSoundResident(int16_t id)
{
    const std::vector<int16_t>& keep = registry().keepList;
    return std::find(keep.begin(), keep.end(), id) != keep.end();
}

void setMusicOverride(OMIStream* stream)
{
    registry().musicOverride = stream;
}
