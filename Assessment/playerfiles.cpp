#include "Assessment/playerfiles.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Assessment/paths.h"
#include "formats/players.h"
#include "host/system/paths.h"
#include "rdatfile.h"

namespace {

constexpr int32_t kResultsRecords = 100;
constexpr int32_t kResetActivities = 9;
const char* const kResultsFile = "users\\GLOBALS.DAT";
const char* const kEmpty = "empty";

// A variables file that tells whether it can be written.
class PlayerFile : public RDatFile {
public:
    using RDatFile::RDatFile;
    bool writable() const { return !readOnly; }
};

struct Results {
    std::unique_ptr<PlayerFile> open;
    // The path the last begin used; empty before any recording.
    std::string used;
    // The keys the open recording set, with their values, to be found in
    // the file at its end.
    std::vector<std::pair<std::string, std::string>> recorded;
    bool kept = false;
    // A recording of this run that neither the finish nor the first button
    // of the confirmation has decided on.
    bool undecided = false;
    // The first button marked the recording as waiting for the product
    // program.
    bool waiting = false;
    // A lost recording was said on screen in this run.
    bool told = false;
};

Results gResults;

std::string valueOf(RDatFile& file, const char* name)
{
    char value[formats::kVariableTextSize] = {};
    file.getVariable(name, value, 0);
    return value;
}

std::unique_ptr<PlayerFile> openResults(const std::string& path)
{
    return std::make_unique<PlayerFile>(kResultsRecords, path.c_str());
}

std::string activityKey(int32_t activity)
{
    char key[24];
    std::snprintf(key, sizeof key, "act%d", int(activity));
    return key;
}

void setRecorded(const std::string& key, const std::string& value)
{
    gResults.open->setVariable(key.c_str(), value.c_str(), 0);
    for (auto& [name, held] : gResults.recorded) {
        if (name == key) {
            held = value;
            return;
        }
    }
    gResults.recorded.emplace_back(key, value);
}

// Whether every recorded key reads as recorded in the variables.
template <class Read>
bool holdsRecording(Read read)
{
    for (const auto& [name, value] : gResults.recorded) {
        if (read(name) != value)
            return false;
    }
    return true;
}

// Whether the file on disk holds every recorded key as recorded.
bool onDisk(const std::string& name)
{
    const std::optional<formats::VariablesFile> written = formats::openVariablesFile(
        host::openFile, name, kResultsRecords, RDatVariable::now(), formats::VariablesOpen::ReadOnly);
    return written &&
           holdsRecording([&written](const std::string& key) { return std::string(written->valueOf(key)); });
}

} // namespace

void beginResults()
{
    gResults.open.reset();
    std::string path = installPath() + kResultsFile;
    gResults.open = openResults(path);
    // A read-only file would take the mark in memory and lose it at the
    // write-back: it counts as refusing it.
    if (gResults.open->writable())
        gResults.open->setVariable("preAssessment", "1", 0);
    if (!gResults.open->writable() || valueOf(*gResults.open, "preAssessment") == kEmpty) {
        gResults.open.reset();
        forgetInstallPath();
        path = kResultsFile;
        gResults.open = openResults(path);
        gResults.open->setVariable("preAssessment", "1", 0);
    }
    gResults.used = path;
    gResults.recorded.clear();
    gResults.kept = false;
    gResults.waiting = false;
    gResults.undecided = true;
    // The key took, so the file has its record: the mark itself goes to
    // disk only with the first button.
    setRecorded("preAssessment", kEmpty);
    for (int32_t activity = 1; activity <= kResetActivities; ++activity)
        setRecorded(activityKey(activity), kEmpty);
}

void recordResult(int32_t activity, int32_t level)
{
    if (!gResults.open)
        return;
    setRecorded(activityKey(activity), std::to_string(level));
}

