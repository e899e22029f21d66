#pragma once
// RSound: the reporter's script object for one named sound, a "WAVE"
// resource read through the wave source hook (OMAnimation's sound hook).
// A script loads, plays, stops and repeats it and hears "soundStarted" and
// "soundFinished". Not a trinket: nothing is drawn. Each play that really
// starts goes to the event log as "sound ID".
#include <cstdint>

#include "omscrptb.h"

class OMIStream;
class OMWaveSound;

class RSound : public OMScriptableObject {
public:
    // The volume of every new sound, on OMWaveSound's scale 0 to 100.
    static constexpr int32_t kVolume = 100;

    explicit RSound(int16_t soundId) : soundId_(soundId) {}
    // Takes the sound's links off first, so that a sound deleted while it
    // plays fires nothing.
    ~RSound() override;
    RSound(const RSound&) = delete;

    OMScriptableObject* clone() override { return nullptr; }
    // "cached", "repeat", "soundFinished", "soundStarted", "clickSoundID",
    // the default method (play) and "stop"; not the parent's interface.
    void declareInterface() override;

    // Loads the sound when none is loaded; the cached flag tells whether
    // one is loaded then. Nothing changes while one is loaded.
    void cache();
    // Closes and deletes the loaded sound, if any.
    void uncache();
    // Loads the sound when needed, then plays it from the start: without
    // end when repeat is set, else once.
    void play();
    void stop();

    int16_t getSoundId() const { return soundId_; }
    int32_t getRepeat() const { return repeat_; }
    int32_t getCached() const { return cached_; }
    OMWaveSound* getSound() const { return sound_; }

private:
    // Without a wave source hook the program ends with OMDebug's fatal
    // report; a missing resource loads nothing.
    void load();
    void release();

    void setCachedText(const char* text);
    void getCachedText(OMScriptResult& out);
    void setRepeatText(const char* text);
    void getRepeatText(OMScriptResult& out);
    void getSoundIdText(OMScriptResult& out);
    void soundStarted();
    void soundFinished();

    int16_t soundId_;
    int32_t repeat_ = 0;
    int32_t cached_ = 0;
    OMIStream* stream_ = nullptr;
    OMWaveSound* sound_ = nullptr;
    // The event log has had "sound ID" for the current play.
    bool announced_ = false;
};
