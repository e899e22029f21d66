// ANIMLIST: the image list, the objects and the once-per-frame update.
#include "animlist.h"

#include "frame.h"
#include "graphhi.h"
#include "qmxtrace.h"
#include "wdrawrle.h"
#include "wscreen.h"

#include <algorithm>
#include <string>
#include <utility>

// Advances animated objects and repaints just the parts of the screen that changed. Each object
// carries two images, curr as last shown and next as wanted; cInitImage sets both, cProcessAnim
// and cSetAnimPos write next, and cUpdateAnim compares them, swaps them and draws. Drawing goes to
// the work area of the buffer, erasing copies the background from kBackgroundTop rows lower down,
// and cViewAnim brings finished rectangles to the screen. An object has to be placed with
// cInitImage before cAddAnim accepts it.
A* aoList[kMaxImages];
int16_t aoCount;
ACT gObject[kMaxObjects];
ACT* gAnimList[kMaxDrawn];
int16_t gAnimCount;
int16_t gDeltaAnim;
void (*gDrawProc)(ACT* object);

namespace {

// Doubles as the range test for step numbers: null means no animation, no sequence or a position
// outside it.
const SequenceStruct* stepAt(const A* anim, int p)
{
    if (!anim || !anim->CurrentSeq || p < 0 || p >= anim->CurrentSeq->Count)
        return nullptr;
    return &anim->CurrentSeq->Steps[p];
}

int16_t frameAt(const A* anim, int p)
{
    const SequenceStruct* s = stepAt(anim, p);
    return s ? s->Frame : kStepEnd;
}

// When the step holds no picture, cel takes its control code but the rectangle keeps its former
// value, because cGetAnimFrame leaves it alone.
void imageOf(IMAGE& image, const A* anim, int16_t step, int16_t x, int16_t y)
{
    image.seqPos = step;
    image.cel = cGetAnimFrame(&image.f, anim, step, x, y);
}

// The object's number in gObject for the call record; -1 for others.
int objectNumber(const ACT* object)
{
    return object >= gObject && object < gObject + kMaxObjects ? int(object - gObject) : -1;
}

bool moved(const ACT* object)
{
    return object->moveFlag != 0;
}

// "Mark" is bit 1 (2) of drawFlag: the object is drawn in this update.
constexpr uint8_t kMarked = 2;
// Bit 1 for moved plus kMarked, so 1 + 2 = 3; moved() itself reads moveFlag, not this.
constexpr uint8_t kMovedAndMarked = 3;

// Marks objects from position from onwards whose current image touches the area. Those already
// marked are passed over, and with skipMoved the moved ones too.
void markOverlapping(const FRAME& area, int from, bool skipMoved)
{
    for (int j = from; j < gAnimCount; ++j) {
        ACT* other = gAnimList[j];
        if (!other || (other->drawFlag & kMarked) || (skipMoved && moved(other)))
            continue;
        if (cFrameOverlap(&other->curr->f, &area))
            other->drawFlag |= kMarked;
    }
}

} // namespace

void cLoadImage(int16_t number)
{
    // A full table drops the request without a sign to the caller.
    if (aoCount >= kMaxImages)
        return;
    // Optional: a number no open file holds gives the empty entry without
    // the resource layer's dialogs, so that later entries keep their numbers.
    aoList[aoCount++] = number != 0 && AnimHeld(number) ? LoadAnimatingObject(number) : nullptr;
}

void cFreeImages()
{
    // Null entries may be passed on, since UnloadAnimatingObject ignores them.
    for (int i = aoCount - 1; i >= 0; --i)
        UnloadAnimatingObject(aoList[i]);
    aoCount = 0;
    gDeltaAnim = 0;
}

