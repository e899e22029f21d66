#pragma once
// GRAPHHI: the drawn cursor object.
void cRemoveCursorAO();
