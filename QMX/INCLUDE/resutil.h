#pragma once
// RESUTIL: the cache of loaded resources. Entries are kept in load order
// with a use count; a resource used by several screens or objects is read
// once and released with its last use.
#include "wresfile.h"

#include <cstdint>

constexpr int kMaxCachedResources = 200;

struct LoadedResStruct {
    int16_t ResId;
    uint32_t ResType;     // four type characters, the first in the low byte
    HGLOBAL ResHandle;
    void* DataPtr;
    int16_t UsageCount;
};

extern LoadedResStruct gResInfo[kMaxCachedResources];
extern int16_t gResourceCount;
// After each cache call: 1 when it only counted a use up or down, 0 when
// it loaded or released the data.
extern int16_t DuplicateResource;

void QMXInitResource();
void QMXCloseResource();
// The data of resource (number, type), loaded on first use; null when it
// cannot be had or the cache is full. size, when given, receives the bytes
// the data holds.
void* QMXLoadResource(int16_t number, const char* type, uint32_t* size = nullptr);
void QMXFreeResource(int16_t number, const char* type);
// Whether an open data file holds the resource, asked before a load that
// may fail quietly (true when the build cannot tell); a no is logged
// ("resource-missing TYPE ID").
bool QMXResourceHeld(const char* type, int16_t number);

// Up to four characters as one value, the first in the low byte; a text
// shorter than four characters counts as ending in zeros.
uint32_t ConvStrToUint32(const char* type);
