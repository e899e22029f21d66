#pragma once
// The variables file: the players' database of the whole suite (USERS.DAT,
// GLOBALS.DAT). A little-endian signed 32-bit count of used records, then a
// fixed number of 68-byte records (RDATA) in slot order, and nothing else:
// the number of records is not stored, whoever opens the file gives it.
// Every program that keeps such a file uses these rules, so that the files
// they share mean the same to each of them.
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr int32_t kVariableTextSize = 32;
inline constexpr int32_t kRDataSize = 68;
inline constexpr int32_t kVariablesCountSize = 4;
// The most records any opener may ask for (the users database's own bound).
inline constexpr int32_t kMaxVariablesCapacity = 1000;
// The name of a free record.
inline constexpr std::string_view kFreeVariableName = "empty";

// One record, in memory exactly as in the file. Texts end at their first
// zero byte; a text without one is all 32 bytes.
struct RDATA {
    char variable[kVariableTextSize];
    char data[kVariableTextSize];
    int32_t timeStamp;  // seconds since 1970 of the last change
};
static_assert(sizeof(RDATA) == kRDataSize);
static_assert(offsetof(RDATA, data) == 32 && offsetof(RDATA, timeStamp) == 64);

// The reset (free) record: 64 zero text bytes, name "empty", value " ".
void resetRecord(RDATA& record, int32_t now);
std::string_view recordName(const RDATA& record);
std::string_view recordValue(const RDATA& record);
inline bool isFreeRecord(const RDATA& record) { return recordName(record) == kFreeVariableName; }

// The bytes of a file of this many records.
inline constexpr uint64_t variablesFileSize(int32_t capacity)
{
    return uint64_t(kVariablesCountSize) + uint64_t(kRDataSize) * uint64_t(capacity < 0 ? 0 : capacity);
}

// The record rules over any store of records, for keepers that hold their
// records their own way; recordAt(i) gives record i as a const RDATA&.
// The lookup with the early stop: see VariablesFile::findVariable.
template <class RecordAt>
int32_t findVariableIn(int32_t capacity, int32_t usedCount, std::string_view name, RecordAt recordAt,
                       int32_t* firstEmpty)
{
    int32_t first = -1;
    int32_t found = -1;
    if (usedCount != 0) {
        int32_t seen = 0;
        for (int32_t i = 0; i < capacity; ++i) {
            const RDATA& record = recordAt(i);
            if (isFreeRecord(record)) {
                if (first == -1) {
                    first = i;
                    if (seen == usedCount)
                        break;
                }
                continue;
            }
            ++seen;
            if (recordName(record) == name) {
                found = i;
                break;
            }
        }
    }
    if (firstEmpty)
        *firstEmpty = first;
    return found;
}

// Where a variable of that name is set, the one rule of every keeper of a
// variables file: the record the lookup with the early stop finds; else a
// free record, the first the lookup met, else the first free one from
// record 0 (isNew: the caller names it and counts it); -1 when none is
// free, which the keeper logs ("variables-file full: PATH NAME").
// firstEmpty as the lookup's.
template <class RecordAt>
int32_t slotToSetIn(int32_t capacity, int32_t usedCount, std::string_view name, RecordAt recordAt, bool& isNew,
                    int32_t* firstEmpty = nullptr);

// The plain scan: see VariablesFile::scanVariable.
template <class RecordAt>
int32_t scanVariableIn(int32_t capacity, std::string_view name, RecordAt recordAt)
{
    for (int32_t i = 0; i < capacity; ++i) {
        if (recordName(recordAt(i)) == name)
            return i;
    }
    return -1;
}

// The free-record search: see VariablesFile::findFreeRecord.
template <class RecordAt>
int32_t findFreeRecordIn(int32_t capacity, int32_t from, RecordAt recordAt)
{
    from = from < 0 ? 0 : (from > capacity ? capacity : from);
    for (int32_t i = from; i < capacity; ++i) {
        if (isFreeRecord(recordAt(i)))
            return i;
    }
    for (int32_t i = 0; from != 0 && i < from; ++i) {
        if (isFreeRecord(recordAt(i)))
            return i;
    }
    return -1;
}

