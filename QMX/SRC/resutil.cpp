// RESUTIL: the cache of loaded resources, searched from the newest entry.
#include "resutil.h"

#include "qmxhooks.h"

#include "host/system/eventlog.h"

#include <cstring>
#include <string>

// Keeps one entry for each loaded number and type, with a use count, so that repeated loads share
// the same data pointer. Each successful QMXLoadResource needs its own QMXFreeResource; the
// release that brings the count to zero unloads the handle and closes the gap in the array.
// Finding, loading and unloading are done by functions taken from ShellBuild(), each of which may
// be absent.
LoadedResStruct gResInfo[kMaxCachedResources];
int16_t gResourceCount;
int16_t DuplicateResource;

namespace {

int findCached(int16_t number, uint32_t type)
{
    for (int i = gResourceCount - 1; i >= 0; --i)
        if (gResInfo[i].ResId == number && gResInfo[i].ResType == type)
            return i;
    return -1;
}

// Loads and releases go through the program's own search.
void unload(HGLOBAL handle)
{
    if (ShellBuild().unloadResource)
        ShellBuild().unloadResource(handle);
}

} // namespace

uint32_t ConvStrToUint32(const char* type)
{
    return xTypeTag(type);
}

void QMXInitResource()
{
    gResourceCount = 0;
}

// Unloads each entry once whatever its use count, so pointers handed out earlier must not be used
// after this.
void QMXCloseResource()
{
    for (int i = gResourceCount - 1; i >= 0; --i)
        unload(gResInfo[i].ResHandle);
    gResourceCount = 0;
}

void* QMXLoadResource(int16_t number, const char* type, uint32_t* size)
{
    // Cleared first, so that a failed load leaves a size of 0.
    if (size)
        *size = 0;
    if (!type)
        return nullptr;
    const uint32_t tag = ConvStrToUint32(type);
    if (const int i = findCached(number, tag); i >= 0) {
        DuplicateResource = 1;
        ++gResInfo[i].UsageCount;
        if (size)
            *size = xSizeResource(gResInfo[i].ResHandle);
        return gResInfo[i].DataPtr;
    }
    // Only a miss gets here: a full cache still serves what it already holds.
    if (gResourceCount >= kMaxCachedResources)
        return nullptr;
    DuplicateResource = 0;
    HGLOBAL handle = nullptr;
    void* data = nullptr;
    if (ShellBuild().loadResource)
        ShellBuild().loadResource(type, number, &handle, &data);
    if (!handle || !data)
        return nullptr;
    gResInfo[gResourceCount++] = LoadedResStruct{number, tag, handle, data, 1};
    if (size)
        *size = xSizeResource(handle);
    return data;
}

void QMXFreeResource(int16_t number, const char* type)
{
    const int i = type ? findCached(number, ConvStrToUint32(type)) : -1;
    if (i < 0)
        return;
    if (--gResInfo[i].UsageCount > 0) {
        DuplicateResource = 1;
        return;
    }
    DuplicateResource = 0;
    unload(gResInfo[i].ResHandle);
    // The later entries keep their order. With five entries and i = 1, three move down one place.
    std::memmove(&gResInfo[i], &gResInfo[i + 1], sizeof(LoadedResStruct) * size_t(gResourceCount - i - 1));
    --gResourceCount;
}

bool QMXResourceHeld(const char* type, int16_t number)
{
    const auto holds = ShellBuild().holdsResource;
    // Without a search function the resource counts as held, and the load itself decides.
    if (!holds || holds(type, number))
        return true;
    host::logEvent("resource-missing", std::string(type) + " " + std::to_string(number));
    return false;
}
