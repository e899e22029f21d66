#pragma once
// ANIMLIST: the objects that move on the screen. A screen loads its
// animations into the image list, places objects of gObject (each showing
// one cel of one animation), adds them to the draw list, moves them by
// giving each its next image, and calls cUpdateAnim once per frame: moved
// objects are erased from the clean background half of the buffer, what
// they touched is redrawn in list order, and only the changed rectangles
// go to the window.
#include "asequtil.h"
#include "qmxtypes.h"

#include <cstdint>

constexpr int kMaxImages = 100;
constexpr int kMaxObjects = 100;
constexpr int kMaxDrawn = 100;

// Control codes of the sequences' steps.
enum : int16_t {
    kStepSkipped = -500,   // passed over
    kStepWalk = -5,        // back to the step DeltaX names, carrying x
    kStepRestart = -2,     // back to the first picture
};

// One image of an object: the step in its animation's current sequence,
// the cel shown there (or the control code found), and where it shows.
struct IMAGE {
    int16_t seqPos;
    int16_t cel;
    FRAME f;
};

struct ACT {
    IMAGE* curr;        // on the screen
    IMAGE* next;        // to show at the next update
    uint8_t moveFlag;   // 1: next differs from curr
    uint8_t drawFlag;   // bit 1 (2) redraw, bit 0 (1) moved
    A* anim;
    // The program's counter; while bit 0x80 of its low byte is set, the draw
    // hook runs after the object is drawn.
    int16_t wait;
    int16_t x;
    int16_t y;
    IMAGE i[2];
};

// The image list: the current screen's animations; an empty entry (null)
// holds none and keeps the later entries' numbers.
extern A* aoList[kMaxImages];
extern int16_t aoCount;
extern ACT gObject[kMaxObjects];
// The draw list, in drawing order (later objects over earlier ones).
extern ACT* gAnimList[kMaxDrawn];
extern int16_t gAnimCount;
// Non-zero: the update neither erases nor marks overlaps.
extern int16_t gDeltaAnim;
extern void (*gDrawProc)(ACT* object);

// Appends an entry: the animation, or an empty entry for number 0, a
// resource no open data file holds, or a failed load.
void cLoadImage(int16_t number);
void cFreeImages();
// Places the object at step of the animation; its next image.
IMAGE* cInitImage(ACT* object, A* anim, int16_t x, int16_t y, int16_t step);
// The step's Frame value; for a cel the animation has, frame = where it
// shows. Steps outside the current sequence give kStepEnd.
int16_t cGetAnimFrame(FRAME* frame, const A* anim, int16_t step, int16_t x, int16_t y);
void cSetAnimPos(ACT* object, A* anim, int16_t step, int16_t x, int16_t y);
// Moves next to the following step: 0, or 1 / -1 where a control code
// said so (1 also where the sequence ends).
int16_t cProcessAnim(ACT* object);
void cAddAnim(ACT* object);
void cDrawAnim(ACT* object);
// 0 when cel and position are the same.
int16_t cSameImage(const IMAGE* a, const IMAGE* b);
// Copies the frame, clipped, from the background half to the working half.
void cEraseAnim(const FRAME* frame);
// Shows the frame, clipped, in the window.
void cViewAnim(const FRAME* frame);
void cUpdateAnim();
void AODrawCel(const A* anim, int16_t cel, int16_t x, int16_t y);

// What a step outside the sequence reads as.
constexpr int16_t kStepEnd = -1;
