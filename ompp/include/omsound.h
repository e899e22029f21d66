#pragma once
// OMSound: what every sound has (volume, repeat count, the four event links)
// and the operations animations, buttons and programs call; and, as static
// operations, the controls of the one wave output that all sounds share.
#include <cstdint>

#include "omlink.h"

class OMSound {
public:
    OMSound() = default;
    virtual ~OMSound();
    OMSound(const OMSound&) = delete;
    OMSound& operator=(const OMSound&) = delete;

    // Virtual operations, in this order.
    virtual const char* className() const = 0;
    // Queues the sound; async 0 returns only when it has ended. 1 when queued.
    virtual int32_t play(int32_t async = 1) = 0;
    // 0 only when the sound was deleted by its own stopped callback.
    virtual int32_t stop() = 0;
    virtual int32_t open() = 0;
    virtual int32_t close() = 0;
    virtual void setVolume(int32_t volume) = 0;
    virtual int32_t getVolume() const = 0;
    // Milliseconds.
    virtual int32_t getLength() const = 0;
    virtual int32_t pause() = 0;
    virtual int32_t resume() = 0;
    // The events: each fires its link when one is installed.
    virtual void started() { OMFireLink(startedLink_); }
    virtual void stopped() { OMFireLink(stoppedLink_); }
    virtual void paused() { OMFireLink(pausedLink_); }
    virtual void resumed() { OMFireLink(resumedLink_); }
    virtual int32_t wait() = 0;

    // -1 plays until stopped, n >= 1 plays n times; anything else is ignored.
    void setRepeat(int32_t count) { if (count == -1 || count >= 1) repeat_ = count; }
    int32_t getRepeat() const { return repeat_; }

    void setStartedLink(const OMLink* link) { OMInstallLink(startedLink_, link); }
    void setStoppedLink(const OMLink* link) { OMInstallLink(stoppedLink_, link); }
    void setPausedLink(const OMLink* link) { OMInstallLink(pausedLink_, link); }
    void setResumedLink(const OMLink* link) { OMInstallLink(resumedLink_, link); }
    OMLink* getStartedLink() const { return startedLink_; }
    OMLink* getStoppedLink() const { return stoppedLink_; }
    OMLink* getPausedLink() const { return pausedLink_; }
    OMLink* getResumedLink() const { return resumedLink_; }

    bool isOpen() const { return opened_ != 0; }
    bool isStarted() const { return started_ != 0; }
    bool isPaused() const { return paused_ != 0; }
    int32_t getPlaysDone() const { return playsDone_; }

    // The shared output (the mixer). openDevice tests the device at 11025
    // and 22050 Hz and, with keepOpen, leaves it open at 22050 Hz.
    static int32_t openDevice(int32_t keepOpen);
    static void closeDevice();
    static void pauseDevice();
    static void resumeDevice();
    static void pauseAll();
    static void resumeAll();
    static void stopAll();
    // Only while no OMWaveSound exists, and n > 1.
    static void setBufferCount(int32_t n);
    // 2 <= n <= buffer count.
    static void setPrefillCount(int32_t n);
    static int32_t getBufferSize();
    static int32_t getBufferCount();
    static int32_t getPrefillCount();
    static int32_t getLowMark();
    // A listener is fired with how long, in milliseconds, the output stood
    // still (a device pause, or an underrun). It stays the caller's.
    static void addTimingListener(OMLink* listener);
    static void removeTimingListener(OMLink* listener);

protected:
    OMLink* startedLink_ = nullptr;
    OMLink* stoppedLink_ = nullptr;
    OMLink* pausedLink_ = nullptr;
    OMLink* resumedLink_ = nullptr;
    int32_t volume_ = 100;
    int32_t opened_ = 0;
    int32_t started_ = 0;
    int32_t repeat_ = 1;
    int32_t playsDone_ = 0;
    int32_t paused_ = 0;
};
