#pragma once
// The progress reporter's start: the display settings (QMXInit), the system
// check, the program's hooks and procedures, the stage and the first script,
// created in order by reporterMain and destroyed when its loop ends.
#include <cstdint>

class OMIStream;
class OMTrinketWorld;

extern "C" {
// Exported from the program. Reads ".\qmxapps.ini" (section "Total": keys
// "Blanket", "HighColor", "DirectDraw"), asks for DirectDraw when it is on
// and the display offers width x height at 16 (HighColor) or 8 bits, and
// writes DirectDraw, HighColor and Blanket into the pointers that are not
// null. Returns 0.
int32_t QMXInit(int32_t width, int32_t height, int32_t* useDirectDraw, int32_t* highColor, int32_t* blanket);
// Exported from the program: the "WAVE" resource id as a new stream (the
// caller deletes it), or null.
OMIStream* getAOWaveSrc(int16_t id);
}

// 1 when the machine can run the program; 0 after the message of the first
// check that failed (memory, screen size, colour depth). A missing "Arial"
// face is reported and passes.
int32_t verifySystem();

// The program: returns when the message loop ends.
void reporterMain();

// The stage while reporterMain runs; null before and after.
extern OMTrinketWorld* reporterStage;
