#pragma once
// WQMXRES: the program's seven data files, opened at start-up from the CD
// or the current folder, and loading a resource by searching them in turn,
// with the dialogs for a missing CD (3099, 4011) and low memory (4010).
#include "wresfile.h"

#include <cstdint>

constexpr int kDataFileCount = 7;
constexpr int16_t kResFound = 0;
constexpr int16_t kResNotFound = 100;
constexpr int16_t kResNullHandle = 200;

// Indexes of the data files, in search order.
enum : int16_t {
    kGraphicFile = 0,
    kSpeechFile = 1,
    kSoundsFile = 2,
    kMusicFile = 3,
    kGraphNewFile = 4,
    kMoviesFile = 5,
    kZntResFile = 6,
};

extern const char* const DLLName[kDataFileCount];
// The container handles of the data files; 0 when not open.
extern int16_t DLLInfo[kDataFileCount];
// The path being tried by OpenDLLs.
extern char FilePath[260];

// Opens the seven files; a missing one asks with dialog 3099 until Retry
// finds it, or Exit (or a dialog that cannot be shown) sets gQuitFlag to 1
// (the preschool program then ends with 255). Once an end is under way it
// asks no more and sets gQuitFlag (the end's code stands).
void OpenDLLs();
void CloseDLLs();
void resLoad(const char* type, int16_t number, HGLOBAL* handle, void** data);
// Finds the resource in the data files; missing after two searches and the
// memory probe, it asks with dialog 4011 (Retry reopens the files and looks
// again, Exit ends the program with 255). During an end it asks nothing and
// gives kResNotFound, the data null.
int16_t resLoadNX(const char* type, int16_t number, HGLOBAL* handle, void** data);
int16_t resUnload(HGLOBAL handle);
// Whether an open data file holds the resource; nothing is read.
bool resHolds(const char* type, int16_t number);
// The index of the data file that holds WAVE number, by its number range.
int16_t FindSoundDLL(int16_t number);
// That data file's container handle; 0 when it is not open.
int16_t SoundDLL(int16_t number);