// Both images start out equal, so the next cUpdateAnim sees no movement; until next changes, the
// object is drawn only if a neighbour's repaint marks it.
IMAGE* cInitImage(ACT* object, A* anim, int16_t x, int16_t y, int16_t step)
{
    if (!object || !anim)
        return nullptr;
    object->anim = anim;
    object->wait = 0;
    object->x = x;
    object->y = y;
    object->curr = &object->i[0];
    object->next = &object->i[1];
    // An empty rectangle at the position, which stays in force if the first step has no picture.
    object->curr->f = FRAME{x, y, x, y};
    imageOf(*object->curr, anim, step, x, y);
    *object->next = *object->curr;
    return object->next;
}

// Returns the step's frame number or its negative control code, and fills the rectangle only for a
// real frame. With x 100, DeltaX 5 and a width of 20, xL is 105 and xR is 125, the first column
// outside.
int16_t cGetAnimFrame(FRAME* frame, const A* anim, int16_t step, int16_t x, int16_t y)
{
    const SequenceStruct* s = stepAt(anim, step);
    if (!s)
        return kStepEnd;
    if (frame && s->Frame >= 0 && s->Frame < anim->Data.NumberOfFrames) {
        const int16_t xL = int16_t(x + s->DeltaX);
        const int16_t yT = int16_t(y + s->DeltaY);
        *frame = FRAME{xL, yT, int16_t(xL + GetFrameWidth(anim, s->Frame)),
                       int16_t(yT + GetFrameHeight(anim, s->Frame))};
    }
    return s->Frame;
}

// Changes next only; the screen follows at the next cUpdateAnim.
void cSetAnimPos(ACT* object, A* anim, int16_t step, int16_t x, int16_t y)
{
    if (!object || !object->next)
        return;
    object->anim = anim;
    object->x = x;
    object->y = y;
    imageOf(*object->next, anim, step, x, y);
}

// Takes next one step further. The result is 0 for an ordinary step or a walk loop, -1 for a
// restart at step 0, and 1 for other control codes or when no further step can be taken.
int16_t cProcessAnim(ACT* object)
{
    if (!object || !object->anim || !object->next)
        return 0;
    const A* anim = object->anim;
    int p = object->next->seqPos + 1;
    int16_t result = 0;
    while (frameAt(anim, p) == kStepSkipped)
        ++p;
    // A sequence that runs out without a control code to turn it stays on
    // its last image.
    if (!stepAt(anim, p))
        return 1;
    const int16_t code = frameAt(anim, p);
    if (code == kStepWalk) {
        // The walk ends once the shown image has left the screen on the left.
        if (object->curr->f.xR < 0)
            return 1;
        const int t = stepAt(anim, p)->DeltaX;
        if (!stepAt(anim, t))
            return 1;
        // With x 100, a DeltaX of 30 after the loop and 2 at the target, x becomes 128; the target
        // image then lands at 130, just where the step after the loop would have stood.
        const SequenceStruct* after = stepAt(anim, p + 1);
        // The object moves on by what the step after the loop adds to the
        // loop's target: the walk goes on from where it got.
        object->x = int16_t(object->x + (after ? after->DeltaX : 0) - stepAt(anim, t)->DeltaX);
        p = t;
    } else if (code == kStepRestart) {
        // A control code in step 0 cannot be shown, so the restart goes to step 1 instead.
        p = frameAt(anim, 0) < 0 ? 1 : 0;
        result = p == 1 ? 1 : -1;
    } else if (code < 0) {
        ++p;
        result = 1;
    }
    // The code may have been the last step; next then stays as it was.
    if (!stepAt(anim, p))
        return 1;
    imageOf(*object->next, anim, int16_t(p), object->x, object->y);
    return result;
}

void cAddAnim(ACT* object)
{
    // Only a placed object (cInitImage) has images to compare and draw.
    if (object && object->curr && object->next && gAnimCount < kMaxDrawn)
        gAnimList[gAnimCount++] = object;
}

void cDrawAnim(ACT* object)
{
    if (!object || !object->curr)
        return;
    if (QMXTracing())
        QMXTrace("cDrawAnim " + std::to_string(objectNumber(object)));
    if (object->anim && object->curr->cel >= 0)
        AODrawCel(object->anim, object->curr->cel, object->curr->f.xL, object->curr->f.yT);
    // Runs after the cel, so what the callback draws lies on top, and runs even if the step has no
    // cel.
    if ((object->wait & 0x80) && gDrawProc)
        gDrawProc(object);
}

