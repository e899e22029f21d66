#pragma once
// WRECORD: the child's voice, recorded with the "waveaudio" device into wave
// files in the players' folder and played back from them, with the
// microphone's level raised while recording. Recording and playback block
// until done, polling input, and end at any event or a quit request. Every
// device error is shown with MCIError and ends the operation. The programs
// shut their own mixer down around these calls (smEnd, then smInit).
#include "host/audio/waveaudio.h"

#include <cstdint>
#include <string>

// The file of the recording last set up: "%sUSERS\B%02dP%02d.WAV" or
// "%sUSERS\GP.WAV" under the data path, kept at full length.
extern std::string gSoundInputFName;
// The width of the position bar the loops scale their position to.
extern int32_t gStatusBarWidth;
// The microphone level before it was raised: the first and the last
// channel, and whether it is remembered.
extern int32_t oldLVal;
extern int32_t oldRVal;
extern bool oldValSaved;

// The recording limit, and the loop's own stop.
constexpr uint32_t kRecordMs = 30000;
constexpr uint32_t kRecordLoopStopMs = 40000;

void setupRecording(int16_t book, int16_t page);
// Deletes GP.WAV when it exists.
void RemoveRecordedPage();
// True when GP.WAV exists.
bool RecordedPageExists();
// Deletes the book's recordings of pages 0 to 4 that exist.
void RemoveRecordedBook(int16_t book);
// Records into the page's file, which takes the new recording only once it
// is saved whole; until then an earlier one stays. True when the new
// recording was saved.
bool RecordToFile(int16_t book, int16_t page);
void PlayFromFile(int16_t book, int16_t page);
// 1 raises the microphone to its maximum, remembering the level found
// first; 0 puts the remembered level back and forgets it.
void SetVolume(int16_t on);
// Shows the error's text with ErrorMsg, or "QMXSound:  Unknown error".
void MCIError(host::MCIERROR error);

// The device calls; each shows its errors with MCIError.
// A new recording; 0 on error.
host::MCIDEVICEID snd_SetupAudio();
// Sets the first format the device accepts and starts recording up to ms
// without waiting, raising the microphone: 0, or 1 on error.
int16_t snd_SetupRecording(host::MCIDEVICEID device, uint32_t ms);
// 1 while the device records.
int16_t snd_IsRecording(host::MCIDEVICEID device);
// Saves and waits, with the wait cursor: 1, or 0 on error.
int16_t snd_SaveRecording(const std::string& fileName, host::MCIDEVICEID device);
// 1, or 0 on error.
int16_t snd_CloseRecording(host::MCIDEVICEID device);
// The file opened; 0 on error.
host::MCIDEVICEID snd_LoadStreamResource(const std::string& fileName);
// From the start, without waiting.
void snd_PlayStreamSound(host::MCIDEVICEID device);
// 1 while the device plays; 0 for no device.
int16_t snd_IsStreamPlaying(host::MCIDEVICEID device);
// The position in milliseconds; -1 for no device or an error.
int32_t snd_StreamHowFar(host::MCIDEVICEID device);
void snd_KillStreamSound(host::MCIDEVICEID device);
void snd_FreeStreamResource(host::MCIDEVICEID device);
