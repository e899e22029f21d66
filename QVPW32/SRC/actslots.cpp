// The free activities' objects in gObject's slots.
#include "actslots.h"

namespace actslots {

ACT& slot(int16_t s)
{
    return gObject[s];
}

A* image(int16_t n)
{
    return n >= 0 && n < aoCount ? aoList[n] : nullptr;
}

bool placed(const ACT& o)
{
    return o.anim && o.next;
}

void hide(int16_t s)
{
    if (placed(slot(s)))
        slot(s).next->cel = -1;
}

void place(int16_t s, int16_t n, int16_t x, int16_t y, int16_t step)
{
    ACT& o = slot(s);
    // A picture that is not loaded leaves the slot's old image assigned but hidden, so a failed
    // load shows nothing instead of passing a null image on.
    if (!image(n)) {
        hide(s);
        return;
    }
    // A slot in use keeps its objects and moves to the new picture and step. Clearing wait lets an
    // animation run again that was held on its last step.
    if (placed(o) && o.curr) {
        if (o.anim != image(n))
            o.curr->cel = -2;
        cSetAnimPos(&o, image(n), step, x, y);
        o.wait = 0;
        return;
    }
    o = ACT{};
    cInitImage(&o, image(n), x, y, step);
    o.curr->cel = -1;
}

void setStep(int16_t s, int16_t step)
{
    ACT& o = slot(s);
    if (placed(o))
        cSetAnimPos(&o, o.anim, step, o.x, o.y);
}

int16_t step(int16_t s)
{
    return placed(slot(s)) ? slot(s).next->seqPos : int16_t(-1);
}

void add(int16_t s)
{
    if (placed(slot(s)))
        cAddAnim(&slot(s));
}

void redraw(int16_t s)
{
    if (placed(slot(s)) && slot(s).curr)
        slot(s).curr->cel = -2;
}

} // namespace actslots
