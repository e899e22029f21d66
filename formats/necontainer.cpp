/*
 * Walks a container from its MZ header to the NE header, the resource table and the records in it,
 * each step working from an offset or view that an earlier one produced. readContainerLayout
 * chains the steps up to the table. From there a caller passes each TypeInfo's next back to
 * readTypeInfo until typeId is 0, and resourceSpan turns a NameInfo into a place in the file.
 * Names come back as views into the caller's bytes, so those bytes must outlive them.
 */
#include "formats/necontainer.h"

namespace formats {

std::optional<MzHeader> readMzHeader(ByteView bytes)
{
    // The size test comes first because the reads here and below are dereferenced unchecked; the
    // last one ends at byte 64.
    if (bytes.size < kMzHeaderSize || *readU16(bytes, 0) != kMzSignature)
        return std::nullopt;
    MzHeader header;
    header.relocationTableOffset = *readU16(bytes, 24);
    header.newHeaderOffset = *readU32(bytes, 60);
    if (header.relocationTableOffset < kMinRelocationOffset)
        return std::nullopt;
    return header;
}

std::optional<NeHeader> readNeHeader(ByteView bytes)
{
    if (bytes.size < kNeHeaderSize || *readU16(bytes, 0) != kNeSignature)
        return std::nullopt;
    NeHeader header;
    header.resourceTableOffset = *readU16(bytes, 36);
    header.residentNameTableOffset = *readU16(bytes, 38);
    return header;
}

std::optional<FileSpan> resourceTableSpan(uint32_t newHeaderOffset, const NeHeader& header,
                                          uint64_t fileSize)
{
    // This also keeps the subtraction below from going negative. A table starting at 0x40 must end
    // at 0x42 or later.
    if (header.residentNameTableOffset < header.resourceTableOffset + 2)
        return std::nullopt;
    FileSpan span;
    span.offset = uint64_t(newHeaderOffset) + header.resourceTableOffset;
    span.length = header.residentNameTableOffset - header.resourceTableOffset;
    // Comparing the length with what is left after the offset avoids a sum; the offset test must
    // come first or the subtraction would wrap.
    if (span.offset > fileSize || span.length > fileSize - span.offset)
        return std::nullopt;
    return span;
}

std::optional<ResourceTable> readResourceTable(ByteView bytes)
{
    const auto shift = readU16(bytes, 0);
    if (!shift || *shift > kMaxAlignShift)
        return std::nullopt;
    return ResourceTable{bytes, *shift};
}

std::optional<TypeInfo> readTypeInfo(const ResourceTable& table, size_t offset)
{
    const auto typeId = readU16(table.bytes, offset);
    if (!typeId)
        return std::nullopt;
    TypeInfo info;
    info.offset = offset;
    info.typeId = *typeId;
    // Returns before the count is read, since the table may end right after a terminator.
    if (info.typeId == 0) {
        info.next = offset + 2;
        return info;
    }
    const auto count = readU16(table.bytes, offset + 2);
    if (!count)
        return std::nullopt;
    info.resourceCount = *count;
    // Three resources take 8 + 3 x 12 = 44 bytes, so a record at offset 2 has its next at 46.
    const uint64_t size = kTypeInfoSize + uint64_t(kNameInfoSize) * info.resourceCount;
    if (!table.bytes.sub(offset, size))
        return std::nullopt;
    info.next = size_t(offset + size);
    return info;
}

std::optional<NameInfo> readNameInfo(const ResourceTable& table, const TypeInfo& type,
                                     uint16_t index)
{
    if (type.typeId == 0 || index >= type.resourceCount)
        return std::nullopt;
    return readNameInfoAt(table,
                          uint64_t(type.offset) + kTypeInfoSize + uint64_t(kNameInfoSize) * index);
}

std::optional<NameInfo> readNameInfoAt(const ResourceTable& table, uint64_t offset)
{
    const auto record = table.bytes.sub(offset, kNameInfoSize);
    if (!record)
        return std::nullopt;
    NameInfo info;
    info.offset = *readU16(*record, 0);
    info.length = *readU16(*record, 2);
    info.flags = *readU16(*record, 4);
    info.id = *readU16(*record, 6);
    return info;
}

std::optional<FileSpan> resourceSpan(const NameInfo& info, uint16_t alignShift, uint64_t fileSize)
{
    if (alignShift > kMaxAlignShift)
        return std::nullopt;
    FileSpan span;
    // Widened before the shift: 16 bits moved up by at most 31 places fit easily in 64.
    span.offset = uint64_t(info.offset) << alignShift;
    span.length = uint64_t(info.length) << alignShift;
    if (span.offset > fileSize)
        return std::nullopt;
    const uint64_t room = fileSize - span.offset;
    if (span.length > room) {
        // With a shift of 4 (16-byte units) and a file of 1000 bytes, a resource at 960 has 40
        // bytes of room. A length of 48 passes the end by 8 and is cut to 40; a length of 64
        // passes it by 24 and is refused.
        if (span.length - room >= (uint64_t(1) << alignShift))
            return std::nullopt;
        span.length = room;
    }
    return span;
}

std::optional<std::string_view> readTableName(const ResourceTable& table, uint16_t nameOffset)
{
    // The length byte is read straight from the data, so its own position has to be tested first.
    if (nameOffset >= table.bytes.size)
        return std::nullopt;
    const uint8_t length = table.bytes.data[nameOffset];
    const auto text = table.bytes.sub(uint64_t(nameOffset) + 1, length);
    if (!text)
        return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(text->data), text->size);
}

std::optional<NameTableEntry> readNameTableEntry(ByteView nameTable, size_t offset)
{
    const auto fixed = nameTable.sub(offset, kNameTableEntryHeader);
    if (!fixed)
        return std::nullopt;
    NameTableEntry entry;
    entry.length = *readU16(*fixed, 0);
    entry.type = *readU16(*fixed, 2);
    entry.id = *readU16(*fixed, 4);
    // A shorter length would make the name's size below wrap, and a length of 0 would leave next
    // at this same entry, so a walk would never end.
    if (entry.length < kNameTableEntryHeader)
        return std::nullopt;
    const auto whole = nameTable.sub(offset, entry.length);
    if (!whole)
        return std::nullopt;
    entry.next = offset + entry.length;
    const char* name = reinterpret_cast<const char*>(whole->data) + kNameTableEntryHeader;
    const std::string_view rest(name, entry.length - kNameTableEntryHeader);
    const size_t end = rest.find('\0');
    // Without a terminating zero typeName stays empty, but the entry is still returned and the
    // walk can go on.
    if (end != std::string_view::npos)
        entry.typeName = rest.substr(0, end);
    return entry;
}

std::optional<ContainerLayout> readContainerLayout(ByteView file)
{
    const auto mz = file.sub(0, kMzHeaderSize);
    const auto mzHeader = mz ? readMzHeader(*mz) : std::nullopt;
    if (!mzHeader)
        return std::nullopt;
    const auto ne = file.sub(mzHeader->newHeaderOffset, kNeHeaderSize);
    const auto neHeader = ne ? readNeHeader(*ne) : std::nullopt;
    if (!neHeader)
        return std::nullopt;
    const auto span = resourceTableSpan(mzHeader->newHeaderOffset, *neHeader, file.size);
    if (!span)
        return std::nullopt;
    // resourceTableSpan has already fitted the span to file.size, so this view is dereferenced
    // without a test.
    const auto table = readResourceTable(*file.sub(span->offset, span->length));
    if (!table)
        return std::nullopt;
    return ContainerLayout{mzHeader->newHeaderOffset, *neHeader, *span, *table};
}

} // namespace formats
