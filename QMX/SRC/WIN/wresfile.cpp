// WRESFILE: resource container files, read through the shared bounds-checked
// parse of formats/necontainer. The library keeps its own rules: the tags
// it stores in the table copy, the name table stepped 12 bytes per entry
// (11 for a three-letter type), the search by type tag and number.
#include "wresfile.h"

#include "wsndfile.h"

#include "formats/necontainer.h"
#include "host/system/paths.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

struct alignas(std::max_align_t) XMEMBLOCK {
    uint32_t size;
};

RESINFO gResFile[kResFileSlots];

namespace {

// Where a name-table entry's tag lies, and the entry sizes the walk steps by.
constexpr size_t kNameEntryTag = 6;
constexpr size_t kNameEntryRead = 12;
constexpr int32_t kNameEntryShort = 11;
// TYPEINFO and NAMEINFO keep the tag in their reserved field.
constexpr size_t kTypeTagField = 4;
constexpr size_t kNameIdField = 6;
constexpr size_t kNameTagField = 8;

uint8_t* blockData(HGLOBAL mem)
{
    return reinterpret_cast<uint8_t*>(mem + 1);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Numbers lose bit 15 (the top bit of the id's high byte) in the table copy.
void clearIdBit(uint8_t* bytes, size_t nameInfo)
{
    bytes[nameInfo + kNameIdField + 1] &= 0x7F;
}

bool readAt(std::FILE* file, int64_t offset, void* into, size_t count)
{
    if (count == 0)
        return true;
    return offset >= 0 && offset <= LONG_MAX && std::fseek(file, long(offset), SEEK_SET) == 0 &&
           std::fread(into, 1, count, file) == count;
}

int64_t fileSize(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(file);
}

// The generation of each slot's stream handle: it moves on with every
// stream handed out, 1 to 127, so that a stale handle never names a newer
// stream in its slot. Container handles carry none.
uint8_t streamGeneration[kResFileSlots];

int16_t streamHandle(int slot)
{
    uint8_t& generation = streamGeneration[slot];
    generation = uint8_t(generation % 127 + 1);
    return int16_t(generation << 8 | (slot + kResHandleBase));
}

int slotOf(int16_t handle)
{
    const int slot = (handle & 0xFF) - kResHandleBase;
    if (slot < 0 || slot >= kResFileSlots || !gResFile[slot].hFile)
        return -1;
    const int generation = handle >> 8;
    return generation == (gResFile[slot].hBuff ? 0 : streamGeneration[slot]) ? slot : -1;
}

RESINFO* containerSlot(int16_t handle)
{
    const int slot = slotOf(handle);
    return slot >= 0 && gResFile[slot].hBuff ? &gResFile[slot] : nullptr;
}

RESINFO* streamSlot(int16_t handle)
{
    const int slot = slotOf(handle);
    return slot >= 0 && !gResFile[slot].hBuff ? &gResFile[slot] : nullptr;
}

int freeSlot()
{
    for (int slot = 0; slot < kResFileSlots; ++slot)
        if (!gResFile[slot].hFile)
            return slot;
    return -1;
}

std::optional<formats::ResourceTable> tableOf(HGLOBAL table)
{
    return formats::readResourceTable({blockData(table), table->size});
}

size_t nameInfoOffset(const formats::TypeInfo& type, uint16_t index)
{
    return type.offset + formats::kTypeInfoSize + formats::kNameInfoSize * index;
}

// The types the library walks: up to the end of the list, a type without
// resources or a record the table does not hold.
std::optional<formats::TypeInfo> walkableType(const formats::ResourceTable& table, size_t offset)
{
    const auto type = formats::readTypeInfo(table, offset);
    if (!type || type->typeId == 0 || type->resourceCount == 0)
        return std::nullopt;
    return type;
}

// Named layout: the first type is the name table with its one resource. Each
// following type takes the tag of its first name-table entry, and so do its
// resources; the walk steps over one entry per resource.
bool tagNamedTypes(std::FILE* file, int64_t size, const formats::ResourceTable& table, uint8_t* bytes,
                   const formats::TypeInfo& first)
{
    if (first.resourceCount != 1)
        return false;
    const auto nameInfo = formats::readNameInfo(table, first, 0);
    const auto names = nameInfo ? formats::resourceSpan(*nameInfo, table.alignShift, uint64_t(size))
                                : std::nullopt;
    if (!names)
        return false;
    int64_t p = int64_t(names->offset);
    const int64_t end = int64_t(names->offset + names->length);
    for (auto type = walkableType(table, first.next); type; type = walkableType(table, type->next)) {
        if (p + int64_t(kNameEntryTag + 4) > end)
            return false;
        uint8_t entry[kNameEntryRead] = {};
        if (!readAt(file, p, entry, size_t(std::min<int64_t>(kNameEntryRead, end - p))))
            return false;
        const uint32_t tag = *formats::readU32({entry, sizeof entry}, kNameEntryTag);
        const int32_t step = entry[kNameEntryTag + 3] == 0 ? kNameEntryShort : int32_t(kNameEntryRead);
        put32(bytes + type->offset + kTypeTagField, tag);
        for (uint16_t i = 0; i < type->resourceCount; ++i) {
            clearIdBit(bytes, nameInfoOffset(*type, i));
            put32(bytes + nameInfoOffset(*type, i) + kNameTagField, tag);
            p += step;
        }
    }
    return true;
}

// Single-type layout: only the first type counts; its name is its tag.
bool tagSingleType(const formats::ResourceTable& table, uint8_t* bytes, const formats::TypeInfo& first)
{
    const auto name = formats::readTableName(table, first.typeId);
    if (!name)
        return false;
    char text[5] = {};
    std::memcpy(text, name->data(), std::min<size_t>(4, name->size()));
    put32(bytes + first.offset + kTypeTagField, xTypeTag(text));
    for (uint16_t i = 0; i < first.resourceCount; ++i)
        clearIdBit(bytes, nameInfoOffset(first, i));
    return true;
}

// The table copy of a container, tagged; null when the file is not one.
HGLOBAL readTable(std::FILE* file, int64_t size)
{
    uint8_t header[formats::kMzHeaderSize];
    if (!readAt(file, 0, header, sizeof header))
        return nullptr;
    const auto mz = formats::readMzHeader({header, sizeof header});
    if (!mz || !readAt(file, mz->newHeaderOffset, header, formats::kNeHeaderSize))
        return nullptr;
    const auto ne = formats::readNeHeader({header, formats::kNeHeaderSize});
    const auto span = ne ? formats::resourceTableSpan(mz->newHeaderOffset, *ne, uint64_t(size)) : std::nullopt;
    if (!span)
        return nullptr;
    HGLOBAL copy = xGlobalAlloc(uint32_t(span->length));
    if (!copy)
        return nullptr;
    uint8_t* bytes = blockData(copy);
    const auto table = readAt(file, int64_t(span->offset), bytes, copy->size) ? tableOf(copy) : std::nullopt;
    const auto first = table ? formats::readTypeInfo(*table, formats::kFirstTypeOffset) : std::nullopt;
    bool ready = false;
    if (first && first->typeId == 0)
        ready = true;  // no resources at all
    else if (first && (first->typeId & formats::kIntegerIdFlag))
        ready = tagNamedTypes(file, size, *table, bytes, *first);
    else if (first)
        ready = tagSingleType(*table, bytes, *first);
    if (!ready) {
        xGlobalFree(copy);
        return nullptr;
    }
    return copy;
}

uint32_t tagAt(const formats::ResourceTable& table, size_t offset)
{
    return *formats::readU32(table.bytes, offset);
}

// The index of resource number in a type: by binary search over ascending
// numbers, then through the whole type, for tables that are not sorted.
std::optional<uint16_t> findInType(const formats::ResourceTable& table, const formats::TypeInfo& type,
                                   uint16_t number, bool sorted)
{
    auto idAt = [&](int index) { return formats::readNameInfo(table, type, uint16_t(index))->id; };
    if (sorted) {
        int low = 0;
        int high = type.resourceCount - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const uint16_t id = idAt(middle);
            if (id == number)
                return uint16_t(middle);
            if (id < number)
                low = middle + 1;
            else
                high = middle - 1;
        }
    }
    for (int i = 0; i < type.resourceCount; ++i)
        if (idAt(i) == number)
            return uint16_t(i);
    return std::nullopt;
}

} // namespace

HGLOBAL xGlobalAlloc(uint32_t size)
{
    auto* mem = static_cast<HGLOBAL>(std::malloc(sizeof(XMEMBLOCK) + std::max<size_t>(size, 1)));
    if (mem)
        mem->size = size;
    return mem;
}

void xGlobalFree(HGLOBAL mem)
{
    std::free(mem);
}

namespace {

bool probeByAllocation(uint32_t bytes)
{
    void* block = std::malloc(bytes);
    std::free(block);
    return block != nullptr;
}

constexpr int16_t kLargeProbeFirst = 30100;
constexpr int16_t kLargeProbeLast = 30399;
constexpr uint32_t kLargeProbeBytes = 1100000;
constexpr uint32_t kProbeBytes = 700000;

} // namespace

bool (*gMemoryProbe)(uint32_t bytes) = probeByAllocation;

uint32_t xProbeBytes(int16_t number)
{
    return number >= kLargeProbeFirst && number <= kLargeProbeLast ? kLargeProbeBytes : kProbeBytes;
}

bool xLoadFromFirst(const int16_t* files, int count, const char* type, int16_t number, HGLOBAL* handle,
                    void** data)
{
    for (int i = 0; i < count; ++i) {
        const int16_t found = files[i] ? xFindResource(files[i], number, type) : 0;
        HGLOBAL mem = found ? xLoadResource(files[i], found) : nullptr;
        if (!mem)
            continue;
        if (void* locked = xLockResource(mem)) {
            *handle = mem;
            *data = locked;
            return true;
        }
        xFreeResource(mem);
    }
    return false;
}

HGLOBAL xGlobalHandle(const void* data)
{
    return data ? reinterpret_cast<HGLOBAL>(const_cast<uint8_t*>(static_cast<const uint8_t*>(data))) - 1 : nullptr;
}

int16_t xLoadLibrary(const char* fileName)
{
    const int slot = freeSlot();
    if (slot < 0 || !fileName)
        return 0;
    std::FILE* file = host::openFile(fileName, "rb");
    if (!file)
        return 0;
    const int64_t size = fileSize(file);
    HGLOBAL table = size >= 0 && size <= INT32_MAX ? readTable(file, size) : nullptr;
    if (!table) {
        std::fclose(file);
        return 0;
    }
    gResFile[slot] = RESINFO{file, table, 0, 0, 0, int32_t(size)};
    return int16_t(slot + kResHandleBase);
}

void xFreeLibrary(int16_t handle)
{
    const int slot = slotOf(handle);
    if (slot < 0)
        return;
    RESINFO& info = gResFile[slot];
    if (info.hBuff) {
        // Streams share the container's file: they end with it.
        for (RESINFO& other : gResFile)
            if (&other != &info && other.hFile == info.hFile && !other.hBuff)
                other = RESINFO{};
        std::fclose(info.hFile);
        xGlobalFree(info.hBuff);
    }
    info = RESINFO{};
}

int16_t xFindResource(int16_t handle, int16_t number, const char* type)
{
    RESINFO* info = containerSlot(handle);
    const auto table = info && type ? tableOf(info->hBuff) : std::nullopt;
    const auto first = table ? walkableType(*table, formats::kFirstTypeOffset) : std::nullopt;
    if (!first || number < 0)
        return 0;
    const uint32_t tag = xTypeTag(type);
    auto found = [&](const formats::TypeInfo& t, uint16_t index) {
        info->hLoc = int32_t(nameInfoOffset(t, index));
        return handle;
    };
    if (!(first->typeId & formats::kIntegerIdFlag)) {
        if (tagAt(*table, first->offset + kTypeTagField) != tag)
            return 0;
        const auto index = findInType(*table, *first, uint16_t(number), false);
        return index ? found(*first, *index) : 0;
    }
    // A tag may occur in more than one type entry: the walk goes on.
    for (auto t = walkableType(*table, first->next); t; t = walkableType(*table, t->next)) {
        if (tagAt(*table, t->offset + kTypeTagField) != tag)
            continue;
        if (const auto index = findInType(*table, *t, uint16_t(number), true))
            return found(*t, *index);
    }
    return 0;
}

namespace {

// The bytes of the resource found last in a container: its length in the
// table, padding included, cut at the end of the file.
std::optional<formats::FileSpan> foundSpan(const RESINFO& info)
{
    const auto table = tableOf(info.hBuff);
    const auto name = table && info.hLoc > 0 ? formats::readNameInfoAt(*table, uint64_t(info.hLoc)) : std::nullopt;
    if (!name)
        return std::nullopt;
    return formats::resourceSpan(*name, table->alignShift, uint64_t(info.hSize));
}

} // namespace

HGLOBAL xLoadResource(int16_t handle, int16_t found)
{
    RESINFO* info = found ? containerSlot(handle) : nullptr;
    const auto span = info ? foundSpan(*info) : std::nullopt;
    if (!span)
        return nullptr;
    HGLOBAL mem = xGlobalAlloc(uint32_t(span->length));
    if (!mem)
        return nullptr;
    // In chunks, with the sound pump before each, so that playing sound
    // does not starve during long loads.
    uint8_t* into = blockData(mem);
    for (uint32_t done = 0; done < mem->size;) {
        sndDoTimeSlice();
        const uint32_t count = std::min(kResLoadChunk, mem->size - done);
        if (!readAt(info->hFile, int64_t(span->offset) + done, into + done, count)) {
            xGlobalFree(mem);
            return nullptr;
        }
        done += count;
    }
    return mem;
}

void* xLockResource(HGLOBAL mem)
{
    return mem ? blockData(mem) : nullptr;
}

int16_t xUnlockResource(HGLOBAL mem)
{
    return 0;
}

int16_t xFreeResource(HGLOBAL mem)
{
    xGlobalFree(mem);
    return 0;
}

uint32_t xSizeResource(HGLOBAL mem)
{
    return mem ? mem->size : 0;
}

int16_t xAccessResource(int16_t handle, int16_t found)
{
    RESINFO* info = found ? containerSlot(handle) : nullptr;
    const auto span = info ? foundSpan(*info) : std::nullopt;
    const int slot = span ? freeSlot() : -1;
    if (slot < 0)
        return 0;
    gResFile[slot] = RESINFO{info->hFile, nullptr, int32_t(span->offset), info->hLoc,
                             int32_t(span->offset + span->length), info->hSize};
    return streamHandle(slot);
}

int32_t xRead(int16_t stream, void* buffer, int32_t count)
{
    RESINFO* info = streamSlot(stream);
    if (!info || !buffer || count <= 0)
        return 0;
    const int32_t wanted = std::min(count, info->hEnd - info->hSeek);
    if (wanted <= 0 || std::fseek(info->hFile, info->hSeek, SEEK_SET) != 0)
        return 0;
    const int32_t read = int32_t(std::fread(buffer, 1, size_t(wanted), info->hFile));
    info->hSeek += read;
    return read;
}

void xClose(int16_t stream)
{
    if (RESINFO* info = streamSlot(stream))
        *info = RESINFO{};
}
