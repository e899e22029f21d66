// OMAnimation: the class "OMAnimation" of the component registry, its
// factory, and the events, properties and methods scripts see.
#include "omanimation.h"

#include "omcanvs.h"
#include "omcolor.h"
#include "omcomponent.h"
#include "omistream.h"
#include "omscriptargs.h"
#include "omtworld.h"

namespace {

// Gives scripts their view of an animation: the registration hands out create as the factory, and
// declareInterface ties script names to the small handlers below. The handlers turn text into
// numbers and pass them to the playback methods. Scripts count sequences from 1 while sequence_
// counts from 0, so the conversion is made here. The "param" property reaches straight into the
// record at the current position, and "frameNotification" links playback back to a script event.
OMComponentRegistration animationClass("OMAnimation", &OMAnimation::create);

// The field of a record a "param" selector names; null for none.
int16_t* paramField(SequenceStruct& record, int32_t selector)
{
    // Selectors 0 and 1 both give Frame, so a write guard on that field has to test for both, as
    // scriptSetParam does.
    switch (selector) {
    case 0:
    case 1: return &record.Frame;
    case 2: return &record.DeltaX;
    case 3: return &record.DeltaY;
    case 4: return &record.Pad;
    default: return nullptr;
    }
}

} // namespace

OMScriptableObject* OMAnimation::create()
{
    // The arguments come as x, y, id and must be taken in that order, since each call to next
    // moves on. They are all read before the first early return.
    const int32_t x = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y = OMScriptCoordinate(OMScriptArgs::next());
    const int16_t id = int16_t(OMScriptNumber(OMScriptArgs::next()));
    OMTrinketWorld* world = OMTrinketWorld::getDefaultWorld();
    if (!sSourceHook_ || !world)
        return nullptr;
    OMIStream* stream = sSourceHook_(id);
    if (!stream)
        return nullptr;
    // Deep stages: the palette of this id goes to the end of the cache,
    // where the animation takes it from.
    OMPalette* palette = nullptr;
    if (world->getOffscreenCanvas() && world->getOffscreenCanvas()->getDepth() > 8) {
        palette = OMPalette::find(uint16_t(id));
        if (!palette && sPaletteHook_) {
            if (OMIStream* source = sPaletteHook_(id)) {
                // The source is rewound before it is delivered, and a negative size is taken as 0
                // so that it cannot turn into a huge size_t.
                source->seek(0);
                const int32_t size = source->deliver();
                palette = new OMPalette(uint16_t(id), source->getData(), size_t(size > 0 ? size : 0));
                delete source;
            }
        }
    }
    OMAnimation* animation = sUseStoredPosition_ ? new OMAnimation(stream, kStoredPosition, kStoredPosition, world)
                                                 : new OMAnimation(stream, x, y, world);
    // The animation holds its own reference.
    if (palette)
        palette->release();
    // An animation without content is deleted and reported as null, like a missing stream, before
    // any sound is loaded for it.
    if (animation->isEmpty()) {
        delete animation;
        return nullptr;
    }
    animation->preloadSounds(-1);
    animation->id_ = id;
    return animation;
}

void OMAnimation::stateString(OMScriptResult& out)
{
    out.format("%d %d %d", getX(), getY(), int32_t(id_));
}

void OMAnimation::declareInterface()
{
    OMTrinket::declareInterface();
    // Comes after the base class has declared its entries, so that a "dblClick" declared there is
    // taken out as well.
    removeEntry("dblClick");
    declareEvent("paused");
    declareEvent("special");
    declareEvent("frameNotify");
    declareProperty("frame", this, &OMAnimation::scriptSetFrame, &OMAnimation::scriptGetFrame);
    declareProperty("sequence", this, &OMAnimation::scriptSetSequence, &OMAnimation::scriptGetSequence);
    declareProperty("drawDirection", this, &OMAnimation::scriptSetDrawDirection,
                    &OMAnimation::scriptGetDrawDirection);
    declareProperty("param", this, &OMAnimation::scriptSetParam, &OMAnimation::scriptGetParam);
    declareProperty("soundOn", this, &OMAnimation::scriptSetSoundOn, &OMAnimation::scriptGetSoundOn);
    declareDefaultMethod(this, &OMAnimation::scriptResume);
    declareMethod("forever", this, &OMAnimation::scriptForever);
    declareMethod("stamp", this, &OMAnimation::scriptStamp);
    declareMethod("unstamp", this, &OMAnimation::scriptUnstamp);
    declareProperty("frameNotification", this, &OMAnimation::scriptSetFrameNotification,
                    &OMAnimation::scriptGetFrameNotification);
}

void OMAnimation::scriptGetFrame(OMScriptResult& out) { out.setInt(getVisibleFrame()); }
void OMAnimation::scriptSetFrame(const char* text) { showVisibleFrame(OMScriptNumber(text), false); }
void OMAnimation::scriptGetSequence(OMScriptResult& out) { out.setInt(sequence_ + 1); }

void OMAnimation::scriptSetSequence(const char* text)
{
    // A script's 3 selects index 2, and the getter then adds 1 and reports 3 again. Setting the
    // sequence also starts it playing.
    setSequence(OMScriptNumber(text) - 1, false);
    play();
}

void OMAnimation::scriptGetDrawDirection(OMScriptResult& out) { out.setInt(drawDirection_); }
// Only the low byte is kept: 257 becomes 1 and -1 becomes 255.
void OMAnimation::scriptSetDrawDirection(const char* text) { setDrawDirection(OMScriptNumber(text) & 0xFF); }

void OMAnimation::scriptGetParam(OMScriptResult& out)
{
    // The selector is a further script argument. An unknown one reads as 0, which looks the same
    // as a field that holds 0.
    const int16_t* field = paramField(records_[position_], OMScriptNumber(OMScriptArgs::next()));
    out.setInt(field ? *field : 0);
}

void OMAnimation::scriptSetParam(const char* text)
{
    // The new value arrives as text and the selector is fetched from the arguments. The value is
    // cut to 16 bits on storing, so 70000 is stored as 4464.
    const int32_t value = OMScriptNumber(text);
    const int32_t selector = OMScriptNumber(OMScriptArgs::next());
    // The end record keeps its code: the sequence must still end there.
    if (position_ == lastSeqPos_ && (selector == 0 || selector == 1))
        return;
    if (int16_t* field = paramField(records_[position_], selector))
        *field = int16_t(value);
}

void OMAnimation::scriptGetSoundOn(OMScriptResult& out) { out.setInt(soundOn_); }
void OMAnimation::scriptSetSoundOn(const char* text) { setSoundOn(OMScriptNumber(text)); }
void OMAnimation::scriptResume() { resume(); }

void OMAnimation::scriptForever()
{
    // The repeat count is set before resuming, so the resumed run already has it.
    setRepeatCount(-1);
    resume();
}

void OMAnimation::scriptStamp() { stamp(); }
void OMAnimation::scriptUnstamp() { unstamp(); }
void OMAnimation::scriptGetFrameNotification(OMScriptResult& out) { out.setInt(frameNotification_); }

void OMAnimation::scriptSetFrameNotification(const char* text)
{
    // The number is kept as given for the getter. Non-zero puts in the link to fireFrameNotify and
    // zero takes the link out, so the event costs nothing while scripts do not want it.
    frameNotification_ = OMScriptNumber(text);
    if (frameNotification_) {
        const OMMethodLink<OMAnimation> link(this, &OMAnimation::fireFrameNotify);
        setFrameLink(&link);
    } else {
        setFrameLink(nullptr);
    }
}

void OMAnimation::fireFrameNotify()
{
    fireEvent("frameNotify");
}
