#pragma once
// What scripts change on the stage: the scene picture and its palette, the
// stage palette's copies, the backdrop's one-colour fill and the two cell
// dissolves. The stage's backdrop is an OMPictureURL made by the first
// scene; the stage palette is the program's one table of 256 colours that
// "Scene" and "copyPal" fill and hand to the stage.
#include <cstdint>

#include "omlink.h"

class OMColor;
class OMTrinketWorld;

// The stage palette (256 entries).
OMColor* stagePalette();

// The scene picture "Scene" names: an argument that starts with a digit is
// the number itself (kept as 16 bits, unsigned); any other is a key of the current
// descriptor, whose first value is the number. 0 for none: no argument, a
// key whose value is 0, or a key the descriptor lacks.
int32_t sceneNumber(const char* argument);

// Palette (QVGB) and picture (ASEQ) resource `number` on the stage. The
// first scene makes the backdrop, sized as the stage window; later ones draw
// into it and have the whole stage redrawn.
void showScene(OMTrinketWorld* stage, int32_t number);
// Entries first ... last of palette resource `id` into the stage palette
// from `destination` on, then the stage palette to the stage and the whole
// stage redrawn; only with a backdrop. Only entries 0 to 255 of both ranges
// are read and written.
void copyPalette(OMTrinketWorld* stage, int32_t id, int32_t first, int32_t last, int32_t destination);
// Fills the backdrop with pure black (index 0) or the palette colour of
// that index, and has the whole stage redrawn; only with a backdrop.
void fillBackdrop(OMTrinketWorld* stage, int32_t colorIndex);
// The stage window dissolved to black cell by cell, then fillBackdrop.
void dissolveStageToBlack(OMTrinketWorld* stage, int32_t colorIndex);
// The backdrop's picture dissolved onto the stage window cell by cell; the
// whole stage is redrawn at the next update.
void dissolveStageFromBackdrop(OMTrinketWorld* stage);

// The built-in functions, each reading its arguments from the current call.
namespace builtin {
void scene(OMLinkArgument);
void blackScreen(OMLinkArgument);
void copyPal(OMLinkArgument);
void fadeToBlack(OMLinkArgument);
void fadeFromBlack(OMLinkArgument);
} // namespace builtin
