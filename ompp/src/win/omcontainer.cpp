// The engine's lookup rules over a parsed resource container.
#include "omcontainer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_set>

using formats::ByteView;
using formats::NameInfo;
using formats::NameTableEntry;
using formats::TypeInfo;

namespace {

// Answers which types and resources a container holds and where each resource lies in the file.
// The constructor walks the type table once and sorts each type's ids into an index; findType
// turns a type name into a table entry, by standard number first, then through the name table or,
// where there is none, the names stored in the table. findResource joins the two by the type's
// offset and remembers each type name it has resolved, so the table must not change during the
// object's life.
struct StandardType {
    const char* name;
    uint16_t number;
};

constexpr StandardType kStandardTypes[] = {
    {"CURSOR", 12}, {"BITMAP", 2},  {"ICON", 14}, {"MENU", 4},          {"DIALOG", 5},
    {"STRING", 6},  {"FONTDIR", 7}, {"FONT", 8},  {"ACCELERATOR", 9},   {"RCDATA", 10},
};

// With the flag set an id is a number; without it, it is where a name is stored in the table, as
// readTableName uses it.
bool isInteger(uint16_t id) {
    return (id & formats::kIntegerIdFlag) != 0;
}

// Calls visit(entry) for each name-table entry until it returns true.
template <class Visit>
void forEachNameEntry(ByteView nameTable, Visit visit) {
    size_t offset = 0;
    while (auto entry = formats::readNameTableEntry(nameTable, offset)) {
        if (visit(*entry))
            return;
        offset = entry->next;
    }
}

// Calls visit(type) for each type from `from` until it returns true.
template <class Visit>
void forEachType(const formats::ResourceTable& table, size_t from, Visit visit) {
    size_t offset = from;
    while (auto type = formats::readTypeInfo(table, offset)) {
        // A type id of zero ends the table, as does an entry that cannot be read.
        if (type->typeId == 0 || visit(*type))
            return;
        offset = type->next;
    }
}

} // namespace

OMContainer::OMContainer(const formats::ResourceTable& table, ByteView nameTable, uint64_t fileSize)
    : valid_(true), table_(table), nameTable_(nameTable), fileSize_(fileSize) {
    const auto first = formats::readTypeInfo(table_, formats::kFirstTypeOffset);
    // This looks only at the first type, not at whether the name table's bytes could be read. If
    // they are empty, non-standard names are simply not found; the lookup does not fall back to
    // stored names.
    hasNameTable_ = first && first->typeId == formats::kNameTableTypeId && first->resourceCount > 0;
    if (!hasNameTable_)
        nameTable_ = {};
    buildIdIndex();
}

void OMContainer::buildIdIndex() {
    forEachType(table_, formats::kFirstTypeOffset, [&](const TypeInfo& type) {
        TypeIds ids{type.offset, {}};
        ids.entries.reserve(type.resourceCount);
        for (uint16_t i = 0; i < type.resourceCount; ++i) {
            const auto info = formats::readNameInfo(table_, type, i);
            if (!info)
                break;
            Location location;
            // A damaged resource is found as not there.
            const auto span = formats::resourceSpan(*info, table_.alignShift, fileSize_);
            // A resource that is empty, or whose offset or length exceeds an int32_t, keeps the
            // default Location. It still enters the index, so a later duplicate of its id cannot
            // take its place.
            if (span && span->length > 0 && span->offset <= INT32_MAX && span->length <= INT32_MAX)
                location = Location{true, int32_t(span->length), int32_t(span->offset)};
            ids.entries.push_back(IdEntry{uint16_t(info->id & 0x7FFF), location});
        }
        // The sort must be stable: ids 5, 3, 5 become 3, 5, 5 with the two fives in table order,
        // and findResource relies on that to pick the first.
        std::stable_sort(ids.entries.begin(), ids.entries.end(),
                         [](const IdEntry& a, const IdEntry& b) { return a.id < b.id; });
        idIndex_.push_back(std::move(ids));
        return false;
    });
}

OMContainer OMContainer::overFile(ByteView file) {
    const auto layout = formats::readContainerLayout(file);
    if (!layout)
        return {};
    ByteView nameTable;
    if (const auto span = nameTableSpan(layout->table, file.size))
        nameTable = *file.sub(span->offset, span->length);
    return OMContainer(layout->table, nameTable, file.size);
}

std::optional<formats::FileSpan> OMContainer::nameTableSpan(const formats::ResourceTable& table,
                                                            uint64_t fileSize) {
    const auto first = formats::readTypeInfo(table, formats::kFirstTypeOffset);
    if (!first || first->typeId != formats::kNameTableTypeId)
        return std::nullopt;
    const auto info = formats::readNameInfo(table, *first, 0);
    if (!info)
        return std::nullopt;
    return formats::resourceSpan(*info, table.alignShift, fileSize);
}

// The comparison is exact, case included. Zero means not a standard type, which is free for that
// because no entry in kStandardTypes uses it.
uint16_t OMContainer::standardTypeNumber(const char* name) {
    if (!name)
        return 0;
    for (const StandardType& type : kStandardTypes) {
        if (std::strcmp(type.name, name) == 0)
            return type.number;
    }
    return 0;
}

const char* OMContainer::standardTypeName(uint16_t number) {
    for (const StandardType& type : kStandardTypes) {
        if (type.number == number)
            return type.name;
    }
    return nullptr;
}

// Without a readable first type this gives the table's size, so that a search from here starts
// past the last entry.
size_t OMContainer::afterNameTable() const {
    const auto first = formats::readTypeInfo(table_, formats::kFirstTypeOffset);
    return first ? first->next : table_.bytes.size;
}