void endResults()
{
    if (!gResults.open)
        return;
    const std::string name = gResults.open->getFileName();
    // A file with no free record for a key loses it without a word.
    const bool taken = holdsRecording([](const std::string& key) { return valueOf(*gResults.open, key.c_str()); });
    // The write-back says its own failure.
    gResults.open.reset();
    gResults.kept = taken && onDisk(name);
    if (taken || gResults.told)
        return;
    gResults.told = true;
    RDatFile::sayNotWrittenBack(name);
}

bool resultsKept()
{
    return gResults.kept;
}

bool keepResults()
{
    if (!gResults.undecided || !gResults.kept)
        return false;
    std::string name;
    {
        // Written back as it goes (a failure is said), then read again.
        const std::unique_ptr<PlayerFile> file = openResults(gResults.used);
        name = file->getFileName();
        file->setVariable("preAssessment", "1", 0);
    }
    for (auto& [key, value] : gResults.recorded) {
        if (key == "preAssessment")
            value = "1";
    }
    if (!onDisk(name))
        return false;
    gResults.undecided = false;
    gResults.waiting = true;
    return true;
}

bool withdrawKeptResults()
{
    if (!gResults.waiting)
        return false;
    finishAssessment();
    return true;
}

void finishResultsNotKept()
{
    if (gResults.undecided)
        finishAssessment();
}

void finishAssessment()
{
    gResults.open.reset();
    gResults.undecided = false;
    gResults.waiting = false;
    std::unique_ptr<PlayerFile> file;
    if (!gResults.used.empty()) {
        file = openResults(gResults.used);
    } else {
        file = openResults(installPath() + kResultsFile);
        if (valueOf(*file, "act1") == kEmpty) {
            file.reset();
            forgetInstallPath();
            file = openResults(kResultsFile);
        }
    }
    file->setVariable("preAssessment", kEmpty, 0);
}

void resetPlayerFiles()
{
    gResults = Results();
    roster::forgetChoice();
}

