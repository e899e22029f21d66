#pragma once
// The composer's sound: one note channel on the music player for the
// current instrument, single notes for keys and drops, and the melody
// played slot by slot on beat timers (ticks of 1/60 s) at the tempo. The
// music system is opened before a note sounds and closed before speech,
// so the wave output is free again whenever a clip plays.
#include <cstdint>
#include <memory>

class DelayedLink;
class Melody;
class OMQTNoteChannel;

// What the screen does for the player: sound a queued key (lighting it),
// and take the light off when a played note ends.
class MelodyPlayerListener {
public:
    virtual void playQueuedKey(int32_t key) = 0;
    virtual void noteEnded() = 0;

protected:
    ~MelodyPlayerListener() = default;
};

// The run step's 125-millisecond beat: due once per period; a deadline
// more than 62 ms behind starts again from now.
class StepPacer {
public:
    static constexpr uint32_t kPeriod = 125;
    explicit StepPacer(uint32_t now) : deadline_(now + kPeriod) {}
    bool due(uint32_t now);

private:
    uint32_t deadline_;
};

class MelodyPlayer {
public:
    static constexpr int32_t kVelocity = 127;
    static constexpr int32_t kPolyphony = 2;

    explicit MelodyPlayer(Melody& melody);
    ~MelodyPlayer();
    MelodyPlayer(const MelodyPlayer&) = delete;
    MelodyPlayer& operator=(const MelodyPlayer&) = delete;

    void setListener(MelodyPlayerListener* listener) { listener_ = listener; }
    // The instrument number the channel takes (composerInstruments).
    void setInstrument(int32_t number) { instrument_ = number; }
    int32_t instrument() const { return instrument_; }
    // 0 to 2 (clamped).
    void setTempo(int32_t tempo);
    int32_t tempo() const { return tempo_; }

    bool playing() const;
    // From slot 0: its key is queued for the next step.
    void start();
    // Playing off, the sounding note ended, the cursor on slot 0.
    void stop();
    // The run step: a queued key is sounded.
    void step();
    int32_t queuedKey() const { return queuedKey_; }
    void clearQueue() { queuedKey_ = -1; }

    // The cursor's slot sounded for its length (playback): a rest silently.
    void playKey(int32_t key);
    // A pitch sounds (the last one ended when it differs).
    void sound(int32_t pitch, int32_t velocity);
    // The sounding note ends after that many beats.
    void endNoteAfter(int32_t beats);
    // The sounding note ends now.
    void stopSounding();
    int32_t soundingPitch() const { return lastPitch_; }
    // The channel deleted, the pitches forgotten, the music closed.
    void closeMusic();

private:
    void timerFired();

    Melody& melody_;
    MelodyPlayerListener* listener_ = nullptr;
    std::unique_ptr<OMQTNoteChannel> channel_;
    std::unique_ptr<DelayedLink> timer_;
    int32_t instrument_ = 1;
    int32_t tempo_ = 0;
    int32_t lastPitch_ = 0;
    int32_t queuedKey_ = -1;
    bool musicOpen_ = false;
};
