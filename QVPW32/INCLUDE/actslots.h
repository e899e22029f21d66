#pragma once
// ACTSLOTS: the free activities' objects in gObject's slots, each showing a
// step of an image-list entry; hidden objects keep their place.
#include "animlist.h"

#include <cstdint>

namespace actslots {

ACT& slot(int16_t s);
// Entry n of the image list, or null.
A* image(int16_t n);
bool placed(const ACT& o);
void hide(int16_t s);
// The slot shows step of entry n at (x, y); what it showed before is
// erased at the next update, also when another animation's cel of the
// same number and place follows.
void place(int16_t s, int16_t n, int16_t x, int16_t y, int16_t step);
void setStep(int16_t s, int16_t step);
// The step the slot shows next; -1 when it holds nothing.
int16_t step(int16_t s);
// The slot joins the draw list when it holds an object.
void add(int16_t s);
// The slot is drawn again at the next update.
void redraw(int16_t s);

} // namespace actslots
