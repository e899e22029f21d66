/*
 * Builds a studio user file as a flat byte vector, a header followed by one record, and edits that
 * record from text assignments. Field offsets count from the end of the header, so the header size
 * is added before a store. An assignment is parsed and range-checked in full before the vector is
 * touched, so a refused one leaves the file unchanged.
 */
#include "tools/lib/studio_user_file_writer.h"

#include "tools/lib/byte_fields.h"
#include "tools/lib/text_numbers.h"

namespace tools {

namespace {

constexpr uint16_t kVersion = 272;
constexpr size_t kEntrySize = 20;
// Four entries of 20 bytes from here end at 86, where the record starts.
constexpr size_t kEntries = 6;
constexpr size_t kVisitCounters = 50;
constexpr size_t kProductsIntroduced = 30;

} // namespace

std::vector<uint8_t> newStudioUserFile(const std::array<uint8_t, 4>& introduced)
{
    std::vector<uint8_t> file(kStudioHeaderSize + kStudioRecordSize, 0);
    storeLE16(file, 0, kVersion);
    // Entries 0-2 own slots 0-2 (the fourth keeps slot 0, as written).
    for (uint32_t i = 0; i < 3; ++i)
        storeLE16(file, kEntries + i * kEntrySize + 18, i);
    for (size_t i = 0; i < 4; ++i)
        file[kStudioHeaderSize + kVisitCounters + i] = 0xFF;
    for (size_t i = 0; i < introduced.size(); ++i)
        file[kStudioHeaderSize + kProductsIntroduced + i] = introduced[i];
    return file;
}

bool setStudioRecordField(std::vector<uint8_t>& file, std::string_view assignment, std::string& error)
{
    const size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
        error = "'" + std::string(assignment) + "': expected OFFSET=V or OFFSET:16=V";
        return false;
    }
    std::string_view where = assignment.substr(0, equals);
    size_t width = 1;
    // More than three characters, so that a bare ":16" keeps width 1 and then fails as a number.
    if (where.size() > 3 && where.substr(where.size() - 3) == ":16") {
        width = 2;
        where.remove_suffix(3);
    }
    size_t offset = 0;
    int value = 0;
    if (!parseDecimal(where, offset) || !parseDecimal(assignment.substr(equals + 1), value)) {
        error = "'" + std::string(assignment) + "': the offset and the value are decimal numbers";
        return false;
    }
    // The first test keeps the subtraction from wrapping; at offset 11777 one byte is left, enough
    // for width 1 but not for 2.
    if (offset >= kStudioRecordSize || kStudioRecordSize - offset < width) {
        error = "'" + std::string(assignment) + "': the record has 11778 bytes";
        return false;
    }
    // Signed and unsigned spellings both pass: -1 and 255 store the same byte 0xFF.
    const int low = width == 1 ? -128 : -32768;
    const int high = width == 1 ? 255 : 65535;
    if (value < low || value > high) {
        error = "'" + std::string(assignment) + "': the value does not fit the field";
        return false;
    }
    if (file.size() < kStudioHeaderSize + kStudioRecordSize)
        file.resize(kStudioHeaderSize + kStudioRecordSize, 0);
    const size_t at = kStudioHeaderSize + offset;
    if (width == 1)
        file[at] = uint8_t(value);
    else
        storeLE16(file, at, uint32_t(value) & 0xFFFF);
    return true;
}

} // namespace tools
