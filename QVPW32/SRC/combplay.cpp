// COMBPLAY: the background screen record's objects and their play rules.
#include "combplay.h"

#include "graphhi.h"
#include "lipsutil.h"
#include "resutil.h"
#include "wsndfile.h"

#include "formats/bytes.h"

#include <cstdlib>

namespace {

// Runs animated picture objects through their sequences under three rule sets: map, scene and
// gateway. LoadCombRecord reads a record and PlaceCombObjects turns its entries into objects whose
// pictures live in gObject. The three step functions share stepObject, which moves one object to
// its next picture and returns the sound id attached to that position, or 0. Clicks and start
// entries in other sequences change only animFlag; the picture follows at the object's next step.
const SequenceStruct* stepAt(const A* anim, int p)
{
    if (!anim || !anim->CurrentSeq || p < 0 || p >= anim->CurrentSeq->Count)
        return nullptr;
    return &anim->CurrentSeq->Steps[p];
}

bool hasPicture(const CombObject& object)
{
    return object.act && object.act->anim && object.act->next;
}

bool playing(int16_t state, CombVariant variant)
{
    return (state >= kCombPlayOnce && state <= kCombLeaveLoop) ||
           (variant == CombVariant::Scene && state == kCombDance);
}

// An object at rest begins a single run; in a scene, a looping one is told to leave at its next
// branch entry. Other states are left as they are.
void start(CombObject& object, CombVariant variant)
{
    if (object.animFlag == kCombAtRest)
        object.animFlag = kCombPlayOnce;
    else if (variant == CombVariant::Scene && object.animFlag == kCombLooping)
        object.animFlag = kCombLeaveLoop;
}

// The first sound listed for the position wins; 0 means no sound.
int16_t soundAt(const CombObject& object, int p)
{
    for (const formats::CombSound& s : object.sounds)
        if (s.position == p)
            return s.waveId;
    return 0;
}

int16_t stepObject(CombObjects& objects, size_t index, CombVariant variant, int16_t playingSound,
                   CombRestartHook restartTaken)
{
    if (index >= objects.size())
        return 0;
    CombObject& o = objects[index];
    if (!playing(o.animFlag, variant))
        return 0;
    if (o.animID <= 0 || !hasPicture(o)) {
        o.animFlag = kCombAtRest;
        return 0;
    }
    ACT& act = *o.act;
    const A* anim = act.anim;
    // A gateway's object that shows nothing is hidden and stops.
    if (variant == CombVariant::GateWay && act.next && act.next->cel < 0) {
        // Only the sign of the state flips, so its former value can still be read from the number.
        o.animFlag = int16_t(-o.animFlag);
        return 0;
    }
    // A picture hidden by the screen stays hidden while its sequence runs on;
    // one blanked by the map's stop mark shows again.
    bool hidden = act.next->cel < 0 && !o.blankedOnce;
    o.blankedOnce = false;

    // Play resumes after the position last shown, so an object that rested at 3 goes on from 4
    // when started again.
    int p = act.next->seqPos + 1;
    // Control entries can lead back to one another; a sequence gets at most
    // as many as it has positions before the object rests where it is.
    const int limit = anim->CurrentSeq ? anim->CurrentSeq->Count + 1 : 0;
    // Follows control entries, which have a negative Frame, until a picture is found. With 4
    // positions the limit is 5, so a seventh look-up (guard 6) puts the object at rest.
    for (int guard = 0;; ++guard) {
        const SequenceStruct* s = stepAt(anim, p);
        if (!s || guard > limit) {
            // Past the sequence's end: at rest on the picture shown.
            o.animFlag = kCombAtRest;
            return 0;
        }
        if (s->Frame >= 0)
            break;
        switch (s->Frame) {
        case kCombStartObject:
            // Changes only another object's state and never resizes the list, so the reference o
            // stays valid.
            activateAnim(objects, s->DeltaY, variant);
            ++p;
            break;
        // DeltaX is the way round the loop and DeltaY the way out; the way out is taken only after
        // start() has set kCombLeaveLoop.
        case kCombBranch:
            if (o.animFlag == kCombLeaveLoop) {
                p = s->DeltaY;
                o.animFlag = kCombPlayOnce;
            } else {
                p = s->DeltaX;
                o.animFlag = kCombLooping;
            }
            break;
        case kCombStop:
            // The search goes on past the mark, so an object that comes to rest here still shows
            // the picture after it.
            ++p;
            if (variant == CombVariant::Scene || o.animFlag == kCombPlayOnce)
                o.animFlag = kCombAtRest;
            else if (variant == CombVariant::GateWay)
                hidden = true;  // and hidden for good on the next frame
            else if (!hidden)
                hidden = o.blankedOnce = true;
            break;
        case kCombRestart:
            // A true answer from the hook leaves before act.next is touched, so the position shown
            // is unchanged.
            if (variant == CombVariant::Scene && restartTaken && restartTaken(o))
                return 0;
            p = 0;
            break;
        default:
            if (variant == CombVariant::Scene && s->Frame == kCombSoundLoop) {
                // Loops while the sound this object last asked for is still playing, then goes on
                // as a single run.
                if (playingSound != 0 && playingSound == o.lastSound) {
                    p = s->DeltaX;
                    o.animFlag = kCombLooping;
                } else {
                    p = s->DeltaY;
                    o.animFlag = kCombPlayOnce;
                }
            } else {
                ++p;
            }
            break;
        }
    }

    IMAGE& next = *act.next;
    next.seqPos = int16_t(p);
    next.cel = cGetAnimFrame(&next.f, anim, int16_t(p), act.x, act.y);
    // Only the cel is overwritten; position and frame are kept so that the sequence can run on
    // unseen.
    if (hidden)
        next.cel = kCombNoCel;
    const int16_t sound = soundAt(o, p);
    if (sound != 0)
        o.lastSound = sound;
    return sound;
}

} // namespace