namespace roster {

namespace {

struct State {
    RDatFile* file = nullptr;
    int32_t count = 0;
    int32_t scan = 1;
    // The key of the child last chosen in this run ("" none), and whether
    // a later choice was refused.
    std::string chosen;
    bool refused = false;
};

State& state()
{
    static State s;
    return s;
}

std::string value(const std::string& key)
{
    char text[formats::kVariableTextSize] = {};
    state().file->getVariable(key.c_str(), text, 0);
    return text;
}

int32_t number(const char* key)
{
    return int32_t(std::strtol(value(key).c_str(), nullptr, 10));
}

void setNumber(const char* key, int32_t n)
{
    state().file->setVariable(key, std::to_string(n).c_str(), 0);
}

// The numbers of the player keys the roster holds, ascending.
std::vector<int32_t> heldNumbers()
{
    RDatFile* file = state().file;
    return formats::playerKeyNumbersIn(file->getCapacity(), [file](int32_t i) -> const formats::RDATA& {
        return file->getRecord(i)->record();
    });
}

bool filesPresent(int32_t n)
{
    for (const std::string& name : formats::playerFileNames(n))
        if (host::fileExists(std::string(kFolder) + name))
            return true;
    return false;
}

bool isFree(const std::string& text)
{
    return text == formats::kFreeVariableName;
}

// The number of the first player of exactly that name in a scan over the
// player count; 0 when none.
int32_t find(const std::string& name)
{
    setScanPosition(1);
    for (int32_t i = 0; i < state().count; ++i) {
        const std::optional<Player> player = nextPlayer();
        if (!player)
            break;
        if (player->name == name)
            return player->number;
    }
    return 0;
}

// The current player's key as the file on disk holds it; "" when it does
// not read.
std::string currentOnDisk()
{
    const std::optional<formats::VariablesFile> file = formats::openVariablesFile(
        host::openFile, kFile, kRecords, RDatVariable::now(), formats::VariablesOpen::ReadOnly);
    return file ? std::string(file->valueOf("currentUser")) : std::string();
}

// Writes the roster whole and reads it again: true when the file names
// player `key` as its current player. On false the roster reads as the
// file holds it and the choice counts as refused.
bool writeChoice(const std::string& key)
{
    // The write-back says its own failure.
    open();
    const bool held = value("currentUser") == key && !isFree(value(key));
    if (held)
        state().chosen = key;
    state().refused = !held;
    return held;
}

} // namespace

int32_t open()
{
    close();
    state().file = new RDatFile(kRecords, kFile);
    state().count = number("totalUsers");
    return state().count;
}

void close()
{
    delete state().file;
    state().file = nullptr;
}

bool isOpen()
{
    return state().file != nullptr;
}

int32_t playerCount()
{
    return state().count;
}

void setScanPosition(int32_t position)
{
    state().scan = position;
}

std::optional<Player> nextPlayer()
{
    if (!isOpen())
        return std::nullopt;
    const std::vector<int32_t> held = heldNumbers();
    const int32_t last = held.empty() ? 0 : held.back();
    int32_t& position = state().scan;
    position = std::max(position, int32_t(1));
    while (position <= last && formats::isPlayerNumber(position)) {
        const int32_t n = position++;
        const std::string name = value(formats::playerKey(n));
        if (!isFree(name))
            return Player{name, n};
    }
    return std::nullopt;
}

AddResult addOrSelect(const std::string& name)
{
    // Until the file holds the choice.
    state().refused = true;
    if (!isOpen())
        return {};
    if (const int32_t found = find(name)) {
        const std::string key = formats::playerKey(found);
        state().file->setVariable("currentUser", key.c_str(), 0);
        if (!writeChoice(key))
            return {};
        return {Added::selected, found};
    }
    const std::vector<int32_t> held = heldNumbers();
    const std::optional<formats::NewPlayerNumber> chosen = formats::newPlayerNumber(
        number("newUserID"), [&held](int32_t n) { return std::binary_search(held.begin(), held.end(), n); },
        filesPresent);
    if (!chosen)
        return {};
    const std::string key = formats::playerKey(chosen->number);
    state().file->setVariable(key.c_str(), name.c_str(), 0);
    // A full roster stores nothing, and then nothing else changes.
    if (state().file->findVariable(key.c_str()) < 0)
        return {};
    state().file->setVariable("currentUser", key.c_str(), 0);
    setNumber("newUserID", chosen->newUserID);
    if (state().count < INT32_MAX)
        ++state().count;
    setNumber("totalUsers", state().count);
    if (!writeChoice(key))
        return {};
    return {Added::added, chosen->number};
}

bool selectNumber(int32_t n)
{
    state().refused = true;
    if (!isOpen() || !formats::isPlayerNumber(n) || isFree(value(formats::playerKey(n))))
        return false;
    const std::string key = formats::playerKey(n);
    state().file->setVariable("currentUser", key.c_str(), 0);
    return writeChoice(key);
}

bool holdsChoice()
{
    if (state().refused)
        return false;
    return state().chosen.empty() || currentOnDisk() == state().chosen;
}

void forgetChoice()
{
    state().chosen.clear();
    state().refused = false;
}

bool removePlayer(const std::string& name)
{
    if (!isOpen())
        return false;
    const int32_t found = find(name);
    return found && removeNumber(found);
}

bool removeNumber(int32_t n)
{
    if (!isOpen() || !formats::isPlayerNumber(n) || isFree(value(formats::playerKey(n))))
        return false;
    state().file->removeVariable(formats::playerKey(n).c_str());
    if (state().count > INT32_MIN)
        --state().count;
    setNumber("totalUsers", state().count);
    // The launcher's list of a player's files; one that is missing is
    // passed over.
    for (const std::string& file : formats::playerFileNames(n))
        host::removeFile(std::string(kFolder) + file);
    open();
    return true;
}

} // namespace roster
