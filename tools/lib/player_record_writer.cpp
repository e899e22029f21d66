/*
 * Builds a default player record and edits it through text assignments, driven by a table that
 * describes each field's place and shape. setPlayerRecordField finds the field by name, parses its
 * indices, parses and checks the values, and only then stores them into the record's bytes. A
 * refused assignment therefore leaves the record as it was. writePlayerRecord turns the finished
 * record into bytes and saves them.
 */
#include "tools/lib/player_record_writer.h"

#include "tools/lib/file_bytes.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

namespace tools {

namespace {

using formats::USER_INFO;

// Describes one record member well enough to write it as raw bytes. Elements are stored row by
// row, so the second index moves fastest.
struct Field {
    std::string_view name;
    size_t offset;
    int elementSize;  // 1 or 2 bytes
    bool isSigned;
    int rows;         // first index range (1 for a single field)
    int columns;      // second index range (1 when there is none)
};

// The name serves as both the text to look up and the member for offsetof, so the two cannot drift
// apart. Size, sign and ranges are given by hand and must match the member's declaration.
#define QV_FIELD(name, size, isSigned, rows, columns) \
    Field{#name, offsetof(USER_INFO, name), size, isSigned, rows, columns}

constexpr int G = formats::kUserGames;
constexpr int L = formats::kUserLevels;

const Field kFields[] = {
    QV_FIELD(caps, 2, true, 1, 1),
    QV_FIELD(sound, 2, true, 1, 1),
    QV_FIELD(record, 2, true, 1, 1),
    QV_FIELD(print, 2, true, 1, 1),
    QV_FIELD(newAct, 2, true, G, 1),
    QV_FIELD(level, 2, true, G, 1),
    QV_FIELD(gameCount, 2, true, G, 1),
    QV_FIELD(keyPos, 1, true, G, 1),
    QV_FIELD(numProb, 2, true, G, L),
    QV_FIELD(numCorrect, 2, true, G, L),
    QV_FIELD(zntOn, 2, true, 1, 1),
    QV_FIELD(zntLevel, 2, true, G, 1),
    QV_FIELD(zntInARow, 2, true, G, 1),
    QV_FIELD(zntLeveled, 2, true, G, 1),
    QV_FIELD(zntAttempted, 2, true, G, L),
    QV_FIELD(keyCount, 2, true, G, 1),
    QV_FIELD(completed, 1, false, G, 16),
    QV_FIELD(keyAvail, 1, true, G, L),
    QV_FIELD(ponyFlag, 2, true, 1, 1),
    QV_FIELD(ponyPart, 2, true, G, 1),
    QV_FIELD(puzzle, 2, true, 10, 1),
};

#undef QV_FIELD

std::optional<long> number(std::string_view text)
{
    long value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12x", "+5" and an empty text are refused, while "-1" is
    // taken.
    if (ec != std::errc() || at != end || text.empty())
        return std::nullopt;
    return value;
}

// "[I]" at the front of text, moved past; nullopt when there is none.
std::optional<long> index(std::string_view& text, bool& malformed)
{
    // No bracket is not an error: malformed stays false, which lets the caller tell the end of the
    // indices from a bad one.
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    const size_t close = text.find(']');
    std::optional<long> value = close == std::string_view::npos ? std::nullopt : number(text.substr(1, close - 1));
    if (!value) {
        malformed = true;
        return std::nullopt;
    }
    // Taking "[1]" off "[1][2]" leaves "[2]" for the next call.
    text.remove_prefix(close + 1);
    return value;
}

} // namespace

USER_INFO newPlayerRecord()
{
    USER_INFO record{};
    record.sound = 1;
    for (int g = 0; g < G; ++g) {
        record.newAct[g] = 1;
        record.zntLevel[g] = -1;
    }
    return record;
}

bool setPlayerRecordField(USER_INFO& record, std::string_view assignment, std::string& error)
{
    const size_t eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        error = "expected NAME=VALUE: " + std::string(assignment);
        return false;
    }
    std::string_view left = assignment.substr(0, eq);
    // Without a bracket, find gives npos and the name is everything before the "=".
    const std::string_view name = left.substr(0, left.find('['));
    left.remove_prefix(name.size());
    const Field* field = nullptr;
    for (const Field& f : kFields)
        field = f.name == name ? &f : field;
    if (!field) {
        error = "no field " + std::string(name);
        return false;
    }
    // Up to two "[I]" indices.
    std::vector<long> indices;
    bool malformed = false;
    while (!malformed && indices.size() < 2) {
        std::optional<long> i = index(left, malformed);
        if (!i)
            break;
        indices.push_back(*i);
    }
    const bool twoIndices = field->columns > 1 && field->rows > 1;
    // Single fields take no index, not even [0]; a two-index field may be given fewer than two.
    const size_t allowed = twoIndices ? 2 : (field->rows * field->columns > 1 ? 1 : 0);
    // Anything still left after the indices, such as a third one or stray text, is refused here.
    if (malformed || !left.empty() || indices.size() > allowed) {
        error = "bad index in " + std::string(assignment);
        return false;
    }
    const long count = long(field->rows) * field->columns;
    // Bounds of each index: game and level (or byte), or the one array index.
    const long bounds[2] = {twoIndices ? field->rows : count, field->columns};
    long element = 0;
    for (size_t k = 0; k < indices.size(); ++k) {
        if (indices[k] < 0 || indices[k] >= bounds[k]) {
            error = "index outside " + std::string(name) + " in " + std::string(assignment);
            return false;
        }
    }
    // level[2] is element 2, and numProb[1][2] is element 1 * L + 2. With numProb[1] alone the
    // values start at level 0 of game 1.
    if (!indices.empty())
        element = indices[0] * (twoIndices ? field->columns : 1) + (indices.size() > 1 ? indices[1] : 0);

    // Limits from the element size: -128 to 127 for a signed byte, 0 to 255 for an unsigned one,
    // -32768 to 32767 for a signed 16-bit value.
    const long low = field->isSigned ? -(1L << (field->elementSize * 8 - 1)) : 0;
    const long high = field->isSigned ? (1L << (field->elementSize * 8 - 1)) - 1 : (1L << (field->elementSize * 8)) - 1;
    std::vector<long> values;
    std::string_view rest = assignment.substr(eq + 1);
    while (true) {
        const size_t comma = rest.find(',');
        // A trailing comma leaves an empty last piece, which number refuses.
        std::optional<long> value = number(rest.substr(0, comma));
        if (!value || *value < low || *value > high) {
            error = "bad value for " + std::string(name) + ": " + std::string(assignment);
            return false;
        }
        values.push_back(*value);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // Values may run on into the next row but not past the field: puzzle[8]=1,2,3 would need 11 of
    // its 10 elements.
    if (element + long(values.size()) > count) {
        error = "too many values for " + std::string(name);
        return false;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(&record) + field->offset;
    for (long value : values) {
        uint8_t* at = bytes + element++ * field->elementSize;
        // Low byte first: 300 is stored as 2C 01, and -1 as FF FF.
        at[0] = uint8_t(value);
        if (field->elementSize == 2)
            at[1] = uint8_t(value >> 8);
    }
    return true;
}

bool writePlayerRecord(const std::string& path, const USER_INFO& record)
{
    const auto bytes = formats::userInfoBytes(record);
    // The result is that of writeFileBytes, so the caller must check it.
    return writeFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace tools