template <class RecordAt>
int32_t slotToSetIn(int32_t capacity, int32_t usedCount, std::string_view name, RecordAt recordAt, bool& isNew,
                    int32_t* firstEmpty)
{
    int32_t first = -1;
    const int32_t found = findVariableIn(capacity, usedCount, name, recordAt, &first);
    if (firstEmpty)
        *firstEmpty = first;
    isNew = found < 0;
    if (found >= 0)
        return found;
    // A count of 0 stops the lookup before it meets a free record.
    return first >= 0 ? first : findFreeRecordIn(capacity, 0, recordAt);
}

// A variables file in memory: the used count and its records.
class VariablesFile {
public:
    // A new file: count 0 and `capacity` reset records. The capacity is
    // clamped to 0 ... kMaxVariablesCapacity.
    VariablesFile(int32_t capacity, int32_t now);

    // The count and records from a file's bytes. Records start reset and
    // take the bytes of each record the file holds whole, so a short file
    // leaves the rest reset, a record it cuts included; a file too short for
    // its count counts 0.
    static VariablesFile fromBytes(ByteView bytes, int32_t capacity, int32_t now);
    // 4 + 68 x capacity bytes.
    std::vector<uint8_t> toBytes() const;

    int32_t capacity() const { return int32_t(records_.size()); }
    int32_t usedCount() const { return usedCount_; }
    void setUsedCount(int32_t count) { usedCount_ = count; }
    RDATA& record(int32_t index) { return records_[size_t(index)]; }
    const RDATA& record(int32_t index) const { return records_[size_t(index)]; }

    // The lookup with the early stop: the index of the record of this name,
    // or -1. Free records are passed over; once as many used records have
    // been seen as the count says, the first free record after them ends the
    // search. firstEmpty receives the first free record met, or -1 (also
    // when the count is 0 and nothing is scanned).
    int32_t findVariable(std::string_view name, int32_t* firstEmpty = nullptr) const;
    // The plain scan of a read: the first record of this name, free records
    // included; -1 when none.
    int32_t scanVariable(std::string_view name) const;
    // The value text of the first record of this name, or "empty".
    std::string_view valueOf(std::string_view name) const;
    // The first free record from `from` to the end, then once from record 0
    // when `from` was not 0; -1 when none is free.
    int32_t findFreeRecord(int32_t from) const;

private:
    int32_t usedCount_ = 0;
    std::vector<RDATA> records_;
};

// The changes made to a file since it was read (from `asRead` to `changed`,
// both of its capacity), made again to the file as it lies now (`now`),
// variable by variable: a variable `changed` holds where it differs from
// `asRead` is set in `now` by the one rule of every keeper, whole record
// and stamp; one it no longer holds is freed there. What another keeper
// saved meanwhile to other variables stays. The names no free record took
// are returned (the keeper logs them).
std::vector<std::string> applyChanges(const VariablesFile& asRead, const VariablesFile& changed, VariablesFile& now);

// Opens a file by the caller's path rules in a stdio mode ("rb"). Files are
// read by host/'s one reader, which tells a read error from a short file.
using VariablesFileOpener = std::FILE* (*)(std::string_view path, const char* mode);
// Writes a whole file all or nothing by the caller's path rules (host's safe
// save): true when the file holds the bytes whole.
using VariablesFileSaver = bool (*)(std::string_view path, const void* data, std::size_t size);

// The file's new bytes: the count and every record, then whatever the file on
// disk holds past them (a file opened with fewer records than it has keeps
// the rest as it was).
std::vector<uint8_t> writeBackImage(const VariablesFile& file, ByteView onDisk);
// Writes the file back over an existing one, whole, through the saver. false
// when it cannot be read or the save fails; the file then stays as it was.
bool writeVariablesFile(VariablesFileOpener open, VariablesFileSaver save, std::string_view path,
                        const VariablesFile& file);

} // namespace formats
