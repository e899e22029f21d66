#pragma once
// RToon: the scripted cartoon sprite. An animation trinket that ignores its
// resource's timing and commands and steps through a range of records of
// its first sequence at its own rate, forwards or backwards, a given number
// of times, optionally painting every shown frame into the background. It
// never moves. Its events ("finished", "hit", "rectHit") are guarded
// against a handler that deletes it.
#include <cstdint>

#include "omanimation.h"

class RToon : public OMAnimation {
public:
    static constexpr int32_t kStopped = 0;
    static constexpr int32_t kOneFrame = 1;
    static constexpr int32_t kForward = 2;
    static constexpr int32_t kBackward = 3;

    // The stream is taken as OMAnimation takes it; the sprite joins the
    // default world.
    RToon(OMIStream* stream, int32_t x, int32_t y, int32_t id, int32_t visible, int32_t startFrame, int32_t stampFlag);
    ~RToon() override;

    OMScriptableObject* clone() override { return nullptr; }
    void declareInterface() override;
    void showFlyCursor() override;
    void onMouseUp() override;
    void onDrag() override {}
    void onDblClick() override {}
    void offsetBy(int32_t& dx, int32_t& dy) override {}
    void tick() override;

    // A run from first to last (either way), `repeat` passes (0 counts as
    // 1, -1 without end), the first step `delay` ticks from now (0: one
    // frame's ticks).
    void startToon(int32_t first, int32_t last, int32_t repeat, int32_t delay);
    // Shows that frame at the next step, then stops.
    void stopToon(int32_t frame);
    // Paints the current picture into the backdrop's background canvas at
    // the sprite's place; nothing without a backdrop.
    void stampIntoBackground();
    // Frames a second; a rate below 1 keeps the ticks per frame.
    void setRate(int32_t rate);
    // First, last, current and shown frame := n, shown at once.
    void setShownFrame(int32_t n);

    int32_t getStatus() const { return status_; }
    int32_t getShownFrame() const { return shownFrame_; }
    int32_t getFrames() const { return frames_; }
    int32_t getRate() const { return rate_; }
    int32_t getTicksPerFrame() const { return ticksPerFrame_; }
    int32_t isHot() const { return hot_; }

    // The script factory: "X Y ID VISIBLE START STAMP".
    static OMScriptableObject* create();

private:
    // Moves to record n and shows it (a command record is only redrawn);
    // nothing for the current position or a record outside the sequence.
    void showRecord(int32_t n);
    void countFrames();

    void scriptStartToon();
    void scriptStopToon();
    void scriptStamp() { stampIntoBackground(); }
    void scriptSetVisible(const char* text);
    void scriptGetVisible(OMScriptResult& out);
    void scriptSetRate(const char* text);
    void scriptGetRate(OMScriptResult& out);
    void scriptSetFrame(const char* text);
    void scriptGetFrame(OMScriptResult& out);
    void scriptGetStatus(OMScriptResult& out);
    void scriptSetMovable(const char* text);
    void scriptSetOffset(const char* text);
    void scriptGetFrames(OMScriptResult& out);
    void scriptGetWidth(OMScriptResult& out);
    void scriptGetHeight(OMScriptResult& out);
    void scriptSetHot(const char* text);
    void scriptSetTouchy(const char* text);
    void scriptIgnore(const char*) {}
    void scriptNothing(OMScriptResult&) {}

    int32_t hot_ = 0;
    int32_t firstFrame_ = 0;
    int32_t lastFrame_ = 0;
    int32_t currentFrame_ = 0;
    int32_t shownFrame_ = 0;
    int32_t repeatCount_ = 1;
    int32_t stampFlag_ = 0;
    int32_t status_ = kStopped;
    uint32_t nextStep_ = 0;
    int32_t ticksPerFrame_ = 4;
    int32_t frames_ = 0;
    int32_t rate_ = 0;
};