std::optional<TypeInfo> OMContainer::findTypeId(size_t from, uint16_t typeId) const {
    std::optional<TypeInfo> found;
    forEachType(table_, from, [&](const TypeInfo& type) {
        if (type.typeId != typeId)
            return false;
        found = type;
        return true;
    });
    return found;
}

// The first entry with exactly this name supplies the type id. The search then starts behind the
// first type, so the name table itself is never the answer.
std::optional<TypeInfo> OMContainer::findNamedByTable(const char* typeName) const {
    std::optional<uint16_t> typeId;
    forEachNameEntry(nameTable_, [&](const NameTableEntry& entry) {
        if (entry.typeName.empty() || entry.typeName != typeName)
            return false;
        typeId = entry.type;
        return true;
    });
    if (!typeId)
        return std::nullopt;
    return findTypeId(afterNameTable(), *typeId);
}

std::optional<TypeInfo> OMContainer::findType(const char* typeName) const {
    if (!valid_ || !typeName || !*typeName)
        return std::nullopt;
    if (const uint16_t number = standardTypeNumber(typeName))
        return findTypeId(formats::kFirstTypeOffset, number | formats::kIntegerIdFlag);
    if (hasNameTable_)
        return findNamedByTable(typeName);

    // A stored name matches when it is the start of typeName; an empty one
    // matches nothing.
    const std::string_view wanted(typeName);
    std::optional<TypeInfo> found;
    forEachType(table_, formats::kFirstTypeOffset, [&](const TypeInfo& type) {
        if (isInteger(type.typeId))
            return false;
        const auto stored = formats::readTableName(table_, type.typeId);
        // A stored "WAV" answers for a wanted "WAVE", but a stored "WAVE" does not answer for
        // "WAV". The first match in table order wins, even if a later name is longer.
        if (!stored || stored->empty() || stored->size() > wanted.size() ||
            wanted.compare(0, stored->size(), *stored) != 0)
            return false;
        found = type;
        return true;
    });
    return found;
}

OMContainer::Location OMContainer::findResource(int32_t id, const char* typeName) const {
    if (!valid_ || !typeName)
        return Location();
    const FoundType* known = nullptr;
    for (const FoundType& found : foundTypes_) {
        if (found.name == typeName) {
            known = &found;
            break;
        }
    }
    if (!known) {
        // Failed lookups are remembered too, so an unknown name walks the table once. This const
        // method writes to foundTypes_, so calls from several threads need a lock.
        foundTypes_.push_back(FoundType{typeName, findType(typeName)});
        known = &foundTypes_.back();
    }
    const std::optional<TypeInfo>& type = known->type;
    // Indexed ids have 15 bits, so a number outside 0 to 0x7FFF cannot match.
    if (!type || id < 0 || id > 0x7FFF)
        return Location();
    for (const TypeIds& ids : idIndex_) {
        // Matching by offset rather than type id keeps two blocks of the same type apart: only the
        // block findType chose is searched.
        if (ids.typeOffset != type->offset)
            continue;
        // The first resource of that number decides.
        const auto at = std::lower_bound(ids.entries.begin(), ids.entries.end(), uint16_t(id),
                                         [](const IdEntry& e, uint16_t wanted) { return e.id < wanted; });
        return at != ids.entries.end() && at->id == id ? at->location : Location();
    }
    return Location();
}

// Lists the resources that have a number but no name, in table order and with duplicates kept.
std::vector<uint16_t> OMContainer::listIds(const char* typeName) const {
    std::vector<uint16_t> ids;
    const auto type = findType(typeName);
    if (!type)
        return ids;
    // Resources the name table names, by (type, rnID) exactly as stored.
    std::unordered_set<uint32_t> named;
    if (hasNameTable_) {
        forEachNameEntry(nameTable_, [&](const NameTableEntry& entry) {
            named.insert(uint32_t(entry.type) << 16 | entry.id);
            return false;
        });
    }
    // Type and id are packed into one key with their flags on: type 0x8002 and id 0x8005 give
    // 0x80028005. The flag comes off only when the id is added to the result, here as 5.
    const uint16_t typeKey = type->typeId | formats::kIntegerIdFlag;
    for (uint16_t i = 0; i < type->resourceCount; ++i) {
        const auto info = formats::readNameInfo(table_, *type, i);
        if (!info)
            break;
        if (hasNameTable_ ? named.count(uint32_t(typeKey) << 16 | info->id) != 0 : !isInteger(info->id))
            continue;
        ids.push_back(info->id & 0x7FFF);
    }
    return ids;
}

std::string OMContainer::nameTableTypeName(uint16_t typeId) const {
    std::string name;
    forEachNameEntry(nameTable_, [&](const NameTableEntry& entry) {
        if (entry.type != typeId)
            return false;
        // The first entry of the type decides even if its name is empty, whereas findNamedByTable
        // passes over empty names.
        name = entry.typeName;
        return true;
    });
    return name;
}

std::vector<std::string> OMContainer::listTypes() const {
    std::vector<std::string> names;
    if (!valid_)
        return names;
    forEachType(table_, formats::kFirstTypeOffset, [&](const TypeInfo& type) {
        std::string name;
        if (isInteger(type.typeId)) {
            if (const char* standard = standardTypeName(type.typeId & 0x7FFF))
                name = standard;
        }
        // Standard names come first. A numbered type that is not standard gets a name only from
        // the name table, and a type left without one is not listed.
        if (name.empty()) {
            if (hasNameTable_) {
                name = nameTableTypeName(type.typeId);
            } else if (!isInteger(type.typeId)) {
                if (const auto stored = formats::readTableName(table_, type.typeId))
                    name = *stored;
            }
        }
        if (!name.empty())
            names.push_back(std::move(name));
        return false;
    });
    return names;
}
