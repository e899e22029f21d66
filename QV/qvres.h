#pragma once
// The launcher's resource files: containers in SGRSC below the data folder,
// opened when a screen starts and closed when it ends (at most three at
// once), searched in the order they were opened. A resource stored packed
// as NC1 is unpacked as it loads.
#include "wresfile.h"

#include <cstdint>

constexpr int kMaxResFiles = 3;
constexpr int16_t kResLoaded = 0;
constexpr int16_t kResMissing = 100;
constexpr int16_t kResNotFreed = 200;

// The open files' container handles in the order they were opened.
extern int16_t resFileTable[kMaxResFiles];
extern int16_t resFileCount;

// Opens GetResourcePath() + "SGRSC\" + name + ".RSC"; a missing file asks
// with dialog 3099 (Retry, or the dialog closed, opens again; Exit sets
// gQuitFlag to 1 and gives 0). During an end it gives 0 and asks nothing.
int16_t resOpenFile(const char* name);
void resCloseFile(int16_t handle);
// The library's start and end hooks: the files belong to the screens.
void OpenDLLs();
void CloseDLLs();
// Finds and loads the resource, unpacking NC1, with the sound pumped before
// and after. Missing after the searches (or packed and damaged) it asks
// with dialog 4011; Exit ends the program with 255, as a lack of memory does
// (dialog 4010). During an end it leaves the resource missing (null).
void resLoad(const char* type, int16_t number, HGLOBAL* handle, void** data);
// The same search without unpacking; kResLoaded when loaded.
int16_t resLoadNX(const char* type, int16_t number, HGLOBAL* handle, void** data);
// Frees a loaded resource by its data; kResNotFreed for null.
int16_t resUnload(void* data);
// Whether an open file holds the resource; nothing is read.
bool resHolds(const char* type, int16_t number);
