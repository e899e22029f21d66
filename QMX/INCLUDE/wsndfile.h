#pragma once
// WSNDFILE: the two-channel mixer on one wave output device, fed by
// polling. Channel 0 streams effects and speech from the data files,
// channel 1 plays the music held whole in memory. The pump sndDoTimeSlice
// mixes one 8192-byte output buffer per call, or tops up the channels'
// 64 KB rings while both output buffers are queued.
#include <cstdint>

#include "host/audio/wavedevice.h"

constexpr int kSndChannels = 2;
constexpr int32_t kSndMixSize = 8192;
constexpr int32_t kSndRingSize = 65536;
constexpr int32_t kWaveHeaderSize = 44;

// bit 0: the system has a wave output device.
extern int16_t sndAvailable;
// The 44-byte header of the sound started last: rate at 24, size at 40.
extern uint8_t sndHeader[kWaveHeaderSize];

// The two output buffers, used alternately.
extern host::WaveHeader sndMixWaveHdr[2];
extern int16_t sndNextWaveHdrToFillIndex;
extern int16_t sndNextWaveHdrToPlayIndex;
// The buffer being played; null: none.
extern host::WaveHeader* sndCurrentWaveHdr;

extern int32_t sndLoadPos[kSndChannels];
extern int32_t sndLoadSize[kSndChannels];
extern int32_t sndNumLeftToRead[kSndChannels];
extern int32_t sndNumLeftToPlay[kSndChannels];
// Channel 0: the stream of the data file; channel 1: 1 while the music
// plays; 0: no source.
extern int16_t sndStreamFIOHandle[kSndChannels];
// 1 when the channel is silent.
extern int16_t sndDoneStreaming[kSndChannels];
// The last output buffer that received the channel's samples; null: none.
extern host::WaveHeader* sndLastWaveHdr[kSndChannels];

// The loaded music: its data, bytes, number (0: none) and read position.
extern uint8_t* gMusicData;
extern uint32_t gMusicSize;
extern int16_t gMusicID;
extern uint32_t gMusicPos;
extern int16_t gCurrSndID;

int16_t sndInit();
void sndTerm();
int16_t sndOpenWave();
void sndCloseWave();
void sndPlay(int16_t number, int16_t channel);
void sndStop(int16_t channel);
int16_t sndIsThisPlaying(int16_t channel);
void sndLoadData(int16_t channel);
void sndDoTimeSlice();

int16_t smQuerySoundHardware();
void smInit();
void smEnd();
// Stops the effect channel, which streams from the data files; the mixer
// stays up.
void smKillAllSounds();
int16_t smIsAnySFXPlaying();
void smLoadSFX(int16_t number);
void smUnloadSFX(int16_t number);
// Plays on the effect channel only when a and b are both 0.
void smPlaySFX(int16_t number, int16_t a, int16_t b);

void QMXMusicLoad(int16_t number);
void QMXMusicFree();
int16_t QMXMusicStart(int16_t number);
void QMXMusicStop();
int16_t QMXMusicIsPlaying();
