// The type index of the open resource files.
#include "omrestypeindex.h"

#include <algorithm>
#include <cstdio>

namespace {

bool byId(const OMResTypeIndex::Entry& a, const OMResTypeIndex::Entry& b) {
    return a.id < b.id;
}

} // namespace

// The pointer leads into types_, so adding or removing a type can make it invalid.
const OMResTypeIndex::TypeRecord* OMResTypeIndex::record(const char* typeName) const {
    if (!typeName)
        return nullptr;
    for (const TypeRecord& type : types_) {
        if (type.name == typeName)
            return &type;
    }
    return nullptr;
}

// Keeps each type's entries sorted by number, which the binary search in find depends on. When the
// type would grow past kMaxEntries, it returns false and leaves the index as it was.
bool OMResTypeIndex::add(const std::string& typeName, const std::vector<uint16_t>& ids,
                         OMResFile* file) {
    // No record is made for a type without ids, just as remove drops records that become empty.
    if (ids.empty())
        return true;
    std::vector<Entry> added;
    added.reserve(ids.size());
    // Numbers are stored signed, so 0xFFFF becomes -1 and sorts before 0.
    for (uint16_t id : ids)
        added.push_back({int16_t(id), file});
    std::stable_sort(added.begin(), added.end(), byId);

    auto* type = const_cast<TypeRecord*>(record(typeName.c_str()));
    const size_t existing = type ? type->entries.size() : 0;
    // Subtracting cannot wrap, because this same test keeps existing from ever passing
    // kMaxEntries.
    if (added.size() > kMaxEntries - existing)
        return false;
    if (!type) {
        types_.push_back({typeName, std::move(added)});
        type = &types_.back();
    } else {
        // For equal numbers the merge takes this file's entries first.
        std::vector<Entry> merged;
        merged.reserve(existing + added.size());
        // If one file already holds number 5 and another adds its own 5, the newer entry stands
        // first, and a caller that takes the first match gets the newer file.
        std::merge(added.begin(), added.end(), type->entries.begin(), type->entries.end(),
                   std::back_inserter(merged), byId);
        type->entries = std::move(merged);
    }
    if (!std::is_sorted(type->entries.begin(), type->entries.end(), byId))
        std::fputs("help me\n", stderr);
    return true;
}

void OMResTypeIndex::remove(const OMResFile* file) {
    for (TypeRecord& type : types_) {
        std::erase_if(type.entries, [file](const Entry& e) { return e.file == file; });
    }
    std::erase_if(types_, [](const TypeRecord& type) { return type.entries.empty(); });
}

// For the numbers 3, 5, 5, 9, a search for 5 gives the middle two. The span views the record's own
// entries, so it must not be kept across an add or remove.
std::span<const OMResTypeIndex::Entry> OMResTypeIndex::find(const char* typeName, int16_t id) const {
    const TypeRecord* type = record(typeName);
    if (!type)
        return {};
    // The null file in the search entry does no harm, as byId compares numbers only.
    const auto [first, last] =
        std::equal_range(type->entries.begin(), type->entries.end(), Entry{id, nullptr}, byId);
    return {first, last};
}

std::span<const OMResTypeIndex::Entry> OMResTypeIndex::entries(const char* typeName) const {
    const TypeRecord* type = record(typeName);
    if (!type)
        return {};
    return type->entries;
}

std::vector<std::string> OMResTypeIndex::typeNames() const {
    std::vector<std::string> names;
    for (const TypeRecord& type : types_)
        names.push_back(type.name);
    return names;
}
