#pragma once
// ASEQUTIL: loaded animations.
void InitAnim();
void CloseAnim();
