#pragma once
// LIPSUTIL: talking characters and the small effects layer. A lip-sync
// track ("LIPS", "LIP2", "LIP3") lists one mouth cel per frame; the program
// asks for the next cel once per frame while the track's speech plays. The
// effects layer keeps a list of up to five WAVE numbers played on the
// mixer's effect channel, and the user's sound switch.
#include <cstdint>

constexpr int kMaxLipsTracks = 5;
constexpr int kMaxSounds = 5;
constexpr int32_t kLipsBufferSize = 8192;
// A track's header: version, aoID, count; then 6-byte sync records.
constexpr int32_t kLipsHeaderSize = 6;
constexpr int32_t kLipsSyncSize = 6;

// The user's sound switch, 1 = on.
extern int16_t gSoundFlag;

// The copies of the loaded tracks, one after the other.
extern uint8_t* gLipsBuff;
extern int16_t gLipsSize;
extern int16_t gLipsCount;
// Per track: the number it was loaded with (negative: silent), its copy,
// its position (1: not started, 0: finished).
extern int16_t gLipsList[kMaxLipsTracks];
extern uint8_t* gLipsPtr[kMaxLipsTracks];
extern int16_t gLipsPos[kMaxLipsTracks];
extern int16_t gFrameCount;
extern int16_t gFrameIndx;

extern int16_t gSndList[kMaxSounds];
extern int16_t gSndCount;

void SetupLIPS();
void ClearLIPS();
void LoadLIPS(int16_t number);
void InitLipsPos(int16_t track);
// The next mouth cel; 0 at the end; -1 when nothing is to be shown.
int16_t NextLipsPos(int16_t track);
void FreeLIPS();

void FreeSounds();
void LoadSound(int16_t number);
void xPlaySound(int16_t index);

// These go to the build's effects player (SHELLBUILD::soundPlayer) when it
// has one.
void SoundStart(int16_t number);
void SoundStop();
int16_t SoundTest();
// table: pairs (key, WAVE number) ended by key 0; at most 99 are examined.
void sndEffect(const int16_t* table, int16_t key);
// Ctrl+M, Ctrl+S: switches the sound on or off.
void SoundToggle();
