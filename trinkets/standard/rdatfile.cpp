#include "rdatfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"
#include "host/system/wall_clock.h"
#include "omalert.h"
#include "omapp.h"
#include "omcomponent.h"

namespace {

constexpr int32_t kTextSize = formats::kVariableTextSize;
// Each array variable holds this many characters of its array.
constexpr int32_t kArrayChunk = 30;

// A script's number argument: decimal, 0 when missing or not a number,
// clamped to 32 bits.
int32_t argInt(const char* text)
{
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The name of the array variable that holds element `index` of an array.
std::string arrayVariableName(const char* name, int64_t first)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(first));
    std::string out = name;
    out += text;
    std::snprintf(text, sizeof text, "to%lld", static_cast<long long>(first + kArrayChunk - 1));
    return out + text;
}

// The standard 24-character date text of a time stamp in local time.
std::string dateText(int32_t stamp)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm fields = host::localTime(stamp);
    const std::tm* local = &fields;
    char text[64];
    if (local->tm_wday < 0 || local->tm_wday > 6 || local->tm_mon < 0 || local->tm_mon > 11)
        std::snprintf(text, sizeof text, "%24d", stamp);
    else
        std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[local->tm_wday],
                      kMonths[local->tm_mon], local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec,
                      local->tm_year + 1900);
    return text;
}

// The used count comes from the file and may be anything: it stops at the
// ends of its range instead of overflowing.
void countOneMore(int32_t& count)
{
    if (count < INT32_MAX)
        ++count;
}

void countOneLess(int32_t& count)
{
    if (count > INT32_MIN)
        --count;
}

// The alert of a failed dump or write-back. The dump's keeps its caption;
// a write-back's is under the program's name, as the program plays on.
constexpr uint32_t kFailureAlertFlags = 0x3000;
constexpr const char* kDumpFailureCaption = "TAVRIN Fatal Error!";

// printf into a string.
template <class... Args>
std::string formatText(const char* format, Args... args)
{
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return std::string();
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(size_t(length));
    return text;
}

OMScriptableObject* makeRDatFile()
{
    const int32_t capacity = argInt(OMScriptArgs::next());
    const char* path = OMScriptArgs::next();
    return new RDatFile(capacity, path);
}

OMComponentRegistration rdatFileClass("RDatFile", makeRDatFile);

} // namespace

std::string RDatFile::keptName(const std::string& fileName)
{
    std::string name = fileName;
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return name;
}

RDatFile::RDatFile(int32_t requested, const char* fileName)
{
    // A players' file is read (and made) in a hold of its folder's lock,
    // let go at once: the object lives across screens.
    if (!host::isPlayersFilePath(fileName ? fileName : "")) {
        open(requested, fileName, nullptr);
        return;
    }
    host::PlayersHold hold(fileName, &RDatFile::alertNotSaved);
    playersFile = true;
    open(requested, fileName, &hold);
}

RDatFile::RDatFile(int32_t requested, const char* fileName, host::PlayersHold* hold)
{
    open(requested, fileName, hold);
}

void RDatFile::open(int32_t requested, const char* fileName, host::PlayersHold* hold)
{
    filename = keptName(fileName ? fileName : "");
    // A players' file is the case variant its folder's rule picks (made by
    // a script's object as its kept name, by a program as it names it);
    // any other is found by the path rules in any case.
    filePath = hold ? host::playersFileIn(playersFile ? filename : fileName ? fileName : "") : filename;
    capacity = std::clamp(requested, 0, kMaxVariables);
    // The suite's one reader: a file that is there but cannot be read, or
    // whose read stops on an error, gives nothing, and nothing is made in
    // its place. A players' file is made only under its hold.
    host::PlayersFileRead read =
        hold ? hold->readForChange(filePath, capacity) : host::lookAtPlayersFile(filePath, capacity);
    if (!hold && read.state == host::PlayersFileState::Missing) {
        const formats::VariablesFile made(capacity, RDatVariable::now());
        const std::vector<uint8_t> bytes = made.toBytes();
        if (host::safeSave(filePath, bytes.data(), bytes.size()))
            read.file = made;
    } else if (read.state == host::PlayersFileState::Read) {
        // A file that can be read but not written keeps its records in
        // memory.
        readOnly = !host::fileTakesWrites(filePath);
    }
    const std::optional<formats::VariablesFile>& loaded = read.file;
    if (!loaded) {
        capacity = 0;
    } else {
        varCount = loaded->usedCount();
        for (int32_t i = 0; i < capacity; ++i) {
            variables[i] = new RDatVariable;
            variables[i]->record() = loaded->record(i);
        }
        // What the file held, to tell what changed at the end.
        readImage = loaded->toBytes();
    }
    firstEmpty = 0;
    lastEmpty = 0;
}

