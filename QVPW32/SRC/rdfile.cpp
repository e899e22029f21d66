// RDFILE: the players' database files in memory, over formats/' layout and
// lookup rules, written back through host's safe save.
#include "rdfile.h"

#include "qmxhooks.h"
#include "wapplic.h"

#include "formats/players.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "host/system/wall_clock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTextSize = formats::kVariableTextSize;

// The open file: its path (empty: none), slots and used count, and the
// records.
std::string filename;
// The file the path stands for (host::playersFileIn), read and written.
std::string openPath;
int32_t variables;
int32_t varCount;
std::vector<RDATA> data;
int32_t firstEmpty = -1;
int32_t lastEmpty = -1;
// Work buffers for a name and a value.
char variable[kTextSize];
char dataText[kTextSize];

// The image of the open file as last read or written: a write-back that
// would write the same writes nothing.
std::vector<uint8_t> savedImage;
// The open file's hold of the players' lock (host/system/players_lock.h),
// from the open to the close: what is read is what another program saved
// last, and what is written is only this program's change. Within a hold
// the caller has, it shares that one.
std::optional<host::PlayersHold> openHold;
// The last open found the file neither readable nor makeable: a change made
// until the close went nowhere, and its save does not count.
bool openFailed = false;
// Why the last open could not read a file that is there (0: none such).
int readError = 0;

int32_t now()
{
    return int32_t(host::wallTime());
}

const RDATA& recordAt(int32_t i)
{
    return data[size_t(i)];
}

// The text of at most 31 characters and its zero into a 32-byte buffer;
// false when it is longer.
bool takeText(char* into, const char* text)
{
    const void* end = text ? std::memchr(text, 0, kTextSize) : nullptr;
    if (text && !end)
        return false;
    const size_t length = text ? size_t(static_cast<const char*>(end) - text) : 0;
    std::memset(into, 0, kTextSize);
    std::memcpy(into, text ? text : "", length);
    return true;
}

void lowerCase(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
}

} // namespace

namespace {

// Says "WHAT PATH." once a run for each file, while the program's window
// is there to show it.
void sayOnce(std::set<std::string>& said, const char* what, const std::string& path)
{
    // One file under any of its names (the folder rule may give it two).
    const std::string key = host::paths().toHost(path).value_or(path);
    if (gWnd && !host::endingUnderway() && said.insert(key).second)
        ErrorMsg((what + path + ".").c_str());
}

} // namespace

void RD_sayNotSaved(const std::string& path)
{
    static std::set<std::string> said;
    sayOnce(said, "Unable to save ", path);
}

void RD_sayNotRead(const std::string& path)
{
    static std::set<std::string> said;
    sayOnce(said, "Unable to read ", path);
}

int RD_readError()
{
    return readError;
}

void QV_RData(RDATA* record)
{
    formats::resetRecord(*record, record->timeStamp);
}

void QV_clearEntry(RDATA* record)
{
    QV_RData(record);
}

void QV_clearAll(RDATA* record)
{
    std::memset(record->variable, 0, sizeof record->variable);
    std::memset(record->data, 0, sizeof record->data);
}

int16_t QV_setName(RDATA* record, const char* name)
{
    record->timeStamp = now();
    if (takeText(record->variable, name))
        return 1;
    takeText(record->variable, formats::kFreeVariableName.data());
    return 0;
}

const char* QV_getName(const RDATA* record)
{
    return record->variable;
}

const char* QV_getData(const RDATA* record)
{
    return record->data;
}

int16_t QV_setData_buff(RDATA* record, const char* text, int32_t length)
{
    record->timeStamp = now();
    if (length > 0) {
        std::memset(record->data, 0, sizeof record->data);
        std::memcpy(record->data, text, size_t(std::min(length, kTextSize)));
        return 1;
    }
    if (takeText(record->data, text))
        return 1;
    takeText(record->data, " ");
    return 0;
}

int16_t QV_setAll_buff(RDATA* record, const char* name, const char* text, int32_t length)
{
    return QV_setName(record, name) ? QV_setData_buff(record, text, length) : 0;
}

int16_t QV_dataRead(RDATA* record, const formats::VariablesFile& file, int32_t slot)
{
    if (slot < 0 || slot >= file.capacity())
        return 0;
    *record = file.record(slot);
    return 1;
}

int16_t QV_dataWrite(const RDATA* record, formats::VariablesFile& file, int32_t slot)
{
    if (slot < 0 || slot >= file.capacity())
        return 0;
    file.record(slot) = *record;
    return 1;
}

