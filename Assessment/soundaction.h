#pragma once
// "SoundAction": plays a WAVE resource and finishes when it stops. A halt
// deletes the sound without "finished".
#include <cstdint>

#include "Assessment/action.h"

class OMIStream;
class OMWaveSound;

class SoundAction : public Action {
public:
    // A flag other than 0 asks the loader for the sound with 0, else -1.
    SoundAction(int16_t number, int32_t flag, int32_t interruptible)
        : Action(interruptible), number_(number), flag_(flag)
    {
    }
    ~SoundAction() override;

    void halt() override;
    void pause() override;
    void resume() override;
    void start() override;

    OMWaveSound* getSound() const { return sound_; }

private:
    void stopped();
    void freeSound();

    int16_t number_;
    int32_t flag_;
    OMIStream* stream_ = nullptr;
    OMWaveSound* sound_ = nullptr;
};