RDatFile::~RDatFile()
{
    // An object without records read nothing, so it writes nothing.
    if (capacity > 0)
        writeBack();
    for (RDatVariable*& variable : variables) {
        delete variable;
        variable = nullptr;
    }
}

formats::VariablesFile RDatFile::records() const
{
    formats::VariablesFile out(capacity, 0);
    out.setUsedCount(varCount);
    for (int32_t i = 0; i < capacity; ++i)
        out.record(i) = variables[i]->record();
    return out;
}

bool RDatFile::writeBack()
{
    const formats::VariablesFile out = records();
    if (playersFile)
        return writeBackHeld(out);
    // A read-only file that was not changed loses nothing.
    if (readOnly ? out.toBytes() == readImage
                 : formats::writeVariablesFile(host::openFile, host::safeSave, filePath, out))
        return true;
    // The file on disk stays as it was, whole.
    sayNotWrittenBack(filename);
    return false;
}

bool RDatFile::writeBackHeld(const formats::VariablesFile& out)
{
    // Nothing changed: nothing to write, and no lock to wait for.
    if (out.toBytes() == readImage)
        return true;
    host::PlayersHold hold(filePath, &RDatFile::alertNotSaved);
    host::PlayersFileRead now = hold.readForChange(filePath, capacity);
    if (!now.file) {
        hold.notSaved(filePath);
        return false;
    }
    // This object's changes made to the file as the last writer left it.
    const std::vector<uint8_t> asRead = now.file->toBytes();
    formats::VariablesFile merged = out;
    if (asRead != readImage) {
        merged = std::move(*now.file);
        const formats::VariablesFile before = formats::VariablesFile::fromBytes(
            formats::ByteView{readImage.data(), readImage.size()}, capacity, RDatVariable::now());
        for (const std::string& name : formats::applyChanges(before, out, merged))
            host::logEvent("variables-file", "full: " + filePath + " " + name);
    }
    return hold.save(filePath, merged, asRead) != host::PlayersSave::NotSaved;
}

void RDatFile::sayNotWrittenBack(const std::string& fileName)
{
    logNotWrittenBack(fileName);
    alertNotSaved(fileName);
}

void RDatFile::logNotWrittenBack(const std::string& fileName)
{
    host::logEvent("variables-file", "not written back: " + fileName);
}

void RDatFile::alertNotSaved(const std::string& fileName)
{
    // Not while the session ends, when nobody would answer the alert.
    if (OMApp::getApp() && !host::endingUnderway())
        alertBox(("Unable to save " + fileName).c_str(), kFailureAlertFlags, programAlertCaption());
}

