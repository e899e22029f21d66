#pragma once
// The engine's lookup rules over one parsed resource container: finding a
// type by name (standard names, stored names or the name table), finding a
// resource by number, and listing types and numbers. The bytes are parsed
// by the shared container reader; this object only views them, so whatever
// holds the resource table and the name table must outlive it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/necontainer.h"

class OMContainer {
public:
    // A container with no types (a missing or damaged file).
    OMContainer() = default;
    // Over a resource table and, when the table's first type is the name
    // table, that table's data (empty when it could not be read) in a file
    // of fileSize bytes.
    OMContainer(const formats::ResourceTable& table, formats::ByteView nameTable, uint64_t fileSize);

    // Over a whole file held in memory; an empty container when it is not one.
    static OMContainer overFile(formats::ByteView file);
    // The name table's place in the file: the first resource of a first type
    // 0x800F. Nothing when the table has no name table or its place is bad.
    static std::optional<formats::FileSpan> nameTableSpan(const formats::ResourceTable& table,
                                                          uint64_t fileSize);

    bool hasTypes() const { return valid_; }
    bool hasNameTable() const { return hasNameTable_; }

    // (found, length in bytes, file offset in bytes) of resource id of a
    // type. Found only for a length above 0.
    struct Location {
        bool found = false;
        int32_t length = 0;
        int32_t offset = 0;
    };
    Location findResource(int32_t id, const char* typeName) const;

    // The names of the types, in file order.
    std::vector<std::string> listTypes() const;
    // The numbers of a type's resources, in file order.
    std::vector<uint16_t> listIds(const char* typeName) const;

    // The standard type table (the integer Windows types): the number of a
    // name, 0 when it is not one; the name of a number, null when none.
    static uint16_t standardTypeNumber(const char* name);
    static const char* standardTypeName(uint16_t number);

private:
    std::optional<formats::TypeInfo> findType(const char* typeName) const;
    // The type that the name table names typeName, searched after the
    // name-table type.
    std::optional<formats::TypeInfo> findNamedByTable(const char* typeName) const;
    // The first type from `from` whose id is typeId.
    std::optional<formats::TypeInfo> findTypeId(size_t from, uint16_t typeId) const;
    // The type name the name table gives a type id; empty when none.
    std::string nameTableTypeName(uint16_t typeId) const;
    // The offset of the type after the name-table type.
    size_t afterNameTable() const;

    // Where each type's resources are, by number: built once over the
    // table, so that finding a resource never walks its type's records.
    struct IdEntry {
        uint16_t id;  // bits 0-14 of rnID
        Location location;
    };
    struct TypeIds {
        size_t typeOffset;
        // Sorted by id; the first record of a number comes first.
        std::vector<IdEntry> entries;
    };
    void buildIdIndex();
    // Types already looked up by name: the name table is walked once per
    // name.
    struct FoundType {
        std::string name;
        std::optional<formats::TypeInfo> type;
    };
    mutable std::vector<FoundType> foundTypes_;

    bool valid_ = false;
    std::vector<TypeIds> idIndex_;
    bool hasNameTable_ = false;
    formats::ResourceTable table_;
    formats::ByteView nameTable_;
    uint64_t fileSize_ = 0;
};
