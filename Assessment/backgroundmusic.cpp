#include "Assessment/backgroundmusic.h"

#include "Assessment/soundlog.h"
#include "omanimation.h"
#include "omapp.h"
#include "omistream.h"
#include "omscriptargs.h"
#include "omutil.h"
#include "omwave.h"

namespace {

constexpr int64_t kTicksPerSecond = 60;

struct Music {
    OMWaveSound* sound = nullptr;
    OMIStream* stream = nullptr;
    uint16_t id = 0;
    int32_t targetVolume = 0;
    int32_t fadeSeconds = 0;
    int32_t resourceFlag = 0;
};

struct Fade {
    OMIdleHook* task = nullptr;
    uint32_t startTick = 0;
    int64_t length = 0;
    int32_t startVolume = 0;
    int32_t endVolume = 0;
};

int32_t gDefaultVolume = kInitialDefaultVolume;
Music gMusic;
Fade gFade;

void endFade()
{
    delete gFade.task;
    gFade.task = nullptr;
}

void deleteMusic()
{
    delete gMusic.sound;
    gMusic.sound = nullptr;
    delete gMusic.stream;
    gMusic.stream = nullptr;
}

// One pass of the fade: the volume the time gone by gives, taken when it
// differs from the music's; at or past the end volume the fade ends there.
void fadeStep(OMLinkArgument)
{
    if (!gMusic.sound) {
        endFade();
        return;
    }
    const uint32_t elapsed = getTicks() - gFade.startTick;
    const int32_t start = gFade.startVolume, end = gFade.endVolume;
    int64_t volume = int64_t(elapsed) * (end - start) / gFade.length + start;
    // Its whole length gone by also ends a fade that goes nowhere (from 0
    // to 0), which would otherwise run until the next start.
    const bool reached = (start < end && volume >= end) || (end < start && volume <= end) ||
                         int64_t(elapsed) >= gFade.length;
    if (volume == gMusic.sound->getVolume() && !reached)
        return;
    if (reached) {
        volume = end;
        endFade();
    }
    gMusic.sound->setVolume(int32_t(volume));
}

// A fade from `from` to `to` over `seconds` (above 0) from now, in the one
// fade task.
void runFade(int32_t from, int32_t to, int32_t seconds)
{
    gFade.startTick = getTicks();
    gFade.length = int64_t(seconds) * kTicksPerSecond;
    gFade.startVolume = from;
    gFade.endVolume = to;
    if (gFade.task)
        return;
    const OMFunctionLink step(&fadeStep, 0);
    gFade.task = new OMIdleHook(&step, 0);
    if (OMApp* app = OMApp::getApp())
        app->addIdleHook(gFade.task);
}

} // namespace

void setDefaultVolume(int32_t volume)
{
    gDefaultVolume = volume;
}

int32_t defaultVolume()
{
    return gDefaultVolume;
}

void startBackgroundMusic(int32_t id, int32_t volume, int32_t fadeSeconds, bool resourceFlag)
{
    endFade();
    deleteMusic();
    gMusic.id = uint16_t(id);
    gMusic.targetVolume = volume < 1 ? gDefaultVolume : volume;
    gMusic.fadeSeconds = fadeSeconds;
    gMusic.resourceFlag = resourceFlag ? 1 : 0;
    const OMAnimationStreamHook loader = OMAnimation::getSoundHook();
    gMusic.stream = loader ? loader(int16_t(id)) : nullptr;
    if (!gMusic.stream)
        return;
    gMusic.sound = new OMWaveSound(gMusic.stream, 0);
    gMusic.sound->setRepeat(-1);
    // A fade of no length (or less) is the volume at once.
    if (fadeSeconds <= 0) {
        gMusic.sound->setVolume(gMusic.targetVolume);
    } else {
        runFade(0, gMusic.targetVolume, fadeSeconds);
        gMusic.sound->setVolume(0);
    }
    gMusic.sound->open();
    playLogged(gMusic.sound, id);
}

void stopBackgroundMusic(int32_t fadeSeconds)
{
    gMusic.id = 0;
    gMusic.targetVolume = 0;
    gMusic.fadeSeconds = 0;
    if (gMusic.sound && !gMusic.sound->isPaused() && fadeSeconds > 0) {
        runFade(gFade.task ? gFade.endVolume : gMusic.sound->getVolume(), 0, fadeSeconds);
        return;
    }
    deleteMusic();
    endFade();
}

void pauseBackgroundMusic()
{
    if (gMusic.sound)
        gMusic.sound->setVolume(0);
}

void resumeBackgroundMusic()
{
    if (gMusic.sound)
        gMusic.sound->setVolume(gMusic.targetVolume);
}

void freeBackgroundMusic()
{
    endFade();
    deleteMusic();
    gMusic = Music();
    gDefaultVolume = kInitialDefaultVolume;
}

OMWaveSound* backgroundMusic()
{
    return gMusic.sound;
}

bool musicFadeRunning()
{
    return gFade.task != nullptr;
}

namespace builtin {

void defaultVolume(OMLinkArgument)
{
    setDefaultVolume(OMScriptNumber(OMScriptArgs::next()));
}

void startBackgroundMusic(OMLinkArgument)
{
    const int32_t id = OMScriptNumber(OMScriptArgs::next());
    const int32_t volume = OMScriptNumber(OMScriptArgs::next());
    const int32_t seconds = OMScriptNumber(OMScriptArgs::next());
    const bool flag = *OMScriptArgs::next() != '\0';
    ::startBackgroundMusic(id, volume, seconds, flag);
}

void stopBackgroundMusic(OMLinkArgument)
{
    // No argument, or one that starts with "0", ends the music at once.
    const char* text = OMScriptArgs::next();
    ::stopBackgroundMusic(*text && *text != '0' ? OMScriptNumber(text) : 0);
}

void pauseBackgroundMusic(OMLinkArgument)
{
    ::pauseBackgroundMusic();
}

void resumeBackgroundMusic(OMLinkArgument)
{
    ::resumeBackgroundMusic();
}

} // namespace builtin