void RD_RDatFile(int32_t vars, const char* f)
{
    RD_zRDatFile();
    variables = std::clamp(vars, 0, kMaxRDataSlots);
    filename = std::string(GetDataPath()) + (f ? f : "");
    lowerCase(filename);
    // The lower-cased name stands for the case variant the users folder's
    // one rule picks, the file every program shares.
    openHold.emplace(filename, RD_sayNotSaved);
    openPath = host::playersFileIn(filename);
    host::PlayersFileRead read = openHold->readForChange(openPath, variables);
    readError = read.state == host::PlayersFileState::Unreadable ? read.error : 0;
    const std::optional<formats::VariablesFile>& loaded = read.file;
    openFailed = !loaded;
    if (!loaded) {
        variables = 0;
        varCount = 0;
        filename.clear();
        savedImage.clear();
        openHold.reset();
    } else {
        savedImage = loaded->toBytes();
        varCount = loaded->usedCount();
        data.assign(size_t(variables), RDATA{});
        for (int32_t i = 0; i < variables; ++i) {
            QV_RData(&data[size_t(i)]);
            QV_dataRead(&data[size_t(i)], *loaded, i);
        }
    }
    firstEmpty = 0;
    lastEmpty = 0;
}

host::PlayersSave RD_writeBack()
{
    if (filename.empty())
        return openFailed ? host::PlayersSave::NotSaved : host::PlayersSave::Unchanged;
    formats::VariablesFile out(variables, 0);
    out.setUsedCount(varCount);
    for (int32_t i = 0; i < variables; ++i)
        QV_dataWrite(&data[size_t(i)], out, i);
    // Only a change is written: a file read and left as it was is not
    // saved again over what another program may save later.
    const host::PlayersSave saved = openHold->save(openPath, out, savedImage);
    if (saved == host::PlayersSave::Saved)
        savedImage = out.toBytes();
    return saved;
}

host::PlayersSave RD_zRDatFile()
{
    const host::PlayersSave saved = RD_writeBack();
    openHold.reset();
    openFailed = false;
    std::vector<RDATA>().swap(data);
    savedImage.clear();
    filename.clear();
    variables = 0;
    varCount = 0;
    return saved;
}

int32_t RD_slots()
{
    return variables;
}

int32_t RD_findVariable(const char* name)
{
    int32_t first = -1;
    const int32_t found = formats::findVariableIn(variables, varCount, name ? name : "", recordAt, &first);
    firstEmpty = first;
    if (first >= 0)
        lastEmpty = first;
    return found;
}

void RD_setVariable(const char* v, const char* d, int32_t length)
{
    // A name the record would refuse would be counted without being stored.
    if (variables == 0 || !takeText(variable, v))
        return;
    std::memset(dataText, 0, sizeof dataText);
    if (length > 0) {
        length = std::min(length, kTextSize);
        std::memcpy(dataText, d, size_t(length));
    } else if (!takeText(dataText, d)) {
        takeText(dataText, " ");
    }
    bool isNew = false;
    int32_t first = -1;
    const int32_t target = formats::slotToSetIn(variables, varCount, variable, recordAt, isNew, &first);
    firstEmpty = first;
    if (first >= 0)
        lastEmpty = first;
    if (target < 0) {
        host::logEvent("variables-file", "full: " + filename + " " + variable);
        return;
    }
    if (!isNew) {
        QV_setData_buff(&data[size_t(target)], dataText, length);
        return;
    }
    QV_setAll_buff(&data[size_t(target)], variable, dataText, length);
    // The count comes from the file and may be anything: it stops at the
    // ends of its range.
    if (varCount < INT32_MAX)
        ++varCount;
}

void RD_removeVariable(const char* v)
{
    if (variables == 0 || !takeText(variable, v))
        return;
    const int32_t found = RD_findVariable(variable);
    if (found < 0)
        return;
    QV_clearEntry(&data[size_t(found)]);
    if (varCount > INT32_MIN)
        --varCount;
}

void RD_getVariable(const char* v, char* d, int32_t length)
{
    const int32_t found = formats::scanVariableIn(variables, v ? v : "", recordAt);
    if (found < 0) {
        std::memcpy(d, "empty", 6);
        return;
    }
    const RDATA& record = data[size_t(found)];
    if (length > 0) {
        std::memcpy(d, record.data, size_t(std::min(length, kTextSize)));
        return;
    }
    const std::string_view text = formats::recordValue(record);
    const size_t n = std::min(text.size(), size_t(kTextSize - 1));
    std::memcpy(d, text.data(), n);
    d[n] = '\0';
}

int32_t RD_getNumber(const char* v)
{
    char text[kTextSize];
    RD_getVariable(v, text, 0);
    const long value = std::strtol(text, nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void RD_setNumber(const char* v, int32_t value)
{
    const std::string text = std::to_string(value);
    RD_setVariable(v, text.c_str(), 0);
}

std::vector<formats::RosterEntry> RD_players()
{
    return formats::rosterEntriesIn(variables, recordAt, INT32_MAX);
}