void RDatFile::declareInterface()
{
    declareMethod("dump", this, &RDatFile::dump);
    declareMethod("incSubVar", this, &RDatFile::incSubVar);
    declareMethod("decSubVar", this, &RDatFile::decSubVar);
    declareMethod("createArray", this, &RDatFile::createArray);
    declareProperty("var", this, &RDatFile::setVar, &RDatFile::getVar);
    declareProperty("hexVar", this, &RDatFile::setHexVar, &RDatFile::getHexVar);
    declareProperty("subVar", this, &RDatFile::setSubVar, &RDatFile::getSubVarProperty);
    declareProperty("arrayVar", this, &RDatFile::setArrayVar, &RDatFile::getArrayVar);
    declareProperty("newVar", this, &RDatFile::setNewVar, &RDatFile::writeNothing);
    declareProperty("varTime", this, &RDatFile::ignoreValue, &RDatFile::getVarTimeProperty);
    declareProperty("deltaTime", this, &RDatFile::ignoreValue, &RDatFile::getDeltaTimeProperty);
    if (programItems)
        programItems(*this);
}

RDatVariable* RDatFile::getRecord(int32_t index) const
{
    return index >= 0 && index < capacity ? variables[index] : nullptr;
}

bool RDatFile::takeName(const char* name)
{
    if (!name)
        name = "";
    const size_t length = std::strlen(name);
    // A name the record would turn into "empty" would be counted without
    // being stored, and the count would lie to every program on the file.
    if (length >= size_t(kTextSize) || formats::kFreeVariableName == name)
        return false;
    std::memmove(nameBuffer, name, length + 1);
    return true;
}

RDatVariable* RDatFile::scan(const char* name) const
{
    const int32_t index = formats::scanVariableIn(capacity, name ? name : "",
                                                  [this](int32_t i) -> const formats::RDATA& { return variables[i]->record(); });
    return index < 0 ? nullptr : variables[index];
}

int32_t RDatFile::findVariable(const char* name)
{
    int32_t first = -1;
    const int32_t index = formats::findVariableIn(
        capacity, varCount, name ? name : "", [this](int32_t i) -> const formats::RDATA& { return variables[i]->record(); },
        &first);
    firstEmpty = first;
    if (first >= 0)
        lastEmpty = first;
    return index;
}

int32_t RDatFile::slotToSet(bool& isNew)
{
    int32_t first = -1;
    const int32_t at = formats::slotToSetIn(
        capacity, varCount, nameBuffer,
        [this](int32_t i) -> const formats::RDATA& { return variables[i]->record(); }, isNew, &first);
    firstEmpty = first;
    if (first >= 0)
        lastEmpty = first;
    if (at < 0)
        host::logEvent("variables-file", "full: " + filename + " " + nameBuffer);
    return at;
}

RDatVariable* RDatFile::newNamedRecord()
{
    bool isNew = false;
    const int32_t target = slotToSet(isNew);
    if (target < 0)
        return nullptr;
    variables[target]->setName(nameBuffer);
    countOneMore(varCount);
    return variables[target];
}

void RDatFile::setVariable(const char* name, const char* value, int32_t length)
{
    if (capacity == 0 || !takeName(name))
        return;
    if (!value)
        value = "";
    if (length > 0) {
        length = std::min(length, kTextSize);
        std::memmove(valueBuffer, value, size_t(length));
        value = valueBuffer;
    }
    bool isNew = false;
    const int32_t target = slotToSet(isNew);
    if (target < 0)
        return;
    if (!isNew) {
        variables[target]->setData(value, length);
        return;
    }
    variables[target]->setAll(nameBuffer, value, length);
    countOneMore(varCount);
}

void RDatFile::removeVariable(const char* name)
{
    if (capacity == 0 || !takeName(name))
        return;
    const int32_t index = findVariable(nameBuffer);
    if (index < 0)
        return;
    variables[index]->clearEntry();
    countOneLess(varCount);
}

