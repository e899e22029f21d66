#pragma once
// SCENE: the scene of gCurrScene, where its games start.
void SceneDriver();
