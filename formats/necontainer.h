#pragma once
// Resource containers: 16-bit executable-format files (an MZ stub and an "NE"
// header) that carry only resources. This is the low-level parse both code
// bases share: each step reads one structure out of a bounded view of bytes
// and returns nothing when the bytes do not hold it. How a reader finds a
// type or a resource (name tables, standard names, search order) is the
// reader's own business and lives with the reader.
//
// All numbers are little-endian. Every offset, length and count is checked
// against the bytes actually held; no function reads outside its view.
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace formats {

// A run of bytes in the file.
struct FileSpan {
    uint64_t offset = 0;
    uint64_t length = 0;
};

// --- Step 1: the MZ header, the first 64 bytes of the file.

inline constexpr size_t kMzHeaderSize = 64;
inline constexpr uint16_t kMzSignature = 0x5A4D;       // "MZ"
inline constexpr uint16_t kMinRelocationOffset = 0x40;

struct MzHeader {
    uint16_t relocationTableOffset = 0;
    uint32_t newHeaderOffset = 0;   // e_lfanew: file offset of the NE header
};

// Nothing unless the view holds 64 bytes starting with "MZ" and a relocation
// table offset of 64 or more (below that the file is not a container).
std::optional<MzHeader> readMzHeader(ByteView bytes);

// --- Step 2: the NE header, 64 bytes at the new header offset.

inline constexpr size_t kNeHeaderSize = 64;
inline constexpr uint16_t kNeSignature = 0x454E;       // "NE"

struct NeHeader {
    uint16_t resourceTableOffset = 0;       // from the start of the NE header
    uint16_t residentNameTableOffset = 0;   // ends the resource table
};

// Nothing unless the view holds 64 bytes starting with "NE".
std::optional<NeHeader> readNeHeader(ByteView bytes);

// Where the resource table lies in a file of fileSize bytes. Nothing when it
// is too short to hold the alignment shift (its end before its start
// included) or runs past the end of the file.
std::optional<FileSpan> resourceTableSpan(uint32_t newHeaderOffset, const NeHeader& header,
                                          uint64_t fileSize);

// --- Step 3: the resource table.

// Type ids and resource ids with bit 15 set are numbers (bits 0-14); with it
// clear they are the offset of a length-prefixed name in the resource table.
inline constexpr uint16_t kIntegerIdFlag = 0x8000;
inline constexpr size_t kFirstTypeOffset = 2;
inline constexpr size_t kTypeInfoSize = 8;
inline constexpr size_t kNameInfoSize = 12;
// Shifts from here on would place any resource beyond every possible file.
inline constexpr uint16_t kMaxAlignShift = 31;

struct ResourceTable {
    ByteView bytes;             // the whole table, alignment shift included
    uint16_t alignShift = 0;    // offsets and lengths count 2^alignShift bytes
};

// Nothing when the table is shorter than its alignment shift or the shift is
// above kMaxAlignShift.
std::optional<ResourceTable> readResourceTable(ByteView bytes);

struct TypeInfo {
    size_t offset = 0;          // of this record in the table
    uint16_t typeId = 0;        // rtTypeID; 0 ends the list
    uint16_t resourceCount = 0;
    size_t next = 0;            // offset of the next record
};

// The type record at offset (kFirstTypeOffset for the first). A terminator
// (typeId 0) needs only its two bytes. Nothing when the record or any of its
// resource records is not held: the walk ends there.
std::optional<TypeInfo> readTypeInfo(const ResourceTable& table, size_t offset);

struct NameInfo {
    uint16_t offset = 0;        // rnOffset, in alignment units
    uint16_t length = 0;        // rnLength, in alignment units
    uint16_t flags = 0;
    uint16_t id = 0;            // rnID as stored
};

// The index-th resource record of a type; nothing for an index past its count.
std::optional<NameInfo> readNameInfo(const ResourceTable& table, const TypeInfo& type,
                                     uint16_t index);

// The resource record at an offset in the table (one found before); nothing
// when the table does not hold it.
std::optional<NameInfo> readNameInfoAt(const ResourceTable& table, uint64_t offset);

// The bytes of a resource in a file of fileSize bytes. The last resource of a
// file may end in padding that the file does not hold: a run that passes the
// end of the file by less than one alignment unit is cut at the end. Nothing
// when it starts past the end or passes it by more.
std::optional<FileSpan> resourceSpan(const NameInfo& info, uint16_t alignShift, uint64_t fileSize);

// The length-prefixed type or resource name at nameOffset in the table
// (typeId or id with bit 15 clear). Nothing when the name is not all held.
std::optional<std::string_view> readTableName(const ResourceTable& table, uint16_t nameOffset);

// --- Step 4: the name table, the data of the first resource of type 0x800F.

inline constexpr uint16_t kNameTableTypeId = 0x800F;
inline constexpr size_t kNameTableEntryHeader = 6;

struct NameTableEntry {
    uint16_t length = 0;        // bytes from this entry to the next
    uint16_t type = 0;          // the rtTypeID it names, bit 15 included
    uint16_t id = 0;            // an rnID
    std::string_view typeName;  // zero-terminated inside the entry; empty otherwise
    size_t next = 0;            // offset of the next entry
};

// The entry at offset. Nothing (the table ends) when its fixed part is not
// held, its length is 0 or shorter than the fixed part, or it runs past the
// end of the data.
std::optional<NameTableEntry> readNameTableEntry(ByteView nameTable, size_t offset);

// --- A whole container held in memory (a named file, a test, a tool).

struct ContainerLayout {
    uint32_t newHeaderOffset = 0;
    NeHeader neHeader;
    FileSpan tableSpan;
    ResourceTable table;
};

// Steps 1 to 3 over a whole file. Nothing when any of them fails.
std::optional<ContainerLayout> readContainerLayout(ByteView file);

} // namespace formats