void RDatFile::getVariable(const char* name, char* out, int32_t length)
{
    const RDatVariable* variable = scan(name);
    if (!variable) {
        std::memcpy(out, "empty", 6);
        return;
    }
    if (length > 0) {
        std::memcpy(out, variable->record().data, size_t(std::min(length, kTextSize)));
        return;
    }
    // A raw value without a zero byte is cut so the text and its zero fit
    // the caller's 32 bytes.
    const std::string_view text = variable->getData();
    const size_t n = std::min(text.size(), size_t(kTextSize - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void RDatFile::getVarTime(const char* name, char* out)
{
    out[0] = '\0';
    const RDatVariable* variable = scan(name);
    if (!variable)
        return;
    const std::tm local = host::localTime(variable->record().timeStamp);
    std::snprintf(out, kTextSize, "%d/%d", local.tm_mon + 1, local.tm_mday);
}

void RDatFile::getDeltaTime(const char* name, char* out)
{
    const RDatVariable* variable = scan(name);
    const int64_t delta = variable ? int64_t(RDatVariable::now()) - variable->record().timeStamp : 0;
    std::snprintf(out, kTextSize, "%d", int32_t(delta));
}

void RDatFile::getSubVar(const char* name, int32_t position, char* out)
{
    const RDatVariable* variable = scan(name);
    if (!variable || position < 0 || position >= kTextSize) {
        std::memcpy(out, "empty", 6);
        return;
    }
    out[0] = variable->getDataAtPos(position);
    out[1] = '\0';
}

void RDatFile::newVariable(const char* name, const char* value)
{
    if (capacity == 0 || !takeName(name))
        return;
    const int32_t index = formats::findFreeRecordIn(
        capacity, lastEmpty, [this](int32_t i) -> const formats::RDATA& { return variables[i]->record(); });
    if (index < 0)
        return;
    variables[index]->setAll(nameBuffer, value ? value : "", 0);
    countOneMore(varCount);
}

void RDatFile::setVar(const char* value)
{
    const char* name = OMScriptArgs::next();
    setVariable(name, value, 0);
}

void RDatFile::getVar(OMScriptResult& out)
{
    const RDatVariable* variable = scan(OMScriptArgs::next());
    if (!variable) {
        out.set("empty");
        return;
    }
    const std::string_view text = variable->getData();
    out.format("%.*s", int(text.size()), text.data());
}

void RDatFile::setHexVar(const char* value)
{
    const char* name = OMScriptArgs::next();
    // The text's bytes, then zero bytes up to the record's 32.
    char bytes[kTextSize] = {};
    std::memcpy(bytes, value, std::min(std::strlen(value), size_t(kTextSize)));
    setVariable(name, bytes, kTextSize);
}

void RDatFile::getHexVar(OMScriptResult& out)
{
    char bytes[kTextSize + 1] = {};
    getVariable(OMScriptArgs::next(), bytes, kTextSize);
    std::memcpy(out.data(), bytes, sizeof bytes);
}

void RDatFile::getVarTimeProperty(OMScriptResult& out)
{
    char text[kTextSize];
    getVarTime(OMScriptArgs::next(), text);
    out.set(text);
}

void RDatFile::getDeltaTimeProperty(OMScriptResult& out)
{
    char text[kTextSize];
    getDeltaTime(OMScriptArgs::next(), text);
    out.set(text);
}

void RDatFile::setNewVar(const char* value)
{
    const char* name = OMScriptArgs::next();
    newVariable(name, value);
}

void RDatFile::getSubVarProperty(OMScriptResult& out)
{
    const char* name = OMScriptArgs::next();
    const int32_t position = argInt(OMScriptArgs::next());
    char text[kTextSize];
    getSubVar(name, position, text);
    out.set(text);
}

RDatVariable* RDatFile::subVarArguments(int32_t& position, bool& made)
{
    made = false;
    const char* name = OMScriptArgs::next();
    position = argInt(OMScriptArgs::next());
    if (capacity == 0 || !takeName(name))
        return nullptr;
    const int32_t index = findVariable(nameBuffer);
    if (index >= 0)
        return variables[index];
    // A new variable keeps the value its free record held, normally " ".
    made = true;
    return newNamedRecord();
}

void RDatFile::setSubVar(const char* value)
{
    int32_t position = 0;
    bool made = false;
    if (RDatVariable* variable = subVarArguments(position, made))
        variable->setDataAtPos(value[0], position);
}

void RDatFile::stepSubVar(int32_t step)
{
    int32_t position = 0;
    bool made = false;
    RDatVariable* variable = subVarArguments(position, made);
    if (!variable || made)
        return;
    // Signed 8-bit arithmetic, wrapping; a position outside 0 ... 30 is
    // refused by the record.
    const int8_t character = int8_t(variable->getDataAtPos(position));
    variable->setDataAtPos(char(int8_t(character + step)), position);
}

void RDatFile::incSubVar()
{
    stepSubVar(1);
}

void RDatFile::decSubVar()
{
    stepSubVar(-1);
}

void RDatFile::createArray()
{
    const char* name = OMScriptArgs::next();
    const int32_t size = argInt(OMScriptArgs::next());
    const char fill = OMScriptArgs::next()[0];
    if (capacity == 0)
        return;
    std::memset(valueBuffer, fill, sizeof valueBuffer);
    valueBuffer[kArrayChunk] = '\0';
    for (int32_t k = 0; k <= size / kArrayChunk; ++k) {
        const std::string variable = arrayVariableName(name, int64_t(kArrayChunk) * k);
        const int32_t before = varCount;
        newVariable(variable.c_str(), valueBuffer);
        // Nothing stored: the store is full or the names have grown too
        // long, and both stay so for the rest of the array.
        if (varCount == before)
            break;
    }
}

void RDatFile::setArrayVar(const char* value)
{
    const char* name = OMScriptArgs::next();
    const int32_t index = argInt(OMScriptArgs::next());
    if (capacity == 0 || index < 0)
        return;
    const int32_t chunk = index / kArrayChunk;
    if (!takeName(arrayVariableName(name, int64_t(kArrayChunk) * chunk).c_str()))
        return;
    const int32_t found = findVariable(nameBuffer);
    if (found >= 0)
        variables[found]->setDataAtPos(value[0], index - kArrayChunk * chunk);
}

void RDatFile::getArrayVar(OMScriptResult& out)
{
    const char* name = OMScriptArgs::next();
    const int32_t index = argInt(OMScriptArgs::next());
    const int32_t chunk = index / kArrayChunk;
    const RDatVariable* variable =
        index < 0 ? nullptr : scan(arrayVariableName(name, int64_t(kArrayChunk) * chunk).c_str());
    if (!variable) {
        out.set("empty");
        return;
    }
    const char text[2] = {variable->getDataAtPos(index - kArrayChunk * chunk), '\0'};
    out.set(text);
}

std::string RDatFile::dumpFileName(const std::string& fileName)
{
    const size_t separator = fileName.find_last_of("\\/:");
    const size_t namePart = separator == std::string::npos ? 0 : separator + 1;
    std::string dumpName = fileName;
    for (size_t at = namePart; at + 4 <= dumpName.size(); ++at) {
        if (host::equalsNoCase(std::string_view(dumpName).substr(at, 4), ".DAT")) {
            dumpName.erase(at);
            break;
        }
    }
    // Without a ".DAT" the extension is added, so the dump never writes over
    // the variables file itself.
    return dumpName + ".TXT";
}

void RDatFile::dump()
{
    // Text lines of a Windows text file: CR LF.
    std::string text = formatText("# of used variables = %4d \r\n", varCount);
    for (int32_t i = 0; i < capacity; ++i) {
        const RDatVariable& variable = *variables[i];
        const std::string_view name = variable.getName();
        const std::string_view value = variable.getData();
        text += formatText(" %3d) %-32.*s = %-32.*s modified %s\r\n", i, int(name.size()), name.data(),
                           int(value.size()), value.data(), dateText(variable.record().timeStamp).c_str());
    }
    if (!host::safeSave(dumpFileName(filename), text.data(), text.size())) {
        // The players' data is still in memory and still written back at
        // the end, so the program goes on.
        alertBox("Unable to open dump file", kFailureAlertFlags, kDumpFailureCaption);
    }
}
