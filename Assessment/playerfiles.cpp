#include "Assessment/playerfiles.h"

#include <algorithm>
#include <climits>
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
#include "host/system/players_lock.h"
#include "rdatfile.h"
#include "rdatplayersfile.h"

namespace {

constexpr int32_t kResultsRecords = 100;
constexpr int32_t kResetActivities = 9;
const char* const kResultsFile = "users\\GLOBALS.DAT";
const char* const kEmpty = "empty";

struct Results {
    std::unique_ptr<RDatPlayersFile> open;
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

std::unique_ptr<RDatPlayersFile> openResults(const std::string& path)
{
    return std::make_unique<RDatPlayersFile>(kResultsRecords, path.c_str());
}

// A key of the recording, set in its open file and kept to check at its end.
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

// Whether the open file holds every recorded key as recorded: a file with
// no free record for a key loses it without a word.
bool holdsRecording()
{
    for (const auto& [name, value] : gResults.recorded) {
        if (valueOf(*gResults.open, name.c_str()) != value)
            return false;
    }
    return true;
}

} // namespace

void beginResults()
{
    gResults.open.reset();
    std::string path = installPath() + kResultsFile;
    gResults.open = openResults(path);
    // A read-only file would take the mark in memory and lose it at the
    // write-back: it counts as refusing it. A file another program holds
    // is not left for another place: the recording is said as not saved.
    if (gResults.open->writable())
        gResults.open->setVariable(formats::kPreAssessmentKey, "1", 0);
    if (gResults.open->locked() &&
        (!gResults.open->writable() || valueOf(*gResults.open, formats::kPreAssessmentKey) == kEmpty)) {
        gResults.open.reset();
        forgetInstallPath();
        path = kResultsFile;
        gResults.open = openResults(path);
        gResults.open->setVariable(formats::kPreAssessmentKey, "1", 0);
    }
    gResults.used = path;
    gResults.recorded.clear();
    gResults.kept = false;
    gResults.waiting = false;
    gResults.undecided = true;
    // The key took, so the file has its record: the mark itself goes to
    // disk only with the first button.
    setRecorded(formats::kPreAssessmentKey, kEmpty);
    for (int32_t activity = 1; activity <= kResetActivities; ++activity)
        setRecorded(formats::resultsLevelKey(activity), kEmpty);
}

void recordResult(int32_t activity, int32_t level)
{
    if (!gResults.open)
        return;
    setRecorded(formats::resultsLevelKey(activity), std::to_string(level));
}

void endResults()
{
    if (!gResults.open)
        return;
    const std::string name = gResults.open->getFileName();
    const bool taken = holdsRecording();
    // The write-back says its own failure.
    const bool saved = gResults.open->saveChange() != host::PlayersSave::NotSaved;
    gResults.open.reset();
    gResults.kept = taken && saved;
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
    host::PlayersSave saved = host::PlayersSave::NotSaved;
    {
        // The roster's check and the mark in one hold of the players'
        // lock: no sign-in comes between them.
        host::PlayersHold hold(roster::kFile, &RDatFile::alertNotSaved);
        if (!hold.held() || !roster::holdsChoice())
            return false;
        const std::string child = roster::child();
        // The child's record as it stands, beside the results: they
        // replace only it.
        const std::string stamp = formats::playerRecordStamp(
            host::openFile, formats::playerRecordBeside(gResults.used, formats::currentUserNumber(child)));
        {
            RDatPlayersFile file(kResultsRecords, gResults.used.c_str());
            file.setVariable(formats::kPreAssessmentKey, "1", 0);
            file.setVariable(formats::kResultsChildKey, child.c_str(), 0);
            file.setVariable(formats::kResultsRecordKey, stamp.c_str(), 0);
            saved = file.saveChange();
        }
        // The first button says that nothing was kept, once.
        hold.takeFailures();
    }
    if (saved == host::PlayersSave::NotSaved)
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
    std::unique_ptr<RDatPlayersFile> file;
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
    file->setVariable(formats::kPreAssessmentKey, kEmpty, 0);
}

void resetPlayerFiles()
{
    gResults = Results();
    roster::forgetChoice();
}

namespace roster {

namespace {

struct State {
    // The roster as last read (none before open or after close): every
    // change reads the file again under the players' lock, so this copy is
    // never written.
    std::optional<formats::VariablesFile> file;
    int32_t count = 0;
    int32_t scan = 1;
    // The key of the child last chosen in this run ("" none), and whether
    // a later choice was refused.
    std::string chosen;
    bool refused = false;
    // The key of the child named when the program started ("" none).
    std::string starting;
};

State& state()
{
    static State s;
    return s;
}

std::string valueIn(RDatFile& file, const std::string& key)
{
    char text[formats::kVariableTextSize] = {};
    file.getVariable(key.c_str(), text, 0);
    return text;
}

std::string value(const std::string& key)
{
    return state().file ? std::string(state().file->valueOf(key)) : std::string(formats::kFreeVariableName);
}

int32_t numberIn(RDatFile& file, const char* key)
{
    return int32_t(std::strtol(valueIn(file, key).c_str(), nullptr, 10));
}

void setNumber(RDatFile& file, const char* key, int32_t n)
{
    file.setVariable(key, std::to_string(n).c_str(), 0);
}

// The numbers of the player keys a file holds, ascending.
std::vector<int32_t> heldNumbersIn(RDatFile& file)
{
    return formats::playerKeyNumbersIn(file.getCapacity(), [&file](int32_t i) -> const formats::RDATA& {
        return file.getRecord(i)->record();
    });
}

std::vector<int32_t> heldNumbers()
{
    const std::optional<formats::VariablesFile>& file = state().file;
    if (!file)
        return {};
    return formats::playerKeyNumbersIn(file->capacity(),
                                       [&file](int32_t i) -> const formats::RDATA& { return file->record(i); });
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

// The number of the first player of exactly that name in a file, over its
// player count; 0 when none.
int32_t findIn(RDatFile& file, const std::string& name)
{
    int32_t left = numberIn(file, formats::kTotalUsersKey);
    for (const int32_t n : heldNumbersIn(file)) {
        if (left-- <= 0 || !formats::isPlayerNumber(n))
            break;
        if (valueIn(file, formats::playerKey(n)) == name)
            return n;
    }
    return 0;
}

// The roster as the file on disk holds it now; nothing when it does not
// read.
std::optional<formats::VariablesFile> onDisk()
{
    return formats::openVariablesFile(host::openFile, kFile, kRecords, RDatVariable::now(),
                                      formats::VariablesOpen::ReadOnly);
}

// Whether the roster on disk names player `key` as its current player.
bool namesCurrent(const std::optional<formats::VariablesFile>& file, const std::string& key)
{
    return file && !key.empty() && file->valueOf(formats::kCurrentUserKey) == key &&
           !isFree(std::string(file->valueOf(key)));
}

// Reads the roster again after a change: true when the file names player
// `key` as its current player. On false the choice counts as refused.
bool writeChoice(const std::string& key)
{
    open();
    const bool held = namesCurrent(state().file, key);
    if (held)
        state().chosen = key;
    state().refused = !held;
    return held;
}

// Results waiting beside the roster (its folder's GLOBALS.DAT) for player
// N are used up, in the caller's hold; false when they still wait.
bool dropResultsOf(int32_t n)
{
    const std::string path = formats::playersFileBeside(kFile, formats::kGlobalsName);
    const std::optional<formats::VariablesFile> globals = host::readPlayersFile(path, kResultsRecords);
    if (!globals || !formats::resultsWaitFor(*globals, n))
        return true;
    RDatPlayersFile file(kResultsRecords, path.c_str());
    file.setVariable(formats::kPreAssessmentKey, kEmpty, 0);
    return file.saveChange() != host::PlayersSave::NotSaved;
}

// Removes player N in a hold the caller has: the results waiting for it
// first, so that none waits for its number when another child gets it;
// the files in the same hold, once the roster is saved without it, so the
// number cannot be given to a new child before they are gone. True when
// the roster on disk does not name it.
bool removeHeld(int32_t n)
{
    const std::string key = formats::playerKey(n);
    const std::optional<formats::VariablesFile> before = onDisk();
    // Gone already: nothing of it to write or delete.
    if (before && isFree(std::string(before->valueOf(key))))
        return true;
    if (!dropResultsOf(n))
        return false;
    host::PlayersSave saved = host::PlayersSave::Unchanged;
    {
        RDatPlayersFile file(kRecords, kFile);
        if (isFree(valueIn(file, key)))
            return true;
        file.removeVariable(key.c_str());
        const int32_t total = numberIn(file, formats::kTotalUsersKey);
        setNumber(file, formats::kTotalUsersKey, total > INT32_MIN ? total - 1 : total);
        // A removed child left current would get an empty record back.
        if (valueIn(file, formats::kCurrentUserKey) == key)
            file.setVariable(formats::kCurrentUserKey, "0", 0);
        saved = file.saveChange();
    }
    const bool removed = saved == host::PlayersSave::Saved;
    // The launcher's list of a player's files; one that is missing is
    // passed over.
    for (const std::string& file : removed ? formats::playerFileNames(n) : std::vector<std::string>())
        host::removeFile(std::string(kFolder) + file);
    return removed;
}

// One change of the roster and its check in one hold of its lock, so that
// another program's sign-in comes before or after both and the change
// waits at most once. Without the lock the change is not made, and is
// said as a failed save of the roster once the hold is let go.
host::PlayersHold rosterHold()
{
    return host::PlayersHold(kFile, &RDatFile::alertNotSaved);
}

} // namespace

int32_t open()
{
    close();
    state().file = onDisk();
    if (!state().file) {
        // Made when missing, as every program of the suite makes it.
        {
            const RDatPlayersFile made(kRecords, kFile);
        }
        state().file = onDisk();
    }
    state().count = int32_t(std::strtol(value(formats::kTotalUsersKey).c_str(), nullptr, 10));
    return state().count;
}

void close()
{
    state().file.reset();
}

bool isOpen()
{
    return state().file.has_value();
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
    const host::PlayersHold hold = rosterHold();
    AddResult result;
    std::string key;
    {
        // Read again under the lock: a child another program added or
        // signed in meanwhile stays.
        RDatPlayersFile file(kRecords, kFile);
        if (const int32_t found = findIn(file, name)) {
            key = formats::playerKey(found);
            file.setVariable(formats::kCurrentUserKey, key.c_str(), 0);
            result = {Added::selected, found};
        } else {
            const std::vector<int32_t> taken = heldNumbersIn(file);
            const std::optional<formats::NewPlayerNumber> chosen = formats::newPlayerNumber(
                numberIn(file, formats::kNewUserIdKey),
                [&taken](int32_t n) { return std::binary_search(taken.begin(), taken.end(), n); }, filesPresent);
            if (!chosen)
                return {};
            key = formats::playerKey(chosen->number);
            file.setVariable(key.c_str(), name.c_str(), 0);
            // A full roster stores nothing, and then nothing else changes.
            if (file.findVariable(key.c_str()) < 0)
                return {};
            file.setVariable(formats::kCurrentUserKey, key.c_str(), 0);
            setNumber(file, formats::kNewUserIdKey, chosen->newUserID);
            const int32_t total = numberIn(file, formats::kTotalUsersKey);
            setNumber(file, formats::kTotalUsersKey, total < INT32_MAX ? total + 1 : total);
            result = {Added::added, chosen->number};
        }
    }
    return writeChoice(key) ? result : AddResult{};
}

bool selectNumber(int32_t n)
{
    state().refused = true;
    if (!isOpen() || !formats::isPlayerNumber(n))
        return false;
    const std::string key = formats::playerKey(n);
    const host::PlayersHold hold = rosterHold();
    {
        RDatPlayersFile file(kRecords, kFile);
        // A player another program removed meanwhile is not chosen.
        if (isFree(valueIn(file, key)))
            return false;
        file.setVariable(formats::kCurrentUserKey, key.c_str(), 0);
    }
    return writeChoice(key);
}

void noteStartingChild()
{
    const std::optional<formats::VariablesFile> file = onDisk();
    const std::string key = file ? std::string(file->valueOf(formats::kCurrentUserKey)) : std::string();
    state().starting = namesCurrent(file, key) && formats::currentUserNumber(key) > 0 ? key : std::string();
}

std::string child()
{
    return state().chosen.empty() ? state().starting : state().chosen;
}

bool holdsChoice()
{
    if (state().refused)
        return false;
    // Without a choice in this run, the child named when the program
    // started must still be the roster's current one.
    return namesCurrent(onDisk(), child());
}

void forgetChoice()
{
    state().chosen.clear();
    state().starting.clear();
    state().refused = false;
}

bool removePlayer(const std::string& name)
{
    if (!isOpen())
        return false;
    bool removed = false;
    {
        const host::PlayersHold hold = rosterHold();
        int32_t found = 0;
        {
            RDatPlayersFile file(kRecords, kFile);
            found = findIn(file, name);
        }
        removed = found && removeHeld(found);
    }
    open();
    return removed;
}

bool removeNumber(int32_t n)
{
    if (!isOpen() || !formats::isPlayerNumber(n))
        return false;
    bool removed = false;
    {
        const host::PlayersHold hold = rosterHold();
        removed = removeHeld(n);
    }
    open();
    return removed;
}

} // namespace roster
