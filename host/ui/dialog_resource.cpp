// The DIALOG resources of the program's own resource container.
#include "host/ui/dialog.h"

#include <cctype>
#include <string_view>

#include "formats/necontainer.h"
#include "host/system/program_resources.h"

namespace host {

namespace {

constexpr uint16_t kDialogType = formats::kIntegerIdFlag | 5;   // RT_DIALOG
constexpr std::string_view kDialogTypeName = "DIALOG";

// A type is named either by a flagged integer or by an offset to a name in the table. Other
// flagged integers are turned away before the id is read as an offset. Equal lengths are checked
// before the loop, which ignores case by raising only the file's letters.
bool isDialogType(const formats::ResourceTable& table, uint16_t typeId)
{
    if (typeId == kDialogType)
        return true;
    if (typeId & formats::kIntegerIdFlag)
        return false;
    const auto name = formats::readTableName(table, typeId);
    if (!name || name->size() != kDialogTypeName.size())
        return false;
    for (size_t i = 0; i < name->size(); ++i) {
        if (std::toupper(static_cast<unsigned char>((*name)[i])) != kDialogTypeName[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<uint8_t>> loadDialogResource(const Instance* instance, int32_t number)
{
    // The id shares its 16 bits with the integer flag, which leaves 0x7FFF as the highest number.
    if (number < 1 || number > 0x7FFF)
        return std::nullopt;
    const std::string programFile = instance ? instance->programFile : runningProgramFile();
    const std::vector<uint8_t> container = readProgramResources(programFile);
    const formats::ByteView file{container.data(), container.size()};
    const auto layout = formats::readContainerLayout(file);
    if (!layout)
        return std::nullopt;
    const formats::ResourceTable& table = layout->table;
    // A type id of 0 ends the table. The walk goes on past a dialog type that lacks the number, so
    // a later block of the same type is searched too.
    for (auto type = formats::readTypeInfo(table, formats::kFirstTypeOffset); type && type->typeId != 0;
         type = formats::readTypeInfo(table, type->next)) {
        if (!isDialogType(table, type->typeId))
            continue;
        for (uint16_t i = 0; i < type->resourceCount; ++i) {
            const auto info = formats::readNameInfo(table, *type, i);
            if (!info || info->id != (uint16_t(number) | formats::kIntegerIdFlag))
                continue;
            const auto span = formats::resourceSpan(*info, table.alignShift, file.size);
            const auto bytes = span ? file.sub(span->offset, span->length) : std::nullopt;
            // A matching entry whose span falls outside the file ends the search; no later
            // duplicate is tried.
            if (!bytes)
                return std::nullopt;
            // Copied out because the view points into container, which is gone after the return.
            return std::vector<uint8_t>(bytes->data, bytes->data + bytes->size);
        }
    }
    return std::nullopt;
}

} // namespace host
