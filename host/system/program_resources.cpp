/*
 * Finds the container beside the running executable, reads it whole into memory and walks its
 * resource table to fetch one resource's bytes or to build the version-string map. The lookups
 * return views into the vector holding the file, so that vector must outlive them; what callers
 * receive is copied out. A missing file, an unreadable layout or an absent resource gives an empty
 * result, not an error.
 */
#include "host/system/program_resources.h"

#include "formats/necontainer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace host {

namespace {

using formats::ByteView;

// The rtTypeID of the type named VERSION: through the name table when the
// container has one, else by the type names stored in the resource table.
std::optional<uint16_t> versionTypeId(ByteView file, const formats::ResourceTable& table)
{
    const auto first = formats::readTypeInfo(table, formats::kFirstTypeOffset);
    if (!first)
        return std::nullopt;
    // Only the first type is tested for being the name table. When it is, its entries alone
    // decide, and the stored type names below are not tried.
    if (first->typeId == formats::kNameTableTypeId) {
        const auto info = formats::readNameInfo(table, *first, 0);
        const auto span = info ? formats::resourceSpan(*info, table.alignShift, file.size) : std::nullopt;
        const ByteView names = span ? *file.sub(span->offset, span->length) : ByteView{};
        size_t offset = 0;
        while (const auto entry = formats::readNameTableEntry(names, offset)) {
            if (entry->typeName == kVersionResourceType)
                return entry->type;
            offset = entry->next;
        }
        return std::nullopt;
    }
    for (auto type = first; type && type->typeId != 0; type = formats::readTypeInfo(table, type->next)) {
        // An id with the integer flag is a number and has no stored name to read, so the flag is
        // tested before readTableName.
        if (!(type->typeId & formats::kIntegerIdFlag) &&
            formats::readTableName(table, type->typeId) == std::string_view(kVersionResourceType))
            return type->typeId;
    }
    return std::nullopt;
}

// The bytes of resource (typeId, id), or nothing.
std::optional<ByteView> resourceBytes(ByteView file, const formats::ResourceTable& table, uint16_t typeId,
                                      uint16_t id)
{
    for (auto type = formats::readTypeInfo(table, formats::kFirstTypeOffset); type && type->typeId != 0;
         type = formats::readTypeInfo(table, type->next)) {
        // Compared as stored in the table, so callers pass typeId with its flag already set where
        // it has one; id, in contrast, gets its flag added below.
        if (type->typeId != typeId)
            continue;
        for (uint16_t i = 0; i < type->resourceCount; ++i) {
            const auto info = formats::readNameInfo(table, *type, i);
            if (!info || info->id != (id | formats::kIntegerIdFlag))
                continue;
            const auto span = formats::resourceSpan(*info, table.alignShift, file.size);
            // The first entry with the id decides: if its span does not fit the file, the answer
            // is nothing, and no later duplicate is tried.
            return span ? file.sub(span->offset, span->length) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

std::string runningProgramFile()
{
    std::error_code ec;
    // On Linux this link points at the running executable. The error_code form reports a failed
    // read through ec instead of throwing.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string programResourceFile(const std::string& programFile)
{
    // Without this check an empty path would become ".rsc", a file name in the current folder.
    if (programFile.empty())
        return {};
    std::filesystem::path path(programFile);
    // Only the part from the last dot on is replaced, so "tool.v2" gives "tool.rsc".
    path.replace_extension(".rsc");
    return path.string();
}

std::vector<uint8_t> readProgramResources(const std::string& programFile)
{
    const std::string path = programResourceFile(programFile);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> readProgramResource(const std::string& programFile, uint16_t typeId, uint16_t id)
{
    const std::vector<uint8_t> container = readProgramResources(programFile);
    const ByteView file{container.data(), container.size()};
    const auto layout = formats::readContainerLayout(file);
    const auto bytes =
        layout ? resourceBytes(file, layout->table, typeId | formats::kIntegerIdFlag, id) : std::nullopt;
    // Copied because bytes points into container, which ends with this call.
    return bytes ? std::vector<uint8_t>(bytes->data, bytes->data + bytes->size) : std::vector<uint8_t>();
}

std::map<std::string, std::string> readVersionStrings(const std::vector<uint8_t>& container)
{
    std::map<std::string, std::string> strings;
    const ByteView file{container.data(), container.size()};
    const auto layout = formats::readContainerLayout(file);
    const auto typeId = layout ? versionTypeId(file, layout->table) : std::nullopt;
    const auto bytes = typeId ? resourceBytes(file, layout->table, *typeId, kVersionResourceId) : std::nullopt;
    if (!bytes)
        return strings;

    // "Name=Value" lines; the text ends at the first zero (the padding).
    std::string_view text(reinterpret_cast<const char*>(bytes->data), bytes->size);
    text = text.substr(0, text.find('\0'));
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first "=" splits the line, so "A=b=c" gives name "A" and value "b=c". Lines without
        // "=" or with nothing before it are skipped.
        const size_t equals = line.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            continue;
        // A name that occurs twice keeps its last value; names differing only in case stay
        // separate entries.
        strings[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }
    return strings;
}

Instance loadProgramInstance()
{
    Instance instance;
    instance.programFile = runningProgramFile();
    instance.versionStrings = readVersionStrings(readProgramResources(instance.programFile));
    return instance;
}

} // namespace host
