#include "Assessment/soundeffects.h"

#include <algorithm>
#include <vector>

#include "Assessment/soundlog.h"
#include "omanimation.h"
#include "omistream.h"
#include "omscriptargs.h"
#include "omwave.h"

namespace {

struct Effect {
    OMWaveSound* sound = nullptr;
    OMIStream* stream = nullptr;
    int32_t id = 0;
};

std::vector<Effect*> gEffects;

// Frees an effect that left the list. Its links go first, so that a
// stopped sound fires nothing; at its natural end they have fired already.
void freeEffect(Effect* effect)
{
    if (effect->sound) {
        effect->sound->setStartedLink(nullptr);
        effect->sound->setStoppedLink(nullptr);
    }
    delete effect->sound;
    delete effect->stream;
    delete effect;
}

// The effect's sound has played to its end: out of the list and freed.
void effectEnded(OMLinkArgument argument)
{
    Effect* effect = reinterpret_cast<Effect*>(argument);
    const auto at = std::find(gEffects.begin(), gEffects.end(), effect);
    if (at == gEffects.end())
        return;
    gEffects.erase(at);
    freeEffect(effect);
}

} // namespace

void playSoundEffect(int32_t id, bool wait)
{
    if (id == -1)
        return;
    const OMAnimationStreamHook loader = OMAnimation::getSoundHook();
    OMIStream* stream = loader ? loader(int16_t(id)) : nullptr;
    if (!stream)
        return;
    Effect* effect = new Effect{nullptr, stream, id};
    gEffects.push_back(effect);
    OMWaveSound* sound = new OMWaveSound(stream, 0);
    effect->sound = sound;
    sound->open();
    const OMFunctionLink ended(&effectEnded, reinterpret_cast<OMLinkArgument>(effect));
    sound->setStoppedLink(&ended);
    sound->setRepeat(1);
    // The effect may be freed by its end before play returns; waiting is
    // only for one still in the list.
    if (playLogged(sound, id) && wait && std::find(gEffects.begin(), gEffects.end(), effect) != gEffects.end())
        sound->wait();
}

void stopSoundEffect(int32_t id)
{
    const auto at = std::find_if(gEffects.begin(), gEffects.end(), [id](const Effect* e) { return e->id == id; });
    if (at == gEffects.end())
        return;
    Effect* effect = *at;
    gEffects.erase(at);
    freeEffect(effect);
}

void stopAllSoundEffects()
{
    std::vector<Effect*> effects;
    effects.swap(gEffects);
    for (Effect* effect : effects)
        freeEffect(effect);
}

int32_t soundEffectCount()
{
    return int32_t(gEffects.size());
}

namespace builtin {

void playSFX(OMLinkArgument)
{
    const int32_t id = OMScriptNumber(OMScriptArgs::next());
    const int32_t wait = OMScriptNumber(OMScriptArgs::next());
    playSoundEffect(id, wait != 0);
}

void stopSFX(OMLinkArgument)
{
    stopSoundEffect(OMScriptNumber(OMScriptArgs::next()));
}

void stopAllSFX(OMLinkArgument)
{
    stopAllSoundEffects();
}

} // namespace builtin