int16_t StepMapObject(CombObjects& objects, size_t index)
{
    return stepObject(objects, index, CombVariant::Map, 0, nullptr);
}

int16_t StepSceneObject(CombObjects& objects, size_t index, int16_t playingSound, CombRestartHook restartTaken)
{
    return stepObject(objects, index, CombVariant::Scene, playingSound, restartTaken);
}

int16_t StepGateWayObject(CombObjects& objects, size_t index)
{
    return stepObject(objects, index, CombVariant::GateWay, 0, nullptr);
}

void activateAnim(CombObjects& objects, int16_t id, CombVariant variant)
{
    // Searches from the last object to the first and starts just one, so among duplicate ids the
    // latest placed with a picture wins.
    for (size_t i = objects.size(); i-- > 0;) {
        if (objects[i].animID == id && hasPicture(objects[i])) {
            start(objects[i], variant);
            return;
        }
    }
}

// Returns true only if the click changed the state; objects already in a single run ignore it.
bool ClickCombObject(CombObject& object, CombVariant variant)
{
    const int16_t before = object.animFlag;
    if (before == kCombAtRest || (variant == CombVariant::Scene && before == kCombLooping))
        start(object, variant);
    return object.animFlag != before;
}

FRAME CombHotSpot(const formats::CombEntry& entry)
{
    // A negative bottom edge counts by its size: -120 gives 120.
    return FRAME{entry.xL, entry.yT, entry.xR, int16_t(std::abs(entry.yB))};
}

void PlaceCombObjects(const formats::CombRecord& record, int maxEntries, int first, CombObjects& objects)
{
    int slot = first;
    int taken = 0;
    for (const formats::CombEntry& entry : record.entries) {
        // Every entry read counts towards maxEntries, even one skipped below, while slot moves on
        // only when an object is added.
        if (taken++ >= maxEntries || slot >= kMaxObjects)
            break;
        CombObject o;
        o.animID = entry.id;
        o.sounds = entry.sounds;
        ACT& act = gObject[slot];
        act = ACT{};
        if (entry.id > 0) {
            cLoadImage(entry.id);
            A* anim = aoCount > 0 ? aoList[aoCount - 1] : nullptr;
            // Without a sequence no object is made, and the cleared slot goes to the next entry.
            if (!anim || !anim->CurrentSeq)
                continue;
            // The first picture of the sequence at the entry's corner.
            int16_t p = 0;
            // Skips leading control entries: frames -1, -1, 3 give p = 2. If there is no picture
            // at all, p falls back to 0.
            while (stepAt(anim, p) && stepAt(anim, p)->Frame < 0)
                ++p;
            if (!stepAt(anim, p))
                p = 0;
            cInitImage(&act, anim, entry.xL, entry.yT, p);
            // A sequence that opens with a picture plays at once; one that opens with a control
            // entry waits to be started.
            o.animFlag = stepAt(anim, 0) && stepAt(anim, 0)->Frame >= 0 ? kCombPlaying : kCombAtRest;
        } else {
            // An entry without an image is a bare hot spot: its anim stays null, so hasPicture
            // refuses it and it is never stepped.
            act.curr = &act.i[0];
            act.next = &act.i[1];
            act.i[0] = IMAGE{0, kCombNoCel, CombHotSpot(entry)};
            act.i[1] = act.i[0];
            act.x = entry.xL;
            act.y = entry.yT;
        }
        o.act = &act;
        objects.push_back(std::move(o));
        ++slot;
    }
}

bool LoadCombRecord(int16_t number, formats::CombRecord& record)
{
    uint32_t size = 0;
    const void* data = QMXLoadResource(number, "COMB", &size);
    if (!data)
        return false;
    const auto parsed =
        formats::parseComb(formats::ByteView{static_cast<const uint8_t*>(data), size}, formats::ByteOrder::Little);
    // Freed before the result is tested, so a failed parse releases the resource too; record is
    // written only on success.
    QMXFreeResource(number, "COMB");
    if (!parsed)
        return false;
    record = *parsed;
    return true;
}

int16_t CombPlayingSound()
{
    // Outside playback the answer is 0, which stepObject never takes as a match for lastSound.
    return SoundTest() ? gCurrSndID : 0;
}

A* CombImage(std::map<int16_t, A*>& images, int16_t id)
{
    auto found = images.find(id);
    if (found != images.end())
        return found->second;
    A* anim = nullptr;
    if (aoCount < kMaxImages) {
        cLoadImage(id);
        anim = aoCount > 0 ? aoList[aoCount - 1] : nullptr;
    }
    // A null result is stored as well, so an id that failed once is not tried again.
    images[id] = anim;
    return anim;
}

void RedrawCombObjects(const CombObjects& objects)
{
    GetBackgroundScreen();
    for (const CombObject& o : objects) {
        if (o.animFlag == kCombHidden || !o.act->anim)
            continue;
        *o.act->curr = *o.act->next;
        cDrawAnim(o.act);
    }
}
