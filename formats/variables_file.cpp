/*
 * Holds a table of named records behind a 32-bit used count and turns it into file bytes and back.
 * Member lookups hand the shared scan templates a lambda that reaches into records_, so the search
 * rules are not repeated here. applyChanges carries the edits between two states of a table onto a
 * third, and writeVariablesFile lays a table over the bytes already on disk before it saves. The
 * used count is stored data, kept beside the records and not recomputed from them.
 */
#include "formats/variables_file.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace formats {

// Records are copied between file and memory as they are.
static_assert(std::endian::native == std::endian::little);

namespace {

// A text that fills its whole field has no ending zero and is cut at kVariableTextSize. The view
// points into the record, so it must not outlive it or a change to it.
std::string_view boundedText(const char* text)
{
    const void* end = std::memchr(text, 0, kVariableTextSize);
    return std::string_view(text, end ? size_t(static_cast<const char*>(end) - text) : size_t(kVariableTextSize));
}

// Runs before the cast to size_t: a capacity of -1 becomes 0 records instead of a huge count.
int32_t clampCapacity(int32_t capacity)
{
    return std::clamp(capacity, 0, kMaxVariablesCapacity);
}

void storeLE32(uint8_t* out, uint32_t v)
{
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}

// Up to `limit` bytes from the start of an open file: what could be read,
// and whether reading stopped on an error before the end.
std::vector<uint8_t> readUpTo(std::FILE* file, uint64_t limit, bool& failed)
{
    std::vector<uint8_t> bytes;
    uint8_t buffer[8192];
    while (bytes.size() < limit) {
        const size_t n = std::fread(buffer, 1, size_t(std::min<uint64_t>(sizeof buffer, limit - bytes.size())), file);
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // fread gives 0 both at the end and on an error, so only ferror tells a complete read from a
    // broken one.
    failed = std::ferror(file) != 0;
    return bytes;
}

} // namespace

void resetRecord(RDATA& record, int32_t now)
{
    // Both fields are cleared first, so the free name is zero-terminated and nothing of the old
    // texts reaches the file.
    std::memset(record.variable, 0, sizeof record.variable);
    std::memset(record.data, 0, sizeof record.data);
    std::memcpy(record.variable, kFreeVariableName.data(), kFreeVariableName.size());
    record.data[0] = ' ';
    record.timeStamp = now;
}

std::string_view recordName(const RDATA& record)
{
    return boundedText(record.variable);
}

std::string_view recordValue(const RDATA& record)
{
    return boundedText(record.data);
}

VariablesFile::VariablesFile(int32_t capacity, int32_t now) : records_(size_t(clampCapacity(capacity)))
{
    for (RDATA& record : records_)
        resetRecord(record, now);
}

VariablesFile VariablesFile::fromBytes(ByteView bytes, int32_t capacity, int32_t now)
{
    VariablesFile file(capacity, now);
    file.usedCount_ = int32_t(readU32(bytes, 0).value_or(0));
    for (int32_t i = 0; i < file.capacity(); ++i) {
        // The size of a file with i records is also where record i starts.
        const uint64_t at = variablesFileSize(i);
        // A record the file does not hold whole stays free: its name with
        // the reset value would be a record nobody wrote.
        if (at + kRDataSize > bytes.size)
            break;
        // The record's bytes as the file holds them; the time stamp is
        // little-endian there and in memory alike.
        std::memcpy(&file.records_[size_t(i)], bytes.data + at, kRDataSize);
    }
    return file;
}

std::vector<uint8_t> VariablesFile::toBytes() const
{
    std::vector<uint8_t> bytes(size_t(variablesFileSize(capacity())));
    storeLE32(bytes.data(), uint32_t(usedCount_));
    for (int32_t i = 0; i < capacity(); ++i)
        std::memcpy(bytes.data() + variablesFileSize(i), &records_[size_t(i)], kRDataSize);
    return bytes;
}

int32_t VariablesFile::findVariable(std::string_view name, int32_t* firstEmpty) const
{
    return findVariableIn(capacity(), usedCount_, name, [this](int32_t i) -> const RDATA& { return records_[size_t(i)]; },
                          firstEmpty);
}

int32_t VariablesFile::scanVariable(std::string_view name) const
{
    return scanVariableIn(capacity(), name, [this](int32_t i) -> const RDATA& { return records_[size_t(i)]; });
}

std::string_view VariablesFile::valueOf(std::string_view name) const
{
    const int32_t index = scanVariable(name);
    // A name no record holds reads as "empty", the same as a stored value "empty"; use
    // scanVariable to tell them apart.
    return index < 0 ? kFreeVariableName : recordValue(records_[size_t(index)]);
}

int32_t VariablesFile::findFreeRecord(int32_t from) const
{
    return findFreeRecordIn(capacity(), from, [this](int32_t i) -> const RDATA& { return records_[size_t(i)]; });
}

std::vector<uint8_t> writeBackImage(const VariablesFile& file, ByteView onDisk)
{
    std::vector<uint8_t> bytes = file.toBytes();
    // With a 100-byte table and 150 bytes on disk, the last 50 are kept; a shorter file grows to
    // the full table.
    if (onDisk.size > bytes.size())
        bytes.insert(bytes.end(), onDisk.data + bytes.size(), onDisk.data + onDisk.size);
    return bytes;
}

std::vector<std::string> applyChanges(const VariablesFile& asRead, const VariablesFile& changed, VariablesFile& now)
{
    // Every name a record changed since the read held before or holds now.
    std::vector<std::string> touched;
    const int32_t records = std::min(asRead.capacity(), changed.capacity());
    for (int32_t i = 0; i < records; ++i) {
        // The time stamp is compared too, so a value set again with a new stamp counts as a
        // change.
        if (std::memcmp(&asRead.record(i), &changed.record(i), sizeof(RDATA)) == 0)
            continue;
        // A record that went from name A to name B touches both: A may have to go and B be set.
        for (const RDATA* record : {&asRead.record(i), &changed.record(i)}) {
            const std::string name(recordName(*record));
            if (!isFreeRecord(*record) && std::find(touched.begin(), touched.end(), name) == touched.end())
                touched.push_back(name);
        }
    }
    std::vector<std::string> full;
    const auto recordAt = [&now](int32_t i) -> const RDATA& { return now.record(i); };
    for (const std::string& name : touched) {
        // Looked up by name, since the same name may sit at another index in each table.
        const int32_t from = changed.scanVariable(name);
        if (from < 0) {
            const int32_t at = now.findVariable(name);
            if (at < 0)
                continue;
            resetRecord(now.record(at), now.record(at).timeStamp);
            // The count comes from the file unchecked, so both ends are guarded against signed
            // overflow.
            if (now.usedCount() > INT32_MIN)
                now.setUsedCount(now.usedCount() - 1);
            continue;
        }
        bool isNew = false;
        const int32_t at = slotToSetIn(now.capacity(), now.usedCount(), name, recordAt, isNew);
        if (at < 0) {
            full.push_back(name);
            continue;
        }
        // Replaces the whole record, stamp included, so for a touched name the changed table wins
        // over what now held.
        now.record(at) = changed.record(from);
        if (isNew && now.usedCount() < INT32_MAX)
            now.setUsedCount(now.usedCount() + 1);
    }
    return full;
}

bool writeVariablesFile(VariablesFileOpener open, VariablesFileSaver save, std::string_view path,
                        const VariablesFile& file)
{
    // The file must be there, as an update of it was; what it holds past the
    // records written stays.
    std::FILE* in = open(path, "rb");
    if (!in)
        return false;
    bool failed = false;
    const std::vector<uint8_t> onDisk = readUpTo(in, UINT64_MAX, failed);
    std::fclose(in);
    // Saving after a partial read would lose the rest of the file's tail.
    if (failed)
        return false;
    const std::vector<uint8_t> bytes = writeBackImage(file, ByteView{onDisk.data(), onDisk.size()});
    return save(path, bytes.data(), bytes.size());
}

} // namespace formats
