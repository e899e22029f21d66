/*
 * Builds a resource-only NE file in memory and can save it to disk. The work runs in two halves:
 * first the resources are checked, grouped by type, given their ids and sorted, and every table's
 * size and position is worked out; then a zero-filled buffer of the final size is made and each
 * field is stored at its computed place. The order matters because ids may themselves be offsets
 * of names, and the data positions depend on the size of all the tables before them. All failures
 * are found in the first half, so the storing half has no error path.
 */
#include "tools/lib/container_writer.h"

#include "tools/lib/byte_fields.h"
#include "tools/lib/file_bytes.h"

#include <algorithm>
#include <map>

namespace tools {

namespace {

// Tells a number from an offset in every type and resource id, which leaves 15 bits for either.
// That is why ids, type numbers and name offsets are all held to 0x7FFF.
constexpr uint16_t kIntegerBit = 0x8000;
constexpr uint16_t kNameTableType = kIntegerBit | 15;
constexpr uint16_t kFirstOwnType = 16;
constexpr uint16_t kNameTableId = kIntegerBit | 1;
// Moveable, pure, discardable: what a resource compiler gives plain data.
constexpr uint16_t kResourceFlags = 0x1030;
constexpr size_t kStubSize = 128;  // MZ header and a DOS stub that exits
constexpr size_t kNEHeaderSize = 64;
constexpr size_t kTypeInfoSize = 8;
constexpr size_t kNameInfoSize = 12;

struct StandardType {
    const char* name;
    uint16_t number;
};
constexpr StandardType kStandardTypes[] = {
    {"CURSOR", 12}, {"BITMAP", 2}, {"ICON", 14},        {"MENU", 4},         {"DIALOG", 5},
    {"STRING", 6},  {"FONTDIR", 7}, {"FONT", 8}, {"ACCELERATOR", 9}, {"RCDATA", 10},
};

// The length goes into a single byte, so s must not exceed 255 bytes; validName has refused longer
// names before any string gets here.
void appendCounted(std::vector<uint8_t>& b, const std::string& s)
{
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

void appendZeroTerminated(std::vector<uint8_t>& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// Rounds up to a multiple of unit, which must not be 0. For example, 130 with unit 16 gives 145 /
// 16 = 9, then 9 * 16 = 144; 0 and exact multiples stay as they are.
size_t alignUp(size_t v, size_t unit)
{
    return (v + unit - 1) / unit * unit;
}

// One resource as it goes into the table.
struct Placed {
    // Points into the caller's vector, so it holds only for the duration of the writeContainer
    // call.
    const ContainerResource* resource;
    uint16_t rnID;     // bit 15 set: the number; clear: offset of the name
    size_t dataOffset = 0;
};

struct TypeGroup {
    std::string name;
    uint16_t typeId = 0;  // bit 15 set: the number; clear: offset of the name
    std::vector<const ContainerResource*> members;
    // The members in table order, filled once their ids are known. Pointers to dataOffset are
    // taken later, so the vector must not grow or be sorted after that.
    std::vector<Placed> placed;
};

// The upper limit comes from the length byte of counted strings. A zero byte inside a name would
// end it early in the name table, where names are zero-terminated.
bool validName(const std::string& s)
{
    return !s.empty() && s.size() <= 255 && s.find('\0') == std::string::npos;
}

} // namespace

// The match is exact and case-sensitive. 0 can stand for "not standard" because no entry of the
// table has that number.
uint16_t standardTypeNumber(const std::string& typeName)
{
    for (const StandardType& t : kStandardTypes)
        if (typeName == t.name)
            return t.number;
    return 0;
}

bool writeContainer(const std::vector<ContainerResource>& resources, const ContainerOptions& options,
                    std::vector<uint8_t>& out, std::string& error)
{
    // Cleared before any check, and filled only after the last one, so a failed call leaves out
    // empty.
    out.clear();
    if (options.alignShift && (*options.alignShift < 0 || *options.alignShift > 15)) {
        error = "alignment shift must be 0 to 15";
        return false;
    }
    if (!validName(options.moduleName)) {
        error = "bad module name";
        return false;
    }

    // Group by type, in the order of the type names.
    std::map<std::string, TypeGroup> byName;
    for (const ContainerResource& r : resources) {
        if (!validName(r.type)) {
            error = "bad type name \"" + r.type + "\"";
            return false;
        }
        // A named resource skips this check because its id is not used; its rnID will be the
        // offset of its name.
        if (r.name.empty() && (r.id < 1 || r.id > 0x7FFF)) {
            error = r.type + ": id " + std::to_string(r.id) + " is not 1 to 32767";
            return false;
        }
        if (!r.name.empty() && !validName(r.name)) {
            error = r.type + ": bad resource name";
            return false;
        }
        // The map keeps types in byte order of their names, and that order decides their numbers:
        // with only "WAVE" and "ASEQ" given, ASEQ gets 16 and WAVE 17, whichever came first in the
        // input.
        TypeGroup& g = byName[r.type];
        g.name = r.type;
        g.members.push_back(&r);
    }
    std::vector<TypeGroup> types;
    for (auto& [name, g] : byName)
        types.push_back(std::move(g));

    // Resource table: shift, the name table's type, the types, the 0
    // terminator, then the counted names, then a 0 byte.
    size_t stringsStart = 2 + (options.nameTable ? kTypeInfoSize + kNameInfoSize : 0) + 2;
    // The names begin right after the fixed-size entries, so this sum must be complete before the
    // first offset is handed out. With a name table and one type of two resources it is 2 + 20 + 2
    // + 8 + 24 = 56.
    for (const TypeGroup& g : types)
        stringsStart += kTypeInfoSize + kNameInfoSize * g.members.size();
    std::vector<uint8_t> strings;
    // Appends a counted name and gives its offset from the start of the resource table. An offset
    // above 0x7FFF would set bit 15 and be read as a number, so it is refused.
    auto addString = [&](const std::string& s, uint16_t& offset) {
        const size_t at = stringsStart + strings.size();
        if (at > 0x7FFF) {
            error = "resource table too large for its names";
            return false;
        }
        offset = uint16_t(at);
        appendCounted(strings, s);
        return true;
    };

    // Only types outside the standard list use up a number here, so the numbers run on without
    // gaps past a standard type.
    uint16_t nextNumber = kFirstOwnType;
    for (TypeGroup& g : types) {
        if (uint16_t standard = standardTypeNumber(g.name)) {
            g.typeId = kIntegerBit | standard;
        } else if (options.types == TypeStorage::Numbered) {
            // A bare number says nothing about the type's name; the name table is the one place in
            // the file that would record it.
            if (!options.nameTable) {
                error = "type \"" + g.name + "\" needs a name table or named types";
                return false;
            }
            // Stops before 0x8000, where the number would lose itself in the integer bit.
            if (nextNumber > 0x7FFF) {
                error = "too many types";
                return false;
            }
            g.typeId = kIntegerBit | nextNumber++;
        } else if (!addString(g.name, g.typeId)) {
            return false;
        }
    }

    // Runs after every type has its id, so resource names follow all type names in the strings.
    for (TypeGroup& g : types) {
        std::vector<const ContainerResource*> named;
        for (const ContainerResource* r : g.members) {
            if (r->name.empty())
                g.placed.push_back({r, uint16_t(kIntegerBit | r->id)});
            else
                named.push_back(r);
        }
        // Puts equal names side by side for the duplicate check below, and makes the offsets rise
        // in name order whatever the input order was.
        std::sort(named.begin(), named.end(),
                  [](const ContainerResource* a, const ContainerResource* b) { return a->name < b->name; });
        for (size_t i = 1; i < named.size(); ++i) {
            if (named[i - 1]->name == named[i]->name) {
                error = g.name + ": name \"" + named[i]->name + "\" given twice";
                return false;
            }
        }
        for (const ContainerResource* r : named) {
            Placed p{r, 0};
            if (!addString(r->name, p.rnID))
                return false;
            g.placed.push_back(p);
        }
        // Sorted by number: the older library finds resources by binary search.
        std::sort(g.placed.begin(), g.placed.end(), [](const Placed& a, const Placed& b) {
            // Bit 15 is masked off, so numbers and name offsets share one ordering: a name at
            // offset 56 goes between the numbers 50 and 60.
            return (a.rnID & 0x7FFF) < (b.rnID & 0x7FFF);
        });
        // Whole rnIDs are compared here, bit 15 included, so number 56 beside a name at offset 56
        // is no duplicate.
        for (size_t i = 1; i < g.placed.size(); ++i) {
            if (g.placed[i - 1].rnID == g.placed[i].rnID) {
                error = g.name + ": id " + std::to_string(g.placed[i].resource->id) + " given twice";
                return false;
            }
        }
    }
    strings.push_back(0);

    // Name table: per resource, in table order, its type's value and name;
    // the id without bit 15 (a named resource's entry carries its rnID, which
    // keeps it out of the number listings); the resource name stays empty.
    std::vector<uint8_t> nameTable;
    if (options.nameTable) {
        for (const TypeGroup& g : types) {
            for (const Placed& p : g.placed) {
                // The length counts itself, the type value and the id (2 bytes each), the type
                // name with its zero, and the lone zero of the empty resource name.
                const size_t length = 6 + g.name.size() + 2;
                appendLE16(nameTable, uint32_t(length));
                appendLE16(nameTable, g.typeId);
                appendLE16(nameTable, p.resource->name.empty() ? p.rnID & 0x7FFF : p.rnID);
                appendZeroTerminated(nameTable, g.name);
                appendZeroTerminated(nameTable, "");
            }
        }
        // A length of 0 ends the list.
        appendLE16(nameTable, 0);
    }

    // The tables that follow the NE header.
    const size_t neStart = kStubSize;
    // This and the table positions below count from the NE header, not from the start of the file.
    const size_t resourceTable = kNEHeaderSize;  // no segments
    const size_t residentNames = stringsStart + strings.size() + resourceTable;
    // Count byte, name, 2-byte ordinal and the 0 that ends the table: 13 bytes for "RESOURCES".
    const size_t residentSize = 1 + options.moduleName.size() + 2 + 1;
    const size_t moduleRefs = residentNames + residentSize;
    const size_t importedNames = moduleRefs;  // no module references
    // The imported names and the entry table are one zero byte each, supplied by the zero fill of
    // the buffer.
    const size_t entryTable = importedNames + 1;
    const size_t entrySize = 1;
    const size_t nonResident = entryTable + entrySize;
    const size_t nonResidentSize = residentSize;
    // The header holds table positions in 16 bits. The non-resident table is the last one, so this
    // one test covers those before it.
    if (nonResident > 0xFFFF) {
        error = "resource table too large";
        return false;
    }
    const size_t tablesEnd = neStart + nonResident + nonResidentSize;

    // Data: the name table first, then each type's resources in table order.
    std::vector<std::pair<const std::vector<uint8_t>*, size_t*>> data;
    // Each entry of the list pairs some bytes with the place where their offset is to be written.
    // The shift search below goes through these pointers, so types and placed must stay put from
    // here on.
    size_t nameTableOffset = 0;
    if (options.nameTable)
        data.push_back({&nameTable, &nameTableOffset});
    for (TypeGroup& g : types)
        for (Placed& p : g.placed)
            data.push_back({&p.resource->data, &p.dataOffset});

    int shift = options.alignShift.value_or(4);
    // Each round lays out all the data anew and overwrites the offsets, so the round that fits
    // leaves the right ones behind. A larger unit wastes more padding but reaches further.
    for (;; ++shift) {
        const size_t unit = size_t(1) << shift;
        size_t at = alignUp(tablesEnd, unit);
        bool fits = true;
        for (auto& [bytes, offset] : data) {
            *offset = at;
            // Sizes count in whole units: at shift 4, 20 bytes take 2 units, so data at 304 is
            // followed by data at 336. Empty data takes none and shares its offset with what
            // follows.
            const size_t units = alignUp(bytes->size(), unit) >> shift;
            if ((at >> shift) > 0xFFFF || units > 0xFFFF)
                fits = false;
            at += units << shift;
        }
        if (fits)
            break;
        // A shift the caller chose gets one try; the search ends at 15, the largest shift accepted
        // as an option.
        if (options.alignShift || shift == 15) {
            error = "data too large for alignment shift " + std::to_string(shift);
            return false;
        }
    }
    const size_t unit = size_t(1) << shift;
    // Starts from the end of the tables, so a container without data is still large enough to hold
    // them.
    size_t fileSize = alignUp(tablesEnd, unit);
    for (auto& [bytes, offset] : data)
        fileSize = std::max(fileSize, *offset + alignUp(bytes->size(), unit));
    // The zeros are relied on below: they are the padding, the ordinals, the end marks and each
    // header field that is not stored.
    out.assign(fileSize, 0);

    // MZ header and a stub that ends with exit code 1 when run under DOS.
    out[0] = 'M';
    out[1] = 'Z';
    storeLE16(out, 2, kStubSize % 512);   // bytes in the last page
    storeLE16(out, 4, 1);                 // pages
    storeLE16(out, 8, 4);                 // header paragraphs
    storeLE16(out, 12, 0xFFFF);           // maximum extra memory
    storeLE16(out, 16, 0xB8);             // stack pointer
    storeLE16(out, 24, 0x40);             // relocation table offset
    storeLE32(out, 60, uint32_t(neStart));
    // Placed at 64 because the 4 header paragraphs stored above are 16 bytes each.
    const uint8_t stub[] = {0xB8, 0x01, 0x4C, 0xCD, 0x21};  // mov ax,4C01h; int 21h
    std::copy(std::begin(stub), std::end(stub), out.begin() + 64);

    // NE header.
    const size_t ne = neStart;
    out[ne] = 'N';
    out[ne + 1] = 'E';
    out[ne + 2] = 5;                  // linker version
    out[ne + 3] = 10;
    storeLE16(out, ne + 4, uint32_t(entryTable));
    storeLE16(out, ne + 6, uint32_t(entrySize));
    storeLE16(out, ne + 12, 0x8000);      // library module without data
    storeLE16(out, ne + 32, uint32_t(nonResidentSize));
    // With no segments this table has no length, so it shares its position with the resource
    // table.
    storeLE16(out, ne + 34, uint32_t(resourceTable));  // segment table (empty)
    storeLE16(out, ne + 36, uint32_t(resourceTable));
    storeLE16(out, ne + 38, uint32_t(residentNames));
    storeLE16(out, ne + 40, uint32_t(moduleRefs));
    storeLE16(out, ne + 42, uint32_t(importedNames));
    // Unlike the positions above, this one counts from the start of the file, hence the added ne.
    storeLE32(out, ne + 44, uint32_t(ne + nonResident));
    storeLE16(out, ne + 50, uint32_t(shift));
    out[ne + 54] = 2;                 // target: Windows
    storeLE16(out, ne + 62, 0x030A);      // expected Windows version

    // Resource table.
    size_t at = ne + resourceTable;
    storeLE16(out, at, uint32_t(shift));
    at += 2;
    // Writes one 12-byte entry and moves at past it; the last 4 bytes stay zero. The offset is a
    // multiple of the unit, so the shift loses nothing: 336 at shift 4 is stored as 21. The length
    // is rounded up, so a reader sees 32 bytes for a resource of 20.
    auto putNameInfo = [&](size_t offset, size_t size, uint16_t rnID) {
        storeLE16(out, at, uint32_t(offset >> shift));
        storeLE16(out, at + 2, uint32_t(alignUp(size, unit) >> shift));
        storeLE16(out, at + 4, kResourceFlags);
        storeLE16(out, at + 6, rnID);
        at += kNameInfoSize;
    };
    if (options.nameTable) {
        storeLE16(out, at, kNameTableType);
        storeLE16(out, at + 2, 1);
        at += kTypeInfoSize;
        putNameInfo(nameTableOffset, nameTable.size(), kNameTableId);
    }
    for (const TypeGroup& g : types) {
        storeLE16(out, at, g.typeId);
        storeLE16(out, at + 2, uint32_t(g.placed.size()));
        at += kTypeInfoSize;
        for (const Placed& p : g.placed)
            putNameInfo(p.dataOffset, p.resource->data.size(), p.rnID);
    }
    at += 2;  // terminator, rtTypeID 0
    // at has now reached the position that stringsStart foretold; the name offsets stored in the
    // ids hold only because the two agree.
    std::copy(strings.begin(), strings.end(), out.begin() + at);

    // Resident names: the module name with ordinal 0, then the end mark.
    // The non-resident names carry the same text as the description.
    for (size_t table : {ne + residentNames, ne + nonResident}) {
        out[table] = uint8_t(options.moduleName.size());
        std::copy(options.moduleName.begin(), options.moduleName.end(), out.begin() + table + 1);
    }

    for (auto& [bytes, offset] : data)
        std::copy(bytes->begin(), bytes->end(), out.begin() + *offset);
    error.clear();
    return true;
}

// The file is written only after the whole container has been built, so bad resources leave the
// disk alone.
bool writeContainerFile(const std::string& path, const std::vector<ContainerResource>& resources,
                        const ContainerOptions& options, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!writeContainer(resources, options, bytes, error))
        return false;
    if (!writeFileBytes(path, bytes)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace tools
