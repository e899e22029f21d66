#pragma once
// WRESFILE: resource container files read with plain file input. A
// container is opened into one of 15 slots (its file and a copy of its
// resource table); a resource is found by four type characters and number,
// then read whole into a memory block or piecewise through a stream slot
// that shares the container's file. Handles are the slot number + 128;
// 0 is failure. A stream's handle also carries a generation in its high
// byte: a handle kept after its stream ended (the data files were reopened)
// reads nothing, even once its slot holds a newer stream.
//
// Every read is checked against what the file holds: a resource is read
// with its padding up to its length in the table, cut at the end of the
// file, and a stream never reads past the end of its resource.
#include <cstdint>
#include <cstdio>

// A block of memory with its size: a loaded resource or a table copy.
struct XMEMBLOCK;
typedef XMEMBLOCK* HGLOBAL;

constexpr int kResFileSlots = 15;
constexpr int16_t kResHandleBase = 0x80;
// Loads read at most this much between two calls of the sound pump.
constexpr uint32_t kResLoadChunk = 10240;

// One slot of the open-file table. A container slot has a file and a table
// copy; a stream slot shares its container's file and has no table.
struct RESINFO {
    std::FILE* hFile;     // null: the slot is free
    HGLOBAL hBuff;        // the resource table copy; null for a stream slot
    int32_t hSeek;        // stream slot: the next byte to read
    int32_t hLoc;         // table offset of the NAMEINFO found last; 0: none
    int32_t hEnd;         // stream slot: where its resource ends in the file
    int32_t hSize;        // bytes in the file
};

extern RESINFO gResFile[kResFileSlots];

int16_t xLoadLibrary(const char* fileName);
void xFreeLibrary(int16_t handle);
int16_t xFindResource(int16_t handle, int16_t number, const char* type);
HGLOBAL xLoadResource(int16_t handle, int16_t found);
void* xLockResource(HGLOBAL mem);
int16_t xUnlockResource(HGLOBAL mem);
int16_t xFreeResource(HGLOBAL mem);
// Bytes in a block; 0 for a null handle.
uint32_t xSizeResource(HGLOBAL mem);
int16_t xAccessResource(int16_t handle, int16_t found);
// Reads up to count bytes from the stream position and moves it on; fewer
// at the end of the resource; 0 when nothing can be read.
int32_t xRead(int16_t stream, void* buffer, int32_t count);
void xClose(int16_t stream);

// Four type characters as one value, the first in the low byte; a shorter
// text counts as ending in zeros.
inline uint32_t xTypeTag(const char* type)
{
    uint32_t tag = 0;
    for (int i = 0; type && i < 4 && type[i]; ++i)
        tag |= uint32_t(uint8_t(type[i])) << (8 * i);
    return tag;
}

// Loads the resource from the first of count containers (handles in search
// order; 0 is passed over) that holds it, locked; false when none does.
bool xLoadFromFirst(const int16_t* files, int count, const char* type, int16_t number, HGLOBAL* handle,
                    void** data);

// Tries whether bytes of memory could be had (a program's memory probe
// before it asks for the CD). Tests replace it: on Linux a large allocation
// does not fail.
extern bool (*gMemoryProbe)(uint32_t bytes);
// The bytes probed before resource number is given up: more for the big
// pictures, 30100 to 30399.
uint32_t xProbeBytes(int16_t number);

// Memory blocks of the library (fixed global memory). Null when the memory
// cannot be had.
HGLOBAL xGlobalAlloc(uint32_t size);
void xGlobalFree(HGLOBAL mem);
// The block whose data (xLockResource) starts at data; null for null. For
// callers that keep a loaded resource by its data alone.
HGLOBAL xGlobalHandle(const void* data);
