#pragma once
// LIPSUTIL: the lip-sync buffer, the effects' stop and the sound switch.
void SetupLIPS();
void ClearLIPS();
void SoundStop();
void SoundToggle();
