#pragma once
// The type index of the open resource files: per type name (in order of
// first appearance) the resource numbers of every file that holds the type,
// sorted by number, the newest file first among equal numbers.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class OMResFile;

class OMResTypeIndex {
public:
    // A type's array is limited to what 65,536 bytes held in the original
    // 6-byte entries: a count of entries, whatever the size of a pointer.
    static constexpr size_t kMaxEntries = 10922;

    struct Entry {
        int16_t id;
        OMResFile* file;
    };

    // Places a file's numbers of a type before the equal numbers of files
    // placed earlier. False, and nothing placed, when the type's array would
    // pass kMaxEntries.
    bool add(const std::string& typeName, const std::vector<uint16_t>& ids, OMResFile* file);
    // Removes a file's entries; a type left empty is removed.
    void remove(const OMResFile* file);
    // The entries of a type with that number, newest file first.
    std::span<const Entry> find(const char* typeName, int16_t id) const;

    // Every entry of a type, by number (empty when it has none),
    // and the type names in order of first appearance.
    std::span<const Entry> entries(const char* typeName) const;
    std::vector<std::string> typeNames() const;

private:
    struct TypeRecord {
        std::string name;
        std::vector<Entry> entries;
    };
    const TypeRecord* record(const char* typeName) const;

    std::vector<TypeRecord> types_;
};
