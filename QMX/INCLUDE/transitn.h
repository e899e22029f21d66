#pragma once
// TRANSITN: the blocking screen transitions of the programs' screen changes:
// a 16-step dissolve from one rectangle of the screen buffer into another,
// an iris opening on the working screen and an iris closing to black. Each
// keeps the sound mixer fed and paces itself on the multimedia clock; no
// window messages are pumped meanwhile.
#include <cstdint>

// Dissolve steps are this far apart, iris steps of 8 pixels that.
constexpr uint32_t kDissolveStepMs = 33;
constexpr uint32_t kIrisStepMs = 40;

// The walk through the 16 columns of each 16-pixel group: DissolveTable
// leads from row to row, InitialStepTable starts each step's walk.
extern const int8_t InitialStepTable[16];
extern const int8_t DissolveTable[16];

// Copies one sixteenth of the pixels of the source rectangle of the buffer
// to the destination rectangle: over steps 0 to 15 every pixel once.
void dissolve_step(int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY,
                   int16_t step);
// The whole dissolve, shown on the window step by step. A step that finds
// itself late is not shown on its own; the last picture always is. Input
// made meanwhile is swallowed (ClearEvents).
void dissolve(int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY);
// The working screen appears in a circle around (x, y) that grows by 8
// pixels a step while x - r > limitX or y - r > limitY. 1 when a mouse
// button stopped it, else 0.
int16_t CircleOut(int16_t x, int16_t y, int16_t limitX, int16_t limitY);
// The working screen is erased, the strips beside the circle of radius
// y - limitY shown black at once, and the circle closes by 8 pixels a step.
// The third value is not read. 1 when a mouse button stopped it, else 0.
int16_t CircleIn(int16_t x, int16_t y, int16_t unused, int16_t limitY);