// Zero means the same cel at the same place and 1 a difference, which is why cUpdateAnim can store
// the result as moveFlag.
int16_t cSameImage(const IMAGE* a, const IMAGE* b)
{
    return a->cel == b->cel && a->f.xL == b->f.xL && a->f.yT == b->f.yT ? 0 : 1;
}

void cEraseAnim(const FRAME* frame)
{
    if (!frame)
        return;
    // Clipping works on a copy, so the caller's rectangle, often an object's own image, is not cut
    // down.
    FRAME f = *frame;
    cValidateFrame(&f);
    // Rows whose source would lie below the buffer are left as they are.
    f.yB = std::min<int16_t>(f.yB, kScreenHeight - kBackgroundTop);
    if (FrameEmpty(f))
        return;
    CopyArea(f.xL, int16_t(f.yT + kBackgroundTop), int16_t(f.xR - f.xL), int16_t(f.yB - f.yT), f.xL, f.yT);
}

void cViewAnim(const FRAME* frame)
{
    if (!frame)
        return;
    FRAME f = *frame;
    cValidateFrame(&f);
    if (FrameEmpty(f))
        return;
    if (QMXTracing())
        QMXTrace("cViewAnim " + std::to_string(f.xL) + " " + std::to_string(f.yT) + " " + std::to_string(f.xR) +
                 " " + std::to_string(f.yB));
    Copy2Screen(f.xL, f.yT, int16_t(f.xR - f.xL), int16_t(f.yB - f.yT));
}

void cUpdateAnim()
{
    // The cursor leaves the work area before objects are drawn and returns after them, so its
    // saved pixels match the new picture beneath it.
    cEraseCursor();
    for (int i = 0; i < gAnimCount; ++i) {
        ACT* object = gAnimList[i];
        object->moveFlag = uint8_t(cSameImage(object->next, object->curr));
        object->drawFlag = 0;
        if (moved(object)) {
            // From here until the last loop curr is the new image and next the old one.
            std::swap(object->curr, object->next);
            object->drawFlag = kMovedAndMarked;
        }
    }
    // With gDeltaAnim set nothing is erased, and new cels go straight over the old.
    if (!gDeltaAnim) {
        for (int i = 0; i < gAnimCount; ++i) {
            ACT* object = gAnimList[i];
            if (!moved(object))
                continue;
            cEraseAnim(&object->next->f);
            FRAME both;
            // Unmoved objects touching the old or new place lost pixels or may be covered, so they
            // are drawn again too.
            cUnionFrame(&both, &object->next->f, &object->curr->f);
            markOverlapping(both, 0, true);
        }
    }
    for (int i = 0; i < gAnimCount; ++i) {
        ACT* object = gAnimList[i];
        if (!(object->drawFlag & kMarked))
            continue;
        cDrawAnim(object);
        // List order is stacking order: objects further on that touch this rectangle are marked in
        // time for their own turn and end up on top.
        markOverlapping(object->next->f, i + 1, false);
    }
    cDrawCursor();
    for (int i = 0; i < gAnimCount; ++i) {
        ACT* object = gAnimList[i];
        if (!moved(object))
            continue;
        // Old and new place go to the screen in one copy. Afterwards next is made equal to curr,
        // so that cProcessAnim counts on from the step now shown.
        FRAME both;
        cUnionFrame(&both, &object->next->f, &object->curr->f);
        cViewAnim(&both);
        *object->next = *object->curr;
    }
}

void AODrawCel(const A* anim, int16_t cel, int16_t x, int16_t y)
{
    if (!anim || cel < 0 || cel >= anim->Data.NumberOfFrames || size_t(cel) >= anim->Data.Cels.size())
        return;
    const CELLOC& c = anim->Data.Cels[size_t(cel)];
    DrawRLEPic(x, y, c.Data, c.Size);
}
