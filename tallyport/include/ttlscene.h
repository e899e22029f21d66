#pragma once
// Scenes: the stage's palette and backdrop from the "QVGB" and "ASEQ"
// resources of a scene's number. The first scene builds the backdrop, the
// later ones reload it, until the first-scene flag is cleared.
#include <cstdint>

// Shows scene sceneId. Without a palette hook or an animation source hook
// the program ends with OMDebug's fatal report.
void setUpScenePalette(int16_t sceneId);
// The next scene builds its backdrop anew.
void clearFirstScene();
